// Whole text files and their encodings: UTF-8, UTF-16 and the ANSI code page the host writes
// when it writes no byte-order mark. Everything inside the program is UTF-16; bytes exist only
// here.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <new>
#include <system_error>

#include "common/MyFunc.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// Decoding a large file a piece at a time keeps the decoded text small and warm in the cache.
constexpr std::size_t kChunkBytes = 1 << 16;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Pure ASCII is the same in every encoding we meet, and it is most of an exchange file.
std::size_t AsciiRunEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

std::size_t AsciiRunEnd(std::u16string_view s, std::size_t i) {
  while (i < s.size() && s[i] < 0x80) ++i;
  return i;
}

char16_t* WidenAscii(std::string_view s, std::size_t begin, std::size_t end, char16_t* o) {
  for (std::size_t k = begin; k < end; ++k) *o++ = static_cast<char16_t>(s[k]);
  return o;
}

// Room for `units` more code units at the end of `out`; returns where they go.
char16_t* Extend(std::u16string& out, std::size_t units) {
  const std::size_t at = out.size();
  out.resize(at + units);
  return out.data() + at;
}

void Trim(std::u16string& out, const char16_t* end) {
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// The decoders below append the text of `s` to `out` and return how many bytes they used. Unless
// `atEnd`, they stop before a character whose bytes may go on in the next piece, so decoding a
// file piece by piece gives exactly the text of decoding it whole.

std::size_t DecodeUtf8(std::string_view s, bool atEnd, std::u16string& out) {
  std::size_t stop = s.size();
  if (!atEnd) {  // hold back a lead byte whose sequence is not complete yet
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
      const unsigned b = static_cast<unsigned char>(s[s.size() - k]);
      if (b < 0x80) break;
      if (b < 0xC0) continue;
      const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (length > k) stop = s.size() - k;
      break;
    }
  }
  // No byte sequence gives more code units than it has bytes, so the text fits in advance.
  char16_t* o = Extend(out, stop);
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  std::size_t i = 0;
  while (i < stop) {
    const std::size_t ascii = std::min(AsciiRunEnd(s, i), stop);
    o = WidenAscii(s, i, ascii, o);
    i = ascii;
    if (i == stop) break;
    const unsigned lead = byte(i++);
    int more = 0;
    std::uint32_t c = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the next byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;  // no overlong forms
      if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      c = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      *o++ = kReplacement;
      continue;
    }
    // A broken sequence gives one U+FFFD for the bytes that fitted so far, and the byte that
    // broke it starts afresh.
    bool whole = true;
    for (; more > 0; --more) {
      if (i == stop || byte(i) < lo || byte(i) > hi) {
        whole = false;
        break;
      }
      c = c << 6 | (byte(i++) & 0x3F);
      lo = 0x80;
      hi = 0xBF;
    }
    if (!whole) {
      *o++ = kReplacement;
    } else if (c >= 0x10000) {
      *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(c);
    }
  }
  Trim(out, o);
  return stop;
}

std::size_t DecodeUtf16(std::string_view s, bool atEnd, bool littleEndian, std::u16string& out) {
  const std::size_t stop = atEnd ? s.size() : s.size() & ~std::size_t{1};
  char16_t* o = Extend(out, stop / 2 + stop % 2);
  for (std::size_t k = 0; k + 1 < stop; k += 2) {
    const unsigned a = static_cast<unsigned char>(s[k]);
    const unsigned b = static_cast<unsigned char>(s[k + 1]);
    *o++ = static_cast<char16_t>(littleEndian ? a | b << 8 : b | a << 8);
  }
  if (stop % 2) *o++ = kReplacement;  // half a code unit at the very end
  Trim(out, o);
  return stop;
}

// Where a piece of ANSI text may end. No byte below 0x40 is ever the second byte of a
// double-byte character, and a lead byte before one only gives U+FFFD, so the text after such
// a byte decodes the same whatever came before it. 0 when the piece holds none.
std::size_t AnsiPieceEnd(std::string_view s) {
  for (std::size_t k = s.size(); k > 0; --k) {
    if (static_cast<unsigned char>(s[k - 1]) < 0x40) return k;
  }
  return 0;
}

