// The one door to the operating system: the executable's path, file names, the ANSI code page,
// the atomic save, the Escape key and the user's number separators. PlatformPosix.cpp and
// PlatformWin32.cpp each implement all of it; the build picks the one for the target system.
#pragma once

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

// Writes `pieces` into `temp`, which must not exist yet, brings the bytes to the disk and then
// puts `temp` in the place of `target`, so a reader sees either the old file or the whole new
// one. False on any failure; then `target` is as it was and `temp` is gone.
bool WriteAndReplace(const std::filesystem::path& temp, const std::filesystem::path& target,
                     std::span<const std::string_view> pieces);

// Whether the Escape key is down now, whatever window has the focus. False when the system
// cannot tell (no display).
bool SystemEscapeKeyDown();

// The user's regional separators for numbers shown to them. A separator that is not one UTF-16
// code unit keeps the usual '.' or ','; a region without grouping gives u'\0' for thousands.
void UserNumberSeparators(char16_t& decimalSeparator, char16_t& thousandsSeparator);
