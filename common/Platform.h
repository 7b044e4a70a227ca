// The one door to the operating system: the executable's path, file names, the ANSI code page,
// the atomic save, process ids, whether a window can be shown, the Escape key and the user's
// number separators.
// PlatformPosix.cpp and PlatformWin32.cpp each implement all of it; the build picks the one for
// the target system.
#pragma once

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
  explicit operator bool() const { return ok; }
};

// The file a save of `path` has to replace. A symbolic link is written through: the file at the
// end of its chain is replaced, in its own folder, and need not exist yet (on Windows, where the
// end of a broken link cannot be asked for, such a link is replaced itself). Fails, with
// `target` empty, only when the chain cannot be followed (a loop, or a link that cannot be read).
TSaveResult ResolveSaveTarget(const std::filesystem::path& path, std::filesystem::path& target);

// What became of the temporary file of WriteAndReplace.
enum class TTemporaryFile {
  Made,       // created; the outcome is the save's
  NameTaken,  // another file has that name: nothing changed, try another name
  Refused,    // the folder takes no new file from us: nothing changed
};

// The bytes of a save, a piece at a time, so that a large answer is encoded while it is written
// and never held encoded as a whole.
class TSaveBytes {
 public:
  virtual ~TSaveBytes() = default;
  // Starts again from the first piece: a save may be tried a second way.
  virtual void Restart() noexcept = 0;
  // The next piece into `piece`, empty once every piece was given. False when it cannot be made
  // (no memory): the save then fails as a failed write does.
  virtual bool Next(std::string_view& piece) noexcept = 0;
};

// Writes the bytes of `source` into `temp`, a new file in the folder of `target`, gives it what the
// file it replaces had on purpose (POSIX: the permission bits; Windows: the hidden and system
// marks), brings the bytes to the disk and then puts `temp` in the place of `target`, the folder's
// new entry flushed too, so a reader sees either the old file or the whole new one. On failure
// `target` is as it was and `temp` is gone.
TSaveResult WriteAndReplace(const std::filesystem::path& temp, const std::filesystem::path& target,
                            TSaveBytes& source, TTemporaryFile& temporary);
// Rewrites `target` where it stands: cut to nothing, written, flushed. The last resort for a
// folder that takes no new file while the file itself may be written. A failure on the way
// leaves the file empty rather than holding half of the new text.
TSaveResult RewriteInPlace(const std::filesystem::path& target, TSaveBytes& source);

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