#ifndef _WIN32

// The host is a Japanese program, so the ANSI code page it writes is cp932.
constexpr const char* kAnsiCodePage = "CP932";

class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) {}
  ~Converter() {
    if (opened_ && ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can into `out`. Returns false with `in` at the first sequence that
  // does not convert; the caller decides how far to skip.
  bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
    if (!Open()) return false;
    char buf[4096];
    while (inLeft > 0) {
      char* src = const_cast<char*>(in);
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      const std::size_t r = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
      in = src;
      out.append(buf, sizeof buf - dstLeft);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  // Opened on first use: text that is all ASCII never needs the converter.
  bool Open() {
    if (!opened_) cd_ = iconv_open(to_, from_);
    opened_ = true;
    return ok();
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  const char* to_;
  const char* from_;
  bool opened_ = false;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

bool IsAnsiLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The end of a run of non-ASCII cp932 characters starting at i. A lead byte takes the next
// byte with it even when that byte looks like ASCII, so a run never ends inside a character.
std::size_t AnsiRunEnd(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) break;
    i += IsAnsiLeadByte(b) && i + 1 < s.size() ? 2 : 1;
  }
  return i;
}

class AnsiDecoder {
 public:
  std::size_t Decode(std::string_view whole, bool atEnd, std::u16string& out) {
    const std::string_view s = whole.substr(0, atEnd ? whole.size() : AnsiPieceEnd(whole));
    // Every character takes at least one byte and gives one code unit, so the text fits.
    char16_t* o = Extend(out, s.size());
    std::size_t i = 0;
    while (i < s.size()) {
      const std::size_t ascii = AsciiRunEnd(s, i);
      o = WidenAscii(s, i, ascii, o);
      i = ascii;
      if (i == s.size()) break;
      const std::size_t end = AnsiRunEnd(s, i);
      const char* in = s.data() + i;
      std::size_t left = end - i;
      while (left > 0) {
        wide_.clear();
        const bool whole = conv_.Convert(in, left, wide_);
        const std::size_t at = static_cast<std::size_t>(o - out.data());
        const std::size_t unread = s.size() - static_cast<std::size_t>(in - s.data());
        if (at + wide_.size() / 2 + unread > out.size()) {  // only a converter that expands
          out.resize(at + wide_.size() / 2 + unread);
          o = out.data() + at;
        }
        for (std::size_t k = 0; k + 1 < wide_.size(); k += 2) {
          *o++ = static_cast<char16_t>(static_cast<unsigned char>(wide_[k]) |
                                       static_cast<unsigned char>(wide_[k + 1]) << 8);
        }
        if (!whole && left > 0) {  // one byte that does not decode
          *o++ = kReplacement;
          ++in;
          --left;
        }
      }
      i = end;
    }
    Trim(out, o);
    return i;
  }

 private:
  Converter conv_{"UTF-16LE", kAnsiCodePage};
  std::string wide_;
};

std::string EncodeAnsi(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  Converter conv(kAnsiCodePage, "UTF-16LE");
  std::string le;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t ascii = AsciiRunEnd(s, i);
    for (; i < ascii; ++i) out.push_back(static_cast<char>(s[i]));
    if (i == s.size()) break;
    std::size_t end = i;
    while (end < s.size() && s[end] >= 0x80) ++end;
    le.clear();
    for (std::size_t k = i; k < end; ++k) {
      le.push_back(static_cast<char>(s[k] & 0xFF));
      le.push_back(static_cast<char>(s[k] >> 8));
    }
    const char* in = le.data();
    std::size_t left = le.size();
    while (left > 0) {
      if (conv.Convert(in, left, out) || left == 0) break;
      // A character the code page cannot hold: one "?" for it, a surrogate pair included.
      const std::size_t at = static_cast<std::size_t>(in - le.data()) / 2 + i;
      const bool pair = at + 1 < end && IsHighSurrogate(s[at]) && IsLowSurrogate(s[at + 1]);
      const std::size_t skip = std::min<std::size_t>(pair ? 4 : 2, left);
      out.push_back('?');
      in += skip;
      left -= skip;
    }
    i = end;
  }
  return out;
}

#else  // _WIN32: the system's own ANSI code page

class AnsiDecoder {
 public:
  std::size_t Decode(std::string_view whole, bool atEnd, std::u16string& out) {
    const std::string_view s = whole.substr(0, atEnd ? whole.size() : AnsiPieceEnd(whole));
    if (s.empty() || s.size() > 0x7FFFFFFF) return s.size();
    const int len = static_cast<int>(s.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), len, nullptr, 0);
    if (n > 0) {
      char16_t* o = Extend(out, static_cast<std::size_t>(n));
      MultiByteToWideChar(CP_ACP, 0, s.data(), len, reinterpret_cast<wchar_t*>(o), n);
    }
    return s.size();
  }
};

