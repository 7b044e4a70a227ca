// Whole text files: reading one with its byte-order mark, as a whole or line by line, saving one
// atomically, and clearing away what a killed save left. Everything inside the program is
// UTF-16; the bytes are decoded and encoded in TextCodec.cpp and reach the disk through the
// platform seam.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextCodec.h"

namespace {

// Decoding a large file a piece at a time keeps the decoded text small and warm in the cache.
constexpr std::size_t kChunkBytes = 1 << 16;

// A file's text after its byte-order mark, and how it is encoded. For the 8-bit encodings the
// text already stops at the first NUL byte; UTF-16 can only stop once decoded.
struct TextAfterMark {
  std::string_view bytes;
  TextEncoding encoding;
};

TextAfterMark SplitAtMark(std::string_view b) {
  if (b.substr(0, 3) == "\xEF\xBB\xBF") {
    const std::string_view rest = b.substr(3);
    return {rest.substr(0, rest.find('\0')), TextEncoding::Utf8};
  }
  if (b.substr(0, 2) == "\xFF\xFE") return {b.substr(2), TextEncoding::Utf16LE};
  if (b.substr(0, 2) == "\xFE\xFF") return {b.substr(2), TextEncoding::Utf16BE};
  return {b.substr(0, b.find('\0')), TextEncoding::Ansi};
}

// Temporary files are "~q208-<process id>-<number>.tmp": short, so that no file name is too long
// for its temporary twin, and telling whose they are, so that a later run can clear away those
// of a process that was killed midway without touching a save still going on.
constexpr std::u16string_view kTemporaryPrefix = u"~q208-";
constexpr std::u16string_view kTemporarySuffix = u".tmp";
// Names another file already has are skipped; this many in a row means something else is wrong.
constexpr int kTemporaryNameAttempts = 100;

std::u16string Decimal(std::uint32_t value) {
  char digits[10];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  return ec == std::errc() ? std::u16string(digits, end) : std::u16string();
}

std::u16string TemporaryName(std::uint32_t processId, std::uint32_t number) {
  return std::u16string(kTemporaryPrefix) + Decimal(processId) + u"-" + Decimal(number) +
         std::u16string(kTemporarySuffix);
}

// The digits at the front of `s` as a number, taking them off `s`; false when there are none or
// they do not fit.
bool TakeNumber(std::u16string_view& s, std::uint32_t& value) {
  std::string digits;
  while (!s.empty() && s.front() >= u'0' && s.front() <= u'9' && digits.size() <= 10) {
    digits.push_back(static_cast<char>(s.front()));
    s.remove_prefix(1);
  }
  const char* end = digits.data() + digits.size();
  const auto [stop, ec] = std::from_chars(digits.data(), end, value);
  return !digits.empty() && ec == std::errc() && stop == end;
}

// The process id in a name made by TemporaryName; false for every other name, even one that
// differs only by a leading zero.
bool TemporaryNameProcess(std::u16string_view name, std::uint32_t& processId) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  std::u16string_view rest = name.substr(kTemporaryPrefix.size());
  std::uint32_t number = 0;
  if (!TakeNumber(rest, processId) || !rest.starts_with(u'-')) return false;
  rest.remove_prefix(1);
  return TakeNumber(rest, number) && processId != 0 && TemporaryName(processId, number) == name;
}

