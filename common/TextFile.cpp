// Whole text files: reading one with its byte-order mark, as a whole or line by line, and
// saving one atomically. Everything inside the program is UTF-16; the bytes are decoded and
// encoded in TextCodec.cpp and reach the disk through the platform seam.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextCodec.h"

namespace {

// Decoding a large file a piece at a time keeps the decoded text small and warm in the cache.
constexpr std::size_t kChunkBytes = 1 << 16;

// A file's text after its byte-order mark, and how it is encoded. For the 8-bit encodings the
// text already stops at the first NUL byte; UTF-16 can only stop once decoded.
struct Body {
  std::string_view bytes;
  TextEncoding encoding;
};

Body BodyOf(std::string_view b) {
  if (b.substr(0, 3) == "\xEF\xBB\xBF") {
    const std::string_view rest = b.substr(3);
    return {rest.substr(0, rest.find('\0')), TextEncoding::Utf8};
  }
  if (b.substr(0, 2) == "\xFF\xFE") return {b.substr(2), TextEncoding::Utf16LE};
  if (b.substr(0, 2) == "\xFE\xFF") return {b.substr(2), TextEncoding::Utf16BE};
  return {b.substr(0, b.find('\0')), TextEncoding::Ansi};
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string tag = std::to_string(ticks) + "-" + std::to_string(counter++);
  std::filesystem::path name = target.filename();
  name += ".q208-" + tag + ".tmp";
  return target.parent_path() / name;
}

}  // namespace

// Reads every byte of a file. Anything but a regular file gives false: a folder cannot be read,
// a pipe may block for ever and a device may never end.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size < bytes.max_size()) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  // Whatever the size said, read on to the real end: the file may still be growing.
  char buf[1 << 16];
  while (in) {
    in.read(buf, sizeof buf);
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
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
    const Body body = BodyOf(bytes);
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
    std::string bytes;
    if (!ReadFileBytes(PathOf(fileName), bytes)) return false;
    const Body body = BodyOf(bytes);
    wasUtf8 = body.encoding == TextEncoding::Utf8;
    LineCutter cutter(onLine);
    std::u16string text;
    std::size_t pos = 0;
    while (pos < body.bytes.size()) {
      const std::size_t take = std::min(kChunkBytes, body.bytes.size() - pos);
      const bool atEnd = pos + take == body.bytes.size();
      const std::size_t from = text.size();
      std::size_t used = DecodeText(body.encoding, body.bytes.substr(pos, take), atEnd, text);
      if (used == 0)
        used = DecodeText(body.encoding, body.bytes.substr(pos), true, text);  // all at once
      pos += used;
      const std::size_t nul = text.find(u'\0', from);
      if (nul != std::u16string::npos) {
        text.resize(nul);
        break;
      }
      if (used == 0) break;
      cutter.Feed(text);
    }
    cutter.Finish(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SaveTextFile(const std::u16string& fileName, std::u16string_view text, bool utf8) {
  if (fileName.empty()) return false;
  std::error_code ec;
  std::filesystem::path temp;
  try {
    const std::string bytes = utf8 ? Utf16ToUtf8(text) : Utf16ToAnsi(text);
    const std::filesystem::path target = PathOf(fileName);
    temp = TemporaryBeside(target);
    const std::array<std::string_view, 2> pieces = {
        utf8 ? std::string_view("\xEF\xBB\xBF") : std::string_view(), bytes};
    return WriteAndReplace(temp, target, pieces);
  } catch (const std::bad_alloc&) {
    if (!temp.empty()) std::filesystem::remove(temp, ec);
    return false;
  }
}