std::string EncodeAnsi(std::u16string_view s) {
  if (s.empty() || s.size() > 0x7FFFFFFF) return {};
  const auto* w = reinterpret_cast<const wchar_t*>(s.data());
  const int len = static_cast<int>(s.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, w, len, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w, len, out.data(), n, "?", nullptr);
  return out;
}

#endif

enum class Encoding { Utf8, Utf16LE, Utf16BE, Ansi };

// A file's text after its byte-order mark, and how it is encoded. For the 8-bit encodings the
// text already stops at the first NUL byte; UTF-16 can only stop once decoded.
struct Body {
  std::string_view bytes;
  Encoding encoding;
};

Body BodyOf(std::string_view b) {
  if (b.substr(0, 3) == "\xEF\xBB\xBF") {
    const std::string_view rest = b.substr(3);
    return {rest.substr(0, rest.find('\0')), Encoding::Utf8};
  }
  if (b.substr(0, 2) == "\xFF\xFE") return {b.substr(2), Encoding::Utf16LE};
  if (b.substr(0, 2) == "\xFE\xFF") return {b.substr(2), Encoding::Utf16BE};
  return {b.substr(0, b.find('\0')), Encoding::Ansi};
}

class Decoder {
 public:
  explicit Decoder(Encoding encoding) : encoding_(encoding) {}
  std::size_t Decode(std::string_view s, bool atEnd, std::u16string& out) {
    switch (encoding_) {
      case Encoding::Utf8:
        return DecodeUtf8(s, atEnd, out);
      case Encoding::Utf16LE:
        return DecodeUtf16(s, atEnd, true, out);
      case Encoding::Utf16BE:
        return DecodeUtf16(s, atEnd, false, out);
      case Encoding::Ansi:
        return ansi_.Decode(s, atEnd, out);
    }
    return s.size();
  }

 private:
  Encoding encoding_;
  AnsiDecoder ansi_;
};

// Cuts decoded text into lines as they arrive, piece by piece. A CR at the end of a piece may
// be the first half of a CR LF, so the LF that may open the next piece is remembered.
class LineCutter {
 public:
  explicit LineCutter(const std::function<void(std::u16string_view)>& onLine) : onLine_(onLine) {}

  // Hands over every line that `text` completes and drops it from `text`.
  void Feed(std::u16string& text) {
    std::size_t start = 0;
    if (skipLf_ && !text.empty()) {
      if (text[0] == u'\n') start = 1;
      skipLf_ = false;
    }
    // Units before `scanned_` were looked at before and hold no line end.
    for (std::size_t i = std::max(start, scanned_); i < text.size(); ++i) {
      const char16_t c = text[i];
      if (c != u'\r' && c != u'\n') continue;
      onLine_(std::u16string_view(text).substr(start, i - start));
      if (c == u'\r') {
        if (i + 1 == text.size()) {
          skipLf_ = true;
        } else if (text[i + 1] == u'\n') {
          ++i;
        }
      }
      start = i + 1;
    }
    text.erase(0, start);
    scanned_ = text.size();
  }

  // The rest of the text is the last line, when there is any.
  void Finish(std::u16string& text) {
    Feed(text);
    if (!text.empty()) onLine_(text);
    text.clear();
    scanned_ = 0;
  }

 private:
  const std::function<void(std::u16string_view)>& onLine_;
  std::size_t scanned_ = 0;
  bool skipLf_ = false;
};

