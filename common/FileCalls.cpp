// The part of the seam's file calls that is the same on every system: which calls are in use,
// and what an error code means, looked up in the codes the platform file gives.
#include <algorithm>
#include <span>

#include "common/Platform.h"

namespace {

TFileCalls* installedCalls = nullptr;

// Whether `error` is one of `codes`; the 0 that ends a short list is no error and never matches.
bool IsAmong(TSystemError error, std::span<const TSystemError> codes) {
  return error != kNoError && std::find(codes.begin(), codes.end(), error) != codes.end();
}

}  // namespace

TFileCalls& FileCalls() { return installedCalls != nullptr ? *installedCalls : SystemFileCalls(); }

void SetFileCalls(TFileCalls* calls) { installedCalls = calls; }

TErrorKind ErrorKindOf(TSystemError error) {
  const TErrorCodes& codes = SystemErrorCodes();
  if (IsAmong(error, codes.interrupted)) return TErrorKind::Interrupted;
  if (IsAmong(error, codes.nameTaken)) return TErrorKind::NameTaken;
  if (IsAmong(error, codes.folderRefuses)) return TErrorKind::FolderRefuses;
  return TErrorKind::Other;
}

// A value outside the enum counts as Io.
TSystemError SystemError(TErrorName name) {
  const auto& named = SystemErrorCodes().named;
  const auto k = static_cast<std::size_t>(name);
  return named[k < named.size() ? k : 0];
}
