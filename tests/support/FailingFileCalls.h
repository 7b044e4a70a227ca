// A stand-in for the system's file calls that lets every call through, counts the calls by kind
// and makes chosen calls fail, so that a test can see what a run leaves behind when the disk
// fails at any one point of it. It also keeps the handles in view: one left open, or used after
// it was given back, would hold a file that the run believes it is done with.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "common/Platform.h"

// One kind per member of TFileCalls.
enum class FileCall {
  OpenToRead,
  Read,
  CreateNew,
  OpenToRewrite,
  WriteAt,
  Truncate,
  Flush,
  Close,
  Replace,
  Remove,
  FlushFolderOf,  // counted, but it answers nothing, so it cannot fail
  Status,
};
inline constexpr int kFileCallKinds = 12;
inline constexpr std::array<FileCall, kFileCallKinds> kAllFileCalls = {
    FileCall::OpenToRead, FileCall::Read,     FileCall::CreateNew,     FileCall::OpenToRewrite,
    FileCall::WriteAt,    FileCall::Truncate, FileCall::Flush,         FileCall::Close,
    FileCall::Replace,    FileCall::Remove,   FileCall::FlushFolderOf, FileCall::Status,
};
// The member's own name, "WriteAt".
std::string_view FileCallName(FileCall kind);

// A system that stops a write midway stops it where a page of its file cache ends, counted in
// the file's own bytes: a write that lies within one page is taken whole or not at all.
inline constexpr std::uint64_t kCachePage = 4096;

// How a WriteAt that a fault hits without an error falls short.
enum class ShortWrite {
  No,        // it fails with the fault's error
  AtAPage,   // it takes its bytes up to the last page end before its own end; all, within a page
  TakesNone  // it takes no byte and says so without an error
};

// The call that fails, and how.
struct FileFault {
  FileCall kind = FileCall::Read;
  int number = 0;  // the number-th call of that kind, counted from 1; 0 fails none
  TSystemError error = kNoError;
  bool fromThenOn = false;  // that call and every later one of its kind, not that call alone
  // For WriteAt: the call falls short instead of failing. With fromThenOn every later write takes
  // no byte: a disk that took the first part of a write and then no byte more.
  ShortWrite shortWrite = ShortWrite::No;
};

class FailingFileCalls final : public TFileCalls {
 public:
  // Called before every call, with its kind and its number among the calls of that kind (from
  // 1, the call about to fail included): the place to end the process or to look at the disk.
  // The file calls it makes itself go to the system's own.
  std::function<void(FileCall kind, int number)> BeforeCall;

  // Adds a fault; calls of other kinds may fail by faults of their own.
  void Inject(const FileFault& fault) { faults_.push_back(fault); }
  // The folder takes no new file: every CreateNew is refused as access denied, beside the fault,
  // as a folder whose permissions or access list forbid it would refuse it on either system.
  bool RefuseNewFiles = false;
  // Every Remove is refused as access denied: on POSIX a folder that takes no new file takes no
  // file away either, so a failed save there cannot end by deleting what it left.
  bool RefuseRemovals = false;
  // Each WriteAt takes at most this many bytes, ending where a page ends, as a write that a
  // signal cuts short; 0 takes every write whole. A kill between two calls then lands inside
  // what the program asked for as one write.
  std::uint64_t MostBytesPerWrite = 0;
  int Count(FileCall kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  // How many calls the fault made fail; 0 when its call never came.
  int Failed() const { return failed_; }
  // Handles opened through this object and not given back yet.
  std::size_t OpenHandles() const { return open_.size(); }
  // Calls made on a handle that this object did not open or that was given back already.
  int StrayHandleCalls() const { return strayHandleCalls_; }

  // A call that fails does nothing and passes nothing on, with one exception: a failing Close
  // still gives the handle back, since the seam promises that whatever Close answers (a close
  // that a signal interrupted has closed the descriptor all the same), and a handle kept open
  // would stop the file from being replaced or removed on Windows.
  TSystemError OpenToRead(const std::filesystem::path& path, TFileHandle& file) override;
  TSystemError Read(TFileHandle file, char* buffer, std::size_t want, std::size_t& got) override;
  TSystemError CreateNew(const std::filesystem::path& path, const std::filesystem::path& like,
                         TFileHandle& file) override;
  TSystemError OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) override;
  TSystemError WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes, std::size_t size,
                       std::size_t& written) override;
  TSystemError Truncate(TFileHandle file, std::uint64_t size) override;
  TSystemError Flush(TFileHandle file) override;
  TSystemError Close(TFileHandle file) override;
  TSystemError Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  TSystemError Remove(const std::filesystem::path& path) override;
  void FlushFolderOf(const std::filesystem::path& file) override;
  TSystemError Status(const std::filesystem::path& path, TFileStatus& status) override;

 private:
  // Counts the call, tells BeforeCall, and gives the fault that hits it, or none.
  const FileFault* Next(FileCall kind);
  // The error the fault that hits the call gives, or kNoError.
  TSystemError NextError(FileCall kind);
  // False, counted, for a handle that is not open here.
  bool Held(TFileHandle file);

  std::array<int, kFileCallKinds> counts_{};
  std::vector<FileFault> faults_;
  int failed_ = 0;
  std::set<TFileHandle> open_;
  int strayHandleCalls_ = 0;
};

// Puts `calls` in place of the system's file calls for as long as the object lives. Made before
// the run opens its first file, so that every handle it closes was opened through `calls`.
class InstalledFileCalls {
 public:
  explicit InstalledFileCalls(TFileCalls& calls) { SetFileCalls(&calls); }
  ~InstalledFileCalls() { SetFileCalls(nullptr); }
  InstalledFileCalls(const InstalledFileCalls&) = delete;
  InstalledFileCalls& operator=(const InstalledFileCalls&) = delete;
};