// Text held as the bytes of AppendUnitsAsUtf8, a piece at a time. In UTF-8 a piece goes to the
// file as it is held unless it holds a lone surrogate, which UTF-8 writes as U+FFFD; in the
// ANSI code page each piece is encoded from its units. A piece ends only where a character does.
class TUnitsText final : public TSaveBytes {
 public:
  TUnitsText(std::string_view units, bool utf8) : units_(units), utf8_(utf8) {}
  void Restart() noexcept override {
    at_ = 0;
    markGiven_ = false;
  }
  bool Next(std::string_view& piece) noexcept override {
    piece = {};
    if (utf8_ && !markGiven_) {
      markGiven_ = true;
      piece = "\xEF\xBB\xBF";
      return true;
    }
    if (at_ >= units_.size()) return true;
    std::size_t end = std::min(units_.size(), at_ + (utf8_ ? kUtf8Piece : kAnsiPiece));
    while (end < units_.size() && end > at_ + 1 && (units_[end] & 0xC0) == 0x80) --end;
    const std::string_view part = units_.substr(at_, end - at_);
    at_ = end;
    if (utf8_ && !HoldsLoneSurrogate(part)) {
      piece = part;
      return true;
    }
    try {
      std::u16string text;
      AppendUnitsFromUtf8(part, text);
      bytes_ = utf8_ ? Utf16ToUtf8(text) : Utf16ToAnsi(text);
    } catch (const std::exception&) {
      return false;
    }
    piece = bytes_;
    return true;
  }

 private:
  static constexpr std::size_t kUtf8Piece = 1 << 20, kAnsiPiece = 1 << 16;
  // A surrogate's own three bytes start ED A0..ED BF; a character of UTF-8 proper never does.
  static bool HoldsLoneSurrogate(std::string_view s) {
    for (std::size_t k = s.find('\xED'); k != std::string_view::npos; k = s.find('\xED', k + 1)) {
      if (k + 1 < s.size() && static_cast<unsigned char>(s[k + 1]) >= 0xA0) return true;
    }
    return false;
  }
  std::string_view units_;
  bool utf8_;
  std::size_t at_ = 0;
  bool markGiven_ = false;
  std::string bytes_;
};

TSaveResult SaveThroughTemporary(const std::filesystem::path& target, TSaveBytes& source,
                                 bool& temporaryMade) {
  static std::atomic<std::uint32_t> counter{0};
  const std::uint32_t self = CurrentProcessId();
  const std::filesystem::path folder = target.parent_path();
  TSaveResult result;
  TTemporaryFile temporary = TTemporaryFile::NameTaken;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::filesystem::path temp = folder / PathOf(TemporaryName(self, counter++));
    result = WriteAndReplace(temp, target, source, temporary);
    if (temporary != TTemporaryFile::NameTaken) break;
  }
  temporaryMade = temporary == TTemporaryFile::Made;
  return result;
}

}  // namespace

// Reads every byte of a file. Anything but a regular file gives false: a folder cannot be read,
// a pipe may block for ever and a device may never end.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size < bytes.max_size()) bytes.reserve(static_cast<std::size_t>(size));
  return ReadFilePieces(path, [&bytes](std::string_view piece) {
    bytes.append(piece);
    return true;
  });
}

bool ReadFilePieces(const std::filesystem::path& path,
                    const std::function<bool(std::string_view)>& onPiece) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Read on to the real end, whatever the size said: the file may still be growing.
  std::vector<char> buffer(kChunkBytes);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && !onPiece(std::string_view(buffer.data(), got))) return true;
  }
  return !in.bad();
}

bool LoadTextFile(const std::u16string& fileName, std::u16string& text, bool& wasUtf8) {
  text.clear();
  wasUtf8 = false;
  if (fileName.empty()) return false;
  try {
    std::string bytes;
    if (!ReadFileBytes(PathOf(fileName), bytes)) return false;
    const TextAfterMark body = SplitAtMark(bytes);
    DecodeText(body.encoding, body.bytes, true, text);
    text.resize(std::min(text.size(), text.find(u'\0')));
    wasUtf8 = body.encoding == TextEncoding::Utf8;
    return true;
  } catch (const std::bad_alloc&) {  // a file larger than memory: as if unreadable
    text.clear();
    text.shrink_to_fit();
    wasUtf8 = false;
    return false;
  }
}

