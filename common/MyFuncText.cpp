// 0-based slicing and character filters on UTF-16 text. Every position counts code units, so a
// character outside the Basic Multilingual Plane takes two.
#include <string>
#include <string_view>

#include "common/MyFunc.h"

namespace {

constexpr char16_t kFullWidthSpace = u'\u3000';
constexpr char16_t kFirstHighSurrogate = u'\xD800';
constexpr char16_t kFirstLowSurrogate = u'\xDC00';
constexpr char16_t kLastLowSurrogate = u'\xDFFF';

}  // namespace

int TextLength(std::u16string_view s) { return static_cast<int>(s.size()); }

// Callers keep the index inside the text; outside it the answer is empty rather than a read
// past the end.
std::u16string CharAt(std::u16string_view s, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= s.size()) return {};
  return std::u16string(1, s[static_cast<std::size_t>(index)]);
}

int TextPos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty() || s.empty()) return -1;
  const std::size_t pos = s.find(sub);
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

std::u16string TextFrom(std::u16string_view s, int index) {
  if (index < 0) index = 0;
  if (static_cast<std::size_t>(index) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(index)));
}

std::u16string TextMid(std::u16string_view s, int index, int count) {
  if (count < 0) return {};
  if (index < 0) index = 0;  // the count is not shortened by the part before the text
  if (static_cast<std::size_t>(index) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(index), static_cast<std::size_t>(count)));
}

std::u16string StripSpaces(std::u16string_view s) {
  std::u16string out;
  for (const char16_t c : s) {
    if (c > u' ' && c != kFullWidthSpace) out.push_back(c);
  }
  return out;
}

std::u16string StripQuotes(std::u16string_view s) {
  std::u16string out;
  for (const char16_t c : s) {
    if (c >= u' ' && c != u'\'' && c != u'"') out.push_back(c);
  }
  return out;
}

// A range test on whole texts, compared code unit by code unit; for the single code units the
// line splitter passes it is printable ASCII or half-width katakana.
bool IsHalfWidth(std::u16string_view s) {
  return (s >= u" " && s <= u"~") || (s >= u"\uFF61" && s <= u"\uFF9F");
}

int SurrogateKind(std::u16string_view s) {
  if (s.empty()) return 0;
  const char16_t c = s.front();
  if (c >= kFirstHighSurrogate && c < kFirstLowSurrogate) return 1;
  if (c >= kFirstLowSurrogate && c <= kLastLowSurrogate) return 2;
  return 0;
}
