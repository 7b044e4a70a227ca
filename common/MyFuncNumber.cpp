// Text to number and number to text. The readers accept exactly the forms the host writes and
// give 0 for anything else; the writers fix the digits of every number in the exchange file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "common/MyFunc.h"

namespace {

// Only what the user reads follows the region; the exchange file always has ".".
char16_t gDecimalSeparator = u'.';
char16_t gThousandsSeparator = u',';

// Both roundings work on this many significant digits of the binary value, so that a value
// such as 0.1 + 0.2 is taken as the decimal it was meant to be.
constexpr int kWorkingDigits = 18;
constexpr int kExchangeDigits = 15;
constexpr int kMaxFixedDecimals = 18;

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A positive finite value as 0.d1d2d3... x 10^point; no digits is zero. The digits are kept in
// place because the writer turns every number of every line into text.
struct TDecimalDigits {
  char digits[kWorkingDigits] = {};
  int count = 0;
  int point = 0;
  // The digit at 0-based position i, zeros before and after the digits there are.
  char At(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

// The digits of "d.ddde-123", the form std::to_chars writes in scientific notation; no digits
// when the text is not of that form.
TDecimalDigits DigitsOfScientific(std::string_view text) {
  TDecimalDigits d;
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos || e + 2 > text.size()) return d;
  for (std::size_t i = 0; i < e && d.count < kWorkingDigits; ++i) {
    if (text[i] != '.') d.digits[d.count++] = text[i];
  }
  const char sign = text[e + 1];
  const char* first = text.data() + e + 2;
  int exponent = 0;
  std::from_chars(first, text.data() + text.size(), exponent);
  d.point = (sign == '-' ? -exponent : exponent) + 1;
  return d;
}

TDecimalDigits WorkingDigits(double magnitude) {
  if (magnitude == 0) return {};
  // "d.ddddddddddddddddde-123": the exact conversion, so no C locale and no printf rounding.
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                 kWorkingDigits - 1);
  if (res.ec != std::errc()) return {};
  return DigitsOfScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// Keeps the first `keep` digits, rounding half away from zero on the digits there are.
void RoundToDigits(TDecimalDigits& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (!up) return;
  for (int i = d.count; i-- > 0;) {
    if (d.digits[i] != '9') {
      ++d.digits[i];
      return;
    }
    d.digits[i] = '0';
  }
  // All nines, now zeros (or nothing kept): the carry opens a new leading digit, in the room a
  // dropped digit left.
  d.digits[d.count++] = '0';
  d.digits[0] = '1';
  ++d.point;
}

void DropTrailingZeros(TDecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// A positive finite value in the exchange file's digits: its working digits rounded to
// kExchangeDigits. When the shortest text that reads back as the value has no more digits than
// that, it is the same answer, found much faster: the value then lies within about one unit of
// the sixteenth digit of those digits, so the working digits past the fifteenth read 00x or 99x
// and round back onto them. A subnormal value has fewer bits, and takes the long way.
TDecimalDigits ExchangeDigits(double magnitude) {
  if (std::isnormal(magnitude)) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const TDecimalDigits d =
        res.ec == std::errc()
            ? DigitsOfScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)))
            : TDecimalDigits{};
    if (d.count > 0 && d.count <= kExchangeDigits) return d;
  }
  TDecimalDigits d = WorkingDigits(magnitude);
  RoundToDigits(d, kExchangeDigits);
  return d;
}

std::u16string NonFiniteText(double v) {
  std::u16string s = std::signbit(v) ? u"-" : u"";
  s += std::isnan(v) ? u"NAN" : u"INF";
  return s;
}

// Both readers start alike: U+0020 spaces only, then one optional sign. True for "-".
bool SkipSpacesAndSign(std::u16string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == u' ') ++i;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) return s[i++] == u'-';
  return false;
}

}  // namespace

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