std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string tag = std::to_string(ticks) + "-" + std::to_string(counter++);
  std::filesystem::path name = target.filename();
  name += ".q208-" + tag + ".tmp";
  return target.parent_path() / name;
}

// Creates `path` (it must not exist yet) and writes the pieces into it. The data reaches the
// disk before the caller renames the file into place, so a crash after the rename can never
// expose a file whose bytes are still missing. False when the file could not be created;
// `created` then says whether a partial file is left to remove.
bool WriteNewFile(const std::filesystem::path& path, std::initializer_list<std::string_view> pieces,
                  bool& created) {
  created = false;
#ifdef _WIN32
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  created = true;
  for (std::string_view piece : pieces)
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  out.flush();
  return static_cast<bool>(out);
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  created = true;
  bool ok = true;
  for (std::string_view piece : pieces) {
    const char* p = piece.data();
    std::size_t left = piece.size();
    while (ok && left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
#endif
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

std::filesystem::path PathOf(const std::u16string& fileName) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(fileName.begin(), fileName.end()));
#else
  // Our own conversion, because the library's throws on a lone surrogate.
  return std::filesystem::path(Utf16ToUtf8(fileName));
#endif
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t ascii = AsciiRunEnd(s, i);
    const std::size_t at = out.size();
    out.resize(at + (ascii - i));
    for (std::size_t k = at; i < ascii; ++i, ++k) out[k] = static_cast<char>(s[i]);
    if (i == s.size()) break;
    std::uint32_t c = s[i++];
    if (IsHighSurrogate(static_cast<char16_t>(c)) && i < s.size() && IsLowSurrogate(s[i])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    } else if (IsHighSurrogate(static_cast<char16_t>(c)) ||
               IsLowSurrogate(static_cast<char16_t>(c))) {
      c = kReplacement;  // UTF-8 has no form for half a pair
    }
    if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  DecodeUtf8(s, true, out);
  return out;
}

std::string Utf16ToAnsi(std::u16string_view s) { return EncodeAnsi(s); }

std::u16string AnsiToUtf16(std::string_view s) {
  std::u16string out;
  AnsiDecoder().Decode(s, true, out);
  return out;
}

bool LoadTextFile(const std::u16string& fileName, std::u16string& text, bool& wasUtf8) {
  text.clear();
  wasUtf8 = false;
  if (fileName.empty()) return false;
  try {
    std::string bytes;
    if (!ReadFileBytes(PathOf(fileName), bytes)) return false;
    const Body body = BodyOf(bytes);
    Decoder(body.encoding).Decode(body.bytes, true, text);
    text.resize(std::min(text.size(), text.find(u'\0')));
    wasUtf8 = body.encoding == Encoding::Utf8;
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
    wasUtf8 = body.encoding == Encoding::Utf8;
    Decoder decoder(body.encoding);
    LineCutter cutter(onLine);
    std::u16string text;
    std::size_t pos = 0;
    while (pos < body.bytes.size()) {
      const std::size_t take = std::min(kChunkBytes, body.bytes.size() - pos);
      const bool atEnd = pos + take == body.bytes.size();
      const std::size_t from = text.size();
      std::size_t used = decoder.Decode(body.bytes.substr(pos, take), atEnd, text);
      if (used == 0) used = decoder.Decode(body.bytes.substr(pos), true, text);  // all at once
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

void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
  lines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
}

bool SaveTextFile(const std::u16string& fileName, std::u16string_view text, bool utf8) {
  if (fileName.empty()) return false;
  std::error_code ec;
  std::filesystem::path temp;
  try {
    const std::string bytes = utf8 ? Utf16ToUtf8(text) : Utf16ToAnsi(text);
    const std::filesystem::path target = PathOf(fileName);
    temp = TemporaryBeside(target);
    bool created = false;
    if (!WriteNewFile(temp, {utf8 ? std::string_view("\xEF\xBB\xBF") : std::string_view(), bytes},
                      created)) {
      // No such folder, or not ours to write: then nothing was created.
      if (created) std::filesystem::remove(temp, ec);
      return false;
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    if (!temp.empty()) std::filesystem::remove(temp, ec);
    return false;
  }
}