bool ReadTextLines(const std::u16string& fileName, bool& wasUtf8,
                   const std::function<void(std::u16string_view)>& onLine) {
  wasUtf8 = false;
  if (fileName.empty()) return false;
  try {
    LineCutter cutter(onLine);
    std::string bytes;  // read, not decoded yet
    std::u16string text;
    bool marked = false;  // the byte-order mark looked at and taken off
    TextEncoding encoding = TextEncoding::Ansi;
    bool ended = false;  // a NUL ended the text
    // Decodes what is held as far as a character ends, or all of it at the end of the file.
    const auto decode = [&](bool atEnd) {
      if (!marked) {
        marked = true;
        encoding = SplitAtMark(bytes).encoding;
        wasUtf8 = encoding == TextEncoding::Utf8;
        bytes.erase(0, wasUtf8 ? 3 : encoding == TextEncoding::Ansi ? 0 : 2);
      }
      // The 8-bit encodings end at the first NUL byte, UTF-16 at the first NUL it decodes to.
      if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Ansi) {
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string::npos) {
          bytes.resize(nul);
          atEnd = ended = true;
        }
      }
      const std::size_t from = text.size();
      bytes.erase(0, DecodeText(encoding, bytes, atEnd, text));
      const std::size_t nul = text.find(u'\0', from);
      if (nul != std::u16string::npos) {
        text.resize(nul);
        ended = true;
      }
      cutter.Feed(text);
    };
    // A piece at a time: a large file is never held whole, neither as its bytes nor decoded. A
    // piece that offers no place to stop waits for the next one.
    const bool read = ReadFilePieces(PathOf(fileName), [&](std::string_view piece) {
      bytes.append(piece);
      if (bytes.size() >= kChunkBytes) decode(false);
      return !ended;
    });
    if (!ended) decode(true);
    cutter.Finish(text);
    return read;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

TSaveResult SaveFailure(std::errc reason) {
  return {false, Utf8ToUtf16(std::make_error_code(reason).message())};
}

namespace {

TSaveResult SaveFrom(const std::u16string& fileName, TSaveBytes& source) {
  if (fileName.empty()) return SaveFailure(std::errc::no_such_file_or_directory);
  try {
    std::filesystem::path target;
    TSaveResult resolved = ResolveSaveTarget(PathOf(fileName), target);
    if (!resolved) return resolved;
    bool temporaryMade = false;
    TSaveResult saved = SaveThroughTemporary(target, source, temporaryMade);
    if (temporaryMade) return saved;
    // A folder that takes no new file (read-only to us) may still hold a file we may write; an
    // answer written in place beats one not written at all.
    return RewriteInPlace(target, source);
  } catch (const std::bad_alloc&) {
    return SaveFailure(std::errc::not_enough_memory);
  }
}

}  // namespace

// The text as the bytes of AppendUnitsAsUtf8 first: half its size, and then saved as an answer
// is, encoded while it is written.
TSaveResult SaveTextFile(const std::u16string& fileName, std::u16string_view text, bool utf8) {
  std::string units;
  try {
    AppendUnitsAsUtf8(text, units);
  } catch (const std::bad_alloc&) {
    return SaveFailure(std::errc::not_enough_memory);
  }
  return SaveUnitsFile(fileName, units, utf8);
}

TSaveResult SaveUnitsFile(const std::u16string& fileName, std::string_view units, bool utf8) {
  TUnitsText source(units, utf8);
  return SaveFrom(fileName, source);
}

int RemoveStaleTemporaryFiles(const std::u16string& folder) {
  if (folder.empty()) return 0;
  int removed = 0;
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(PathOf(folder), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      std::uint32_t owner = 0;
      if (!TemporaryNameProcess(PathText(it->path().filename()), owner)) continue;
      // Only plain files: a link or a folder under such a name is not ours.
      std::error_code statusError;
      if (!it->is_regular_file(statusError) || it->is_symlink(statusError)) continue;
      if (owner == CurrentProcessId() || IsProcessRunning(owner)) continue;
      std::error_code removeError;
      if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
  } catch (const std::bad_alloc&) {
    // What is left stays for the next run.
  }
  return removed;
}