int StrToIntZ(std::u16string_view s) {
  std::size_t i = 0;
  const bool negative = SkipSpacesAndSign(s, i);
  bool hex = false;
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return 0;  // no digits at all

  // Digits are counted in a wider type and refused as soon as they leave the range, so any
  // number of leading zeros is fine and no length of text can overflow.
  std::uint64_t value = 0;
  if (hex) {
    for (; i < s.size(); ++i) {
      const int digit = HexDigitValue(s[i]);
      if (digit < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return 0;
    }
    // The 32-bit pattern, so "$FFFFFFFF" is -1; unsigned arithmetic wraps where int cannot.
    const std::uint32_t pattern = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return 0;
    value = value * 10 + static_cast<std::uint64_t>(s[i] - u'0');
    if (value > limit) return 0;
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(signedValue);
}

std::u16string IntToText(int v) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return Widen(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

double StrToFloatZ(std::u16string_view s) {
  std::size_t i = 0;
  const bool negative = SkipSpacesAndSign(s, i);

  // The text is checked here and copied as the narrow text from_chars reads, without the "+" it
  // does not take. The copy is never longer than the text, so a number of the usual length
  // needs no allocation.
  char small[64];
  std::string large;
  char* const text = s.size() <= sizeof small ? small : (large.resize(s.size()), large.data());
  char* out = text;
  if (negative) *out++ = '-';
  const auto copyDigits = [&] {
    const std::size_t first = i;
    while (i < s.size() && IsDigit(s[i])) *out++ = static_cast<char>(s[i++]);
    return i != first;
  };
  bool anyDigit = copyDigits();
  if (i < s.size() && s[i] == u'.') {
    *out++ = static_cast<char>(s[i++]);
    if (copyDigits()) anyDigit = true;
  }
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    *out++ = 'e';
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) *out++ = static_cast<char>(s[i++]);
    if (!copyDigits()) return 0;
  }
  if (i != s.size()) return 0;
  if (!anyDigit) return 0;  // "." or "e5": valid, and nothing but zero

  double value = 0;
  const auto res = std::from_chars(text, out, value);
  // Out of range gives 0 like any invalid number: an infinity must never reach the drawing.
  // A value too small for a double is also reported out of range; 0 is right for it too.
  if (res.ec != std::errc() || res.ptr != out || !std::isfinite(value)) return 0;
  return value;
}

std::u16string FloatToText(double v) {
  std::u16string text;
  AppendFloatText(text, v);
  return text;
}

void AppendFloatText(std::u16string& out, double v) {
  if (v == 0) {
    out += u'0';
    return;
  }
  if (!std::isfinite(v)) {
    out += NonFiniteText(v);
    return;
  }

  TDecimalDigits d = ExchangeDigits(std::fabs(v));
  DropTrailingZeros(d);
  if (d.count == 0) {
    out += u'0';
    return;
  }

  // At most a sign, "0.", three zeros and fifteen digits; or a digit, a point, fourteen digits
  // and "E-324".
  char buf[32];
  char* o = buf;
  if (v < 0) *o++ = '-';
  const int e = d.point;
  // The switch points of %.15g; only the exponent is written the host's way.
  if (e >= -3 && e <= kExchangeDigits) {
    if (e <= 0) {
      *o++ = '0';
      *o++ = '.';
      o = std::fill_n(o, -e, '0');
      o = std::copy_n(d.digits, d.count, o);
    } else {
      for (int k = 0; k < e; ++k) *o++ = d.At(k);
      if (d.count > e) {
        *o++ = '.';
        o = std::copy(d.digits + e, d.digits + d.count, o);
      }
    }
  } else {
    *o++ = d.digits[0];
    if (d.count > 1) {
      *o++ = '.';
      o = std::copy(d.digits + 1, d.digits + d.count, o);
    }
    *o++ = 'E';
    o = std::to_chars(o, buf + sizeof buf, e - 1).ptr;
  }
  out.append(buf, o);
}

std::u16string FloatToFixedN(int n, double v) {
  if (n < 0) n = 0;
  if (n > kMaxFixedDecimals) n = kMaxFixedDecimals;
  if (!std::isfinite(v)) return NonFiniteText(v);

  TDecimalDigits d = WorkingDigits(std::fabs(v));
  RoundToDigits(d, d.point + n);
  DropTrailingZeros(d);

  std::u16string out;
  if (v < 0 && d.count > 0) out.push_back(u'-');  // never "-0.000"
  const int integerDigits = d.point > 0 ? d.point : 1;
  for (int k = 0; k < integerDigits; ++k) {
    out.push_back(static_cast<char16_t>(d.At(d.point - integerDigits + k)));
    const int left = integerDigits - 1 - k;
    // A region without a thousands separator reports none (0).
    if (left > 0 && left % 3 == 0 && gThousandsSeparator != 0) out.push_back(gThousandsSeparator);
  }
  if (n > 0) {
    out.push_back(gDecimalSeparator);
    for (int k = 0; k < n; ++k) out.push_back(static_cast<char16_t>(d.At(d.point + k)));
  }
  return out;
}

void SetNumberSeparators(char16_t decimalSeparator, char16_t thousandsSeparator) {
  gDecimalSeparator = decimalSeparator;
  gThousandsSeparator = thousandsSeparator;
}
