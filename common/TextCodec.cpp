// UTF-8, UTF-16 and the ANSI code page between bytes and UTF-16 text, and the line cutter. Only
// the characters outside ASCII of the ANSI code page need the platform; pure ASCII is the same
// in every encoding we meet, and it is most of an exchange file.
#include "common/TextCodec.h"

#include <algorithm>
#include <cstdint>

#include "common/MyFunc.h"
#include "common/Platform.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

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
char16_t* AppendRoom(std::u16string& out, std::size_t units) {
  const std::size_t at = out.size();
  out.resize(at + units);
  return out.data() + at;
}

// Ends `out` at `end`, a point within the room AppendRoom gave.
void CutAt(std::u16string& out, const char16_t* end) {
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// A code point as its one or two UTF-16 units, written from `o`; returns the end.
char16_t* PutCodePoint(std::uint32_t c, char16_t* o) {
  if (c >= 0x10000) {
    *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    *o++ = static_cast<char16_t>(c);
  }
  return o;
}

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
  char16_t* o = AppendRoom(out, stop);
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
    o = PutCodePoint(whole ? c : kReplacement, o);
  }
  CutAt(out, o);
  return stop;
}

std::size_t DecodeUtf16(std::string_view s, bool atEnd, bool littleEndian, std::u16string& out) {
  const std::size_t stop = atEnd ? s.size() : s.size() & ~std::size_t{1};
  char16_t* o = AppendRoom(out, stop / 2 + stop % 2);
  for (std::size_t k = 0; k + 1 < stop; k += 2) {
    const unsigned a = static_cast<unsigned char>(s[k]);
    const unsigned b = static_cast<unsigned char>(s[k + 1]);
    *o++ = static_cast<char16_t>(littleEndian ? a | b << 8 : b | a << 8);
  }
  if (stop % 2) *o++ = kReplacement;  // half a code unit at the very end
  CutAt(out, o);
  return stop;
}

// Where a piece of ANSI text may end. No byte below 0x40 is ever the second byte of a
// double-byte character in any ANSI code page, and a lead byte before one only gives U+FFFD, so
// the text after such a byte decodes the same whatever came before it. 0 when the piece holds
// none.
std::size_t AnsiPieceEnd(std::string_view s) {
  for (std::size_t k = s.size(); k > 0; --k) {
    if (static_cast<unsigned char>(s[k - 1]) < 0x40) return k;
  }
  return 0;
}

std::size_t DecodeAnsi(std::string_view whole, bool atEnd, std::u16string& out) {
  const std::string_view s = whole.substr(0, atEnd ? whole.size() : AnsiPieceEnd(whole));
  // Every character takes at least one byte and gives one code unit, so the text fits.
  out.reserve(out.size() + s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t ascii = AsciiRunEnd(s, i);
    WidenAscii(s, i, ascii, AppendRoom(out, ascii - i));
    i = ascii;
    if (i == s.size()) break;
    i += AppendAnsiRun(s.substr(i), out);
  }
  return i;
}

std::string EncodeAnsi(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t ascii = AsciiRunEnd(s, i);
    for (; i < ascii; ++i) out.push_back(static_cast<char>(s[i]));
    if (i == s.size()) break;
    std::size_t end = i;
    while (end < s.size() && s[end] >= 0x80) ++end;
    AppendAnsiBytes(s.substr(i, end - i), out);
    i = end;
  }
  return out;
}

}  // namespace

std::size_t DecodeText(TTextEncoding encoding, std::string_view bytes, bool atEnd,
                       std::u16string& out) {
  switch (encoding) {
    case TTextEncoding::Utf8:
      return DecodeUtf8(bytes, atEnd, out);
    case TTextEncoding::Utf16LE:
      return DecodeUtf16(bytes, atEnd, true, out);
    case TTextEncoding::Utf16BE:
      return DecodeUtf16(bytes, atEnd, false, out);
    case TTextEncoding::Ansi:
      return DecodeAnsi(bytes, atEnd, out);
  }
  return bytes.size();
}

void TLineCutter::Feed(std::u16string& text) {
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

void TLineCutter::Finish(std::u16string& text) {
  Feed(text);
  if (!text.empty()) onLine_(text);
  text.clear();
  scanned_ = 0;
}

namespace {

// UTF-8 of `s` written from `o`, at most three bytes a unit; returns the end. A surrogate without
// its partner becomes U+FFFD, as UTF-8 proper wants, or keeps its own value in three bytes.
char* WriteUtf8(std::u16string_view s, char* o, bool keepLoneSurrogates) {
  std::size_t i = 0;
  while (i < s.size()) {
    // ASCII, nearly all of an exchange file, copied in the same pass that finds its end.
    while (i < s.size() && s[i] < 0x80) *o++ = static_cast<char>(s[i++]);
    if (i == s.size()) break;
    std::uint32_t c = s[i++];
    if (IsHighSurrogate(static_cast<char16_t>(c)) && i < s.size() && IsLowSurrogate(s[i])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    } else if (!keepLoneSurrogates && (IsHighSurrogate(static_cast<char16_t>(c)) ||
                                       IsLowSurrogate(static_cast<char16_t>(c)))) {
      c = kReplacement;
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | c >> 12);
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | c >> 18);
      *o++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return o;
}

void AppendUtf8(std::u16string_view s, std::string& out, bool keepLoneSurrogates) {
  const std::size_t at = out.size();
  out.resize(at + kMostUtf8PerUnit * s.size());
  out.resize(
      static_cast<std::size_t>(WriteUtf8(s, out.data() + at, keepLoneSurrogates) - out.data()));
}

}  // namespace

char* WriteUnitsAsUtf8(std::u16string_view s, char* out) { return WriteUtf8(s, out, true); }

void AppendUnitsAsUtf8(std::u16string_view s, std::string& out) { AppendUtf8(s, out, true); }

// Only bytes that AppendUnitsAsUtf8 wrote come here, so every sequence is whole. No whole
// sequence gives more code units than it has bytes; the one more unit is for a last sequence cut
// short all the same.
void AppendUnitsFromUtf8(std::string_view s, std::u16string& out) {
  char16_t* o = AppendRoom(out, s.size() + 1);
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t ascii = AsciiRunEnd(s, i);
    o = WidenAscii(s, i, ascii, o);
    i = ascii;
    if (i == s.size()) break;
    const auto byte = [&](std::size_t k) {
      return k < s.size() ? static_cast<std::uint32_t>(static_cast<unsigned char>(s[k]) & 0x3F)
                          : 0U;
    };
    const auto lead = static_cast<unsigned char>(s[i]);
    std::uint32_t c = 0;
    if (lead >= 0xF0) {
      c = (lead & 0x07U) << 18 | byte(i + 1) << 12 | byte(i + 2) << 6 | byte(i + 3);
      i += 4;
    } else if (lead >= 0xE0) {
      c = (lead & 0x0FU) << 12 | byte(i + 1) << 6 | byte(i + 2);
      i += 3;
    } else {
      c = (lead & 0x1FU) << 6 | byte(i + 1);
      i += 2;
    }
    o = PutCodePoint(c, o);
  }
  CutAt(out, o);
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  AppendUtf8(s, out, false);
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
  DecodeAnsi(s, true, out);
  return out;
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

std::size_t ValidUtf8Length(std::string_view s, std::size_t i) {
  const auto at = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return n;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = ValidUtf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}
