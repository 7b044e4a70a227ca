// The one door to the operating system: the executable's path, file names, the ANSI code page,
// the atomic save, freed memory given back, process ids, whether a window can be shown, the
// Escape key, the user's number separators and a line on standard error.
// PlatformPosix.cpp and PlatformWin32.cpp each make the system's calls and give its error codes;
// the build picks the one for the target system. FileCalls.cpp holds what is the same on both.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The running executable's full path as the system knows it, not argv[0] or the working
// folder. Empty when the system cannot tell.
std::u16string ExecutablePath();

// '/' everywhere; on Windows '\\' too.
bool IsPathSeparator(char16_t c);

// File names are UTF-16 in the core; these are the places they become a platform path and come
// back. Neither throws, not even on a lone surrogate or a name that is not valid UTF-8.
// A POSIX name is bytes: each byte that is not part of valid UTF-8 comes back as the lone
// surrogate U+DC80..U+DCFF, and PathOf turns exactly those into the byte again, so a folder
// with such a name is still found from its text.
std::filesystem::path PathOf(const std::u16string& fileName);
std::u16string PathText(const std::filesystem::path& path);

// The ANSI code page: cp932 on POSIX, where the host is a Japanese program under emulation, and
// the system's own on Windows.
// Decodes the non-ASCII run that starts `bytes`, appending its text to `out`, and returns how
// many bytes it used: it stops before the first byte below 0x80 that starts a character, so a
// trail byte in the ASCII range stays with its lead byte. A byte that does not start a whole
// character gives one U+FFFD and decoding goes on at the next byte.
std::size_t AppendAnsiRun(std::string_view bytes, std::u16string& out);
// Encodes `text` in the ANSI code page, appending to `out`. A character the code page cannot
// hold exactly gives one "?", a surrogate pair or a lone surrogate included.
void AppendAnsiBytes(std::u16string_view text, std::string& out);

// How a save went. On failure `reason` is the system's own words for why, fit to be shown to
// the user.
struct TSaveResult {
  bool ok = false;
  std::u16string reason;
  // The file is marked read-only, so the save left it exactly as it was, and so must whoever
  // would otherwise clear a failed save away.
  bool readOnly = false;
  explicit operator bool() const { return ok; }
};

// The file a save of `path` has to replace. A symbolic link is written through: the file at the
// end of its chain is replaced, in its own folder, and need not exist yet (on Windows, where the
// end of a broken link cannot be asked for, such a link is replaced itself). Fails, with
// `target` empty, only when the chain cannot be followed (a loop, or a link that cannot be read).
TSaveResult ResolveSaveTarget(const std::filesystem::path& path, std::filesystem::path& target);

// ---- File calls ----------------------------------------------------------------------------
// Every call the program makes on a file's contents goes through TFileCalls, so that the saves
// and reads above it are written once for both systems, and so that a test can put a double in
// its place that fails any one call.

// The system's own code for why a call failed (errno, or GetLastError on Windows); 0 is success.
using TSystemError = std::uint32_t;
inline constexpr TSystemError kNoError = 0;

// What the portable code has to tell apart about a failure.
enum class TErrorKind {
  Interrupted,    // a signal came first: the same call may simply be made again
  NameTaken,      // another file already has the name asked for
  FolderRefuses,  // the folder takes no new file from us (no right, or the name too long there)
  Other,
};
TErrorKind ErrorKindOf(TSystemError error);
// The system's words for `error`, in the user's language where the system has one.
std::u16string ErrorReason(TSystemError error);

// `call` made again while a signal interrupts it, but not for ever: a call that never gets
// through must end the read or save, or the host would wait for ever on a tool spinning in
// place.
inline constexpr int kMostInterruptions = 100;
template <class Call>
TSystemError Retried(Call&& call) {
  TSystemError error = kNoError;
  for (int attempt = 0; attempt < kMostInterruptions; ++attempt) {
    error = call();
    if (error == kNoError || ErrorKindOf(error) != TErrorKind::Interrupted) break;
  }
  return error;
}

// Errors by meaning, as this system spells them: what the program reports for a reason it found
// itself, and what a test double injects.
enum class TErrorName { Io, NoSpace, Interrupted, AccessDenied, NotFound, NotAFile, OutOfMemory };
TSystemError SystemError(TErrorName name);

// How many names TErrorName has, counted from its last, which OutOfMemory must stay.
inline constexpr std::size_t kErrorNames = static_cast<std::size_t>(TErrorName::OutOfMemory) + 1;

// How this system spells the errors above: its code for each TErrorName, in the enum's order,
// and the codes of each kind ErrorKindOf tells apart, a shorter list ended by 0. Each platform
// file gives its own; ErrorKindOf and SystemError look them up.
struct TErrorCodes {
  std::array<TSystemError, kErrorNames> named;
  std::array<TSystemError, 3> interrupted, nameTaken, folderRefuses;
};
const TErrorCodes& SystemErrorCodes();

