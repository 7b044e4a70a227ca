/*
 * Each call is counted, shown to BeforeCall and held against the injected faults by Next, in that
 * order, before it may go on to the system. NextError reduces the outcome to an error code, while
 * WriteAt takes the fault itself, since a short write has no error to give. Handles enter open_
 * when an open or a creation succeeds and leave it in Close, and Held turns away the rest. An
 * injected error is answered ahead of a standing refusal or a stray handle, except in Close.
 */
#include "tests/support/FailingFileCalls.h"

#include <algorithm>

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
  return "?";
}

const FileFault* FailingFileCalls::Next(FileCall kind) {
  const int number = ++counts_[static_cast<std::size_t>(kind)];
  if (BeforeCall) {
    // What BeforeCall reads goes to the disk itself, neither counted nor failed.
    TFileCalls& installed = FileCalls();
    // nullptr selects the system's calls; without it the reads of BeforeCall would come back here,
    // raise the counts and call BeforeCall again without end.
    SetFileCalls(nullptr);
    BeforeCall(kind, number);
    SetFileCalls(&installed == &SystemFileCalls() ? nullptr : &installed);
  }
  for (const FileFault& fault : faults_) {
    // A number of 0 is ruled out first, or with fromThenOn it would hit every call. FlushFolderOf
    // is left out so that Failed() does not count a call that cannot fail.
    const bool hit = fault.number > 0 && kind == fault.kind && kind != FileCall::FlushFolderOf &&
                     (number == fault.number || (fault.fromThenOn && number > fault.number));
    if (!hit) continue;
    ++failed_;
    // The earliest injected match wins. The pointer lasts until the next Inject, which may move
    // the vector's elements.
    return &fault;
  }
  return nullptr;
}

TSystemError FailingFileCalls::NextError(FileCall kind) {
  const FileFault* fault = Next(kind);
  return fault != nullptr ? fault->error : kNoError;
}

namespace {

// How many bytes of a write at `offset` reach as far as the last page end within `limit` bytes.
std::uint64_t ToLastPageEnd(std::uint64_t offset, std::uint64_t limit) {
  // Offset 100 with limit 5000 gives 5100, rounded down to 4096, so 3996 bytes. Offset 5000 with
  // limit 1000 rounds 6000 down to 4096, behind the start, and the test below keeps the unsigned
  // difference from wrapping.
  const std::uint64_t end = (offset + limit) / kCachePage * kCachePage;
  return end > offset ? end - offset : 0;
}

}  // namespace

// A handle that is not open here is not passed on, since its number may name another file by
// now: the call fails as an unreadable disk would.
bool FailingFileCalls::Held(TFileHandle file) {
  if (open_.count(file) != 0) return true;
  ++strayHandleCalls_;
  return false;
}

TSystemError FailingFileCalls::OpenToRead(const std::filesystem::path& path, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = NextError(FileCall::OpenToRead)) return e;
  const TSystemError error = SystemFileCalls().OpenToRead(path, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::Read(TFileHandle file, char* buffer, std::size_t want,
                                    std::size_t& got) {
  got = 0;
  if (const TSystemError e = NextError(FileCall::Read)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Read(file, buffer, want, got);
}

TSystemError FailingFileCalls::CreateNew(const std::filesystem::path& path,
                                         const std::filesystem::path& like, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = NextError(FileCall::CreateNew)) return e;
  if (RefuseNewFiles) return SystemError(TErrorName::AccessDenied);
  const TSystemError error = SystemFileCalls().CreateNew(path, like, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) {
  file = kNoFile;
  if (const TSystemError e = NextError(FileCall::OpenToRewrite)) return e;
  const TSystemError error = SystemFileCalls().OpenToRewrite(path, file);
  if (error == kNoError) open_.insert(file);
  return error;
}

TSystemError FailingFileCalls::WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes,
                                       std::size_t size, std::size_t& written) {
  written = 0;
  std::uint64_t take = size;
  if (const FileFault* fault = Next(FileCall::WriteAt)) {
    if (fault->shortWrite == ShortWrite::No) return fault->error;
    // Next has already counted this call, so Count is its number; a later write hit through
    // fromThenOn differs and takes nothing.
    const bool first = Count(FileCall::WriteAt) == fault->number;
    if (!first || fault->shortWrite == ShortWrite::TakesNone) {
      take = 0;
    } else if (const std::uint64_t part = size > 0 ? ToLastPageEnd(offset, size - 1) : 0;
               part > 0) {
      // The size - 1 above keeps a page end at the write's very end from counting: 8192 bytes at
      // offset 0 stop at 4096. With no page end inside, part is 0 and the write stays whole.
      take = part;
    }
  }
  if (MostBytesPerWrite != 0 && take > MostBytesPerWrite) {
    // A limit of 65536 at offset 3 lets 65533 bytes through, so the next write starts on a page.
    // At least 1 byte goes, since a limit that reaches no page end would otherwise give 0 and no
    // progress.
    take = std::max<std::uint64_t>(ToLastPageEnd(offset, MostBytesPerWrite), 1);
  }
  if (!Held(file)) return SystemError(TErrorName::Io);
  if (take == 0) return kNoError;
  return SystemFileCalls().WriteAt(file, offset, bytes, static_cast<std::size_t>(take), written);
}

TSystemError FailingFileCalls::Truncate(TFileHandle file, std::uint64_t size) {
  if (const TSystemError e = NextError(FileCall::Truncate)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Truncate(file, size);
}

TSystemError FailingFileCalls::Flush(TFileHandle file) {
  if (const TSystemError e = NextError(FileCall::Flush)) return e;
  if (!Held(file)) return SystemError(TErrorName::Io);
  return SystemFileCalls().Flush(file);
}

TSystemError FailingFileCalls::Close(TFileHandle file) {
  const TSystemError injected = NextError(FileCall::Close);
  if (!Held(file)) return SystemError(TErrorName::Io);
  // Dropped whatever the system's close answers, so a second Close of the same handle counts as
  // stray.
  open_.erase(file);
  const TSystemError closed = SystemFileCalls().Close(file);
  return injected != kNoError ? injected : closed;
}

TSystemError FailingFileCalls::Replace(const std::filesystem::path& from,
                                       const std::filesystem::path& to) {
  if (const TSystemError e = NextError(FileCall::Replace)) return e;
  return SystemFileCalls().Replace(from, to);
}

TSystemError FailingFileCalls::Remove(const std::filesystem::path& path) {
  if (const TSystemError e = NextError(FileCall::Remove)) return e;
  if (RefuseRemovals) return SystemError(TErrorName::AccessDenied);
  return SystemFileCalls().Remove(path);
}

void FailingFileCalls::FlushFolderOf(const std::filesystem::path& file) {
  // Called for the count and for BeforeCall; the result is always kNoError here.
  NextError(FileCall::FlushFolderOf);
  SystemFileCalls().FlushFolderOf(file);
}

TSystemError FailingFileCalls::Status(const std::filesystem::path& path, TFileStatus& status) {
  status = TFileStatus{};
  if (const TSystemError e = NextError(FileCall::Status)) return e;
  return SystemFileCalls().Status(path, status);
}
