/*
 * Forwards file calls to SystemFileCalls() after a bookkeeping step that can turn a call into an
 * error. Each member asks Next, which counts the call, runs the test's hook and looks for a
 * matching fault; on a fault, the members other than Close and FlushFolderOf return at once. A
 * successful open records its handle in open_, the calls that take a handle check it through Held,
 * and Close takes it out again. Output parameters are reset before anything else, so a failed call
 * hands back no stale handle, count or status.
 */
#include "support/FailingFileCalls.h"

std::string_view FileCallName(FileCall kind) {
  switch (kind) {
    case FileCall::OpenToRead:
      return "OpenToRead";
    case FileCall::Read:
      return "Read";
    case FileCall::CreateNew:
      return "CreateNew";
    case FileCall::OpenToRewrite:
      return "OpenToRewrite";
    case FileCall::WriteAt:
      return "WriteAt";
    case FileCall::Truncate:
      return "Truncate";
    case FileCall::Flush:
      return "Flush";
    case FileCall::Close:
      return "Close";
    case FileCall::Replace:
      return "Replace";
    case FileCall::Remove:
      return "Remove";
    case FileCall::FlushFolderOf:
      return "FlushFolderOf";
    case FileCall::Status:
      return "Status";
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // kind lacks a name.
  return "?";
}

TSystemError FailingFileCalls::Next(FileCall kind) {
  // The kind is the index, so a new enumerator also needs kFileCallKinds raised, or this writes
  // past the array. Counting first makes the first call number 1.
  const int number = ++counts_[static_cast<std::size_t>(kind)];
  // Runs before the faults are looked up, so a fault injected from the hook can still hit this
  // call.
  if (BeforeCall) BeforeCall(kind, number);
  for (const FileFault& fault : faults_) {
    // A fault with number 2 hits call 2 alone, or with fromThenOn calls 2, 3 and on. The test for
    // number > 0 keeps a fault numbered 0 with fromThenOn from hitting every call.
    const bool hit = fault.number > 0 && kind == fault.kind && kind != FileCall::FlushFolderOf &&
                     (number == fault.number || (fault.fromThenOn && number > fault.number));
    if (!hit) continue;
    ++failed_;
    return fault.error;
  }
  return kNoError;
}

// A handle that is not open here is not passed on, since its number may name another file by
// now: the call fails as an unreadable disk would.
bool FailingFileCalls::Held(TFileHandle file) {
  if (open_.count(file) != 0) return true;
  ++strayHandleCalls_;
  return false;
}

TSystemError FailingFileCalls::OpenToRead(const std::filesystem::path& path, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = Next(FileCall::OpenToRead)) return e;
  const TSystemError error = SystemFileCalls().OpenToRead(path, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::Read(TFileHandle file, char* buffer, std::size_t want,
                                    std::size_t& got) {
  got = 0;
  if (const TSystemError e = Next(FileCall::Read)) return e;
  // Checked after the fault, so a call that was made to fail is not counted as stray too.
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Read(file, buffer, want, got);
}

TSystemError FailingFileCalls::CreateNew(const std::filesystem::path& path,
                                         const std::filesystem::path& like, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = Next(FileCall::CreateNew)) return e;
  // Counted by Next but not in failed_, and an injected fault takes precedence.
  if (RefuseNewFiles) return SystemError(TErrorName::AccessDenied);
  const TSystemError error = SystemFileCalls().CreateNew(path, like, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = Next(FileCall::OpenToRewrite)) return e;
  const TSystemError error = SystemFileCalls().OpenToRewrite(path, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes,
                                       std::size_t size, std::size_t& written) {
  written = 0;
  if (const TSystemError e = Next(FileCall::WriteAt)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().WriteAt(file, offset, bytes, size, written);
}

TSystemError FailingFileCalls::Truncate(TFileHandle file, std::uint64_t size) {
  if (const TSystemError e = Next(FileCall::Truncate)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Truncate(file, size);
}

TSystemError FailingFileCalls::Flush(TFileHandle file) {
  if (const TSystemError e = Next(FileCall::Flush)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Flush(file);
}

TSystemError FailingFileCalls::Close(TFileHandle file) {
  const TSystemError injected = Next(FileCall::Close);
  if (!Held(file)) return SystemError(TErrorName::Io);
  // Removed whatever the system then answers, so a second Close of the same handle counts as
  // stray.
  open_.erase(file);
  const TSystemError closed = SystemFileCalls().Close(file);
  return injected != kNoError ? injected : closed;
}

TSystemError FailingFileCalls::Replace(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  if (const TSystemError e = Next(FileCall::Replace)) return e;
  return SystemFileCalls().Replace(from, to);
}

TSystemError FailingFileCalls::Remove(const std::filesystem::path& path) {
  if (const TSystemError e = Next(FileCall::Remove)) return e;
  return SystemFileCalls().Remove(path);
}

void FailingFileCalls::FlushFolderOf(const std::filesystem::path& file) {
  Next(FileCall::FlushFolderOf);
  SystemFileCalls().FlushFolderOf(file);
}

TSystemError FailingFileCalls::Status(const std::filesystem::path& path, TFileStatus& status) {
  status = TFileStatus{};
  if (const TSystemError e = Next(FileCall::Status)) return e;
  return SystemFileCalls().Status(path, status);
}