// A file opened by TFileCalls: a descriptor on POSIX, a HANDLE on Windows.
using TFileHandle = std::intptr_t;
inline constexpr TFileHandle kNoFile = -1;

// What Status tells of a path, its links followed.
struct TFileStatus {
  bool exists = false;
  bool regular = false;  // a plain file, not a folder, pipe or device
  bool folder = false;
  // Marked read-only: Windows' read-only mark; on POSIX a file that grants no one the right to
  // write it, or that we may not write. Such a file is never replaced or rewritten by a save.
  bool readOnly = false;
  std::uint64_t size = 0;
};

class TFileCalls {
 public:
  virtual ~TFileCalls() = default;
  // A regular file opened to read from its start; anything else is refused (NotAFile): a folder
  // cannot be read, a pipe may block for ever and a device may never end.
  virtual TSystemError OpenToRead(const std::filesystem::path& path, TFileHandle& file) = 0;
  // Up to `want` bytes at the read position; `got` 0 at the end of the file.
  virtual TSystemError Read(TFileHandle file, char* buffer, std::size_t want, std::size_t& got) = 0;
  // Makes `path`, which must not exist yet (NameTaken if it does), to write. It takes what the
  // file at `like` had on purpose, if there is one (POSIX: the permission bits; Windows: the
  // hidden and system marks).
  virtual TSystemError CreateNew(const std::filesystem::path& path,
                                 const std::filesystem::path& like, TFileHandle& file) = 0;
  // An existing regular file opened to be written where it stands; nothing is changed yet.
  virtual TSystemError OpenToRewrite(const std::filesystem::path& path, TFileHandle& file) = 0;
  // Up to `size` bytes at `offset`; `written` may fall short of `size`.
  virtual TSystemError WriteAt(TFileHandle file, std::uint64_t offset, const char* bytes,
                               std::size_t size, std::size_t& written) = 0;
  // Cuts or extends the file to `size` bytes.
  virtual TSystemError Truncate(TFileHandle file, std::uint64_t size) = 0;
  // Brings what was written to the disk.
  virtual TSystemError Flush(TFileHandle file) = 0;
  // The handle is given back whatever the answer, so a failed close is never made again.
  virtual TSystemError Close(TFileHandle file) = 0;
  // Puts `from` in the place of `to` in one step, replacing what was there.
  virtual TSystemError Replace(const std::filesystem::path& from,
                               const std::filesystem::path& to) = 0;
  virtual TSystemError Remove(const std::filesystem::path& path) = 0;
  // Makes a name just put in the folder of `file` as lasting as the bytes behind it. Some file
  // systems cannot; the file is in place by then, so there is nothing to report.
  virtual void FlushFolderOf(const std::filesystem::path& file) = 0;
  // A path that is not there is no failure: `status.exists` is false.
  virtual TSystemError Status(const std::filesystem::path& path, TFileStatus& status) = 0;
};

// The calls in use: the system's own, unless a test has put its double in place.
TFileCalls& FileCalls();
// The system's own calls, which a double passes the calls it lets through to.
TFileCalls& SystemFileCalls();
// Puts `calls` in place of the system's; null puts the system's back.
void SetFileCalls(TFileCalls* calls);

// Makes the allocator give each large block (a store, a buffer, a pane's arrays) a mapping of its
// own, which goes back to the system whole when the block is freed, instead of carving it from a
// heap that keeps what was freed. Called once, at start-up. True when the allocator took it.
bool KeepLargeBlocksApart();
// Hands the memory the allocator keeps of what was freed back to the system, where the C runtime
// has a call for it. A stage that frees much calls it: what the allocator keeps counts in the
// process's peak as much as what is in use, and the next stage may not reuse it (a buffer that
// grows by remapping, another thread's arena). True when some was given back.
bool GiveBackFreedMemory();

// This process's id; never 0.
std::uint32_t CurrentProcessId();
// Whether a process with this id runs now. One the system will not tell about (another user's)
// counts as running, and so does id 0, which names no process of ours.
bool IsProcessRunning(std::uint32_t id);

// Whether a window can be shown now: always on Windows; elsewhere when a Wayland display is
// named or the X display opens.
bool DisplayReachable();

// Whether the Escape key is down now, whatever window has the focus. False when the system
// cannot tell (no display).
bool SystemEscapeKeyDown();

// The user's regional separators for numbers shown to them. A separator that is not one UTF-16
// code unit keeps the usual '.' or ','; a region without grouping gives u'\0' for thousands.
void UserNumberSeparators(char16_t& decimalSeparator, char16_t& thousandsSeparator);

// Writes `line` and a line end to standard error in UTF-8, at once, for a parent that reads it
// through a pipe while the program waits on the user. Where there is none (a Windows program
// started without one), or its reader has gone, nothing happens and nothing is reported: the
// line is only a copy of what the user is shown. Never through FileCalls, whose double would
// count it among the run's file calls and could fail it.
void WriteStandardErrorLine(std::u16string_view line);
