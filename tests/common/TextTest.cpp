// The UTF-16 text helpers of common/MyFunc.h: positions and cuts in code units, stripping,
// half-width characters, UTF-8 and surrogates.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/MyFunc.h"

namespace {

TEST(TextPos, ZeroBasedAndMinusOneWhenMissing) {
  EXPECT_EQ(TextPos(u"file=", u"file=abc"), 0);
  EXPECT_EQ(TextPos(u"ci", u"hhp2ci"), 4);
  EXPECT_EQ(TextPos(u"ab", u"xabab"), 1);  // the first occurrence
  EXPECT_EQ(TextPos(u"zz", u"abc"), -1);
  // An empty needle counts as missing, whereas u16string_view::find would return 0 for it.
  EXPECT_EQ(TextPos(u"", u"abc"), -1);
  EXPECT_EQ(TextPos(u"a", u""), -1);
  EXPECT_EQ(TextPos(u"abcd", u"abc"), -1);
}

struct SliceCase {
  const char* name;
  std::u16string_view text;
  int index;
  int count;
  std::u16string_view want;
};
// A negative index is raised to 0 without shortening the count: index -2 with count 3 gives abc,
// not just a. A count running past the end is cut to what remains, and a negative count or an
// index at or past the length gives an empty text.
constexpr SliceCase kMidCases[] = {
    {"Inside", u"abcdef", 1, 3, u"bcd"},
    {"NegativeIndexKeepsCount", u"abcdef", -2, 3, u"abc"},
    {"StopsAtTheEnd", u"abc", 1, 10, u"bc"},
    {"NegativeCount", u"abc", 0, -1, u""},
    {"ZeroCount", u"abc", 1, 0, u""},
    {"IndexAtTheEnd", u"abc", 3, 1, u""},
    {"IndexPastTheEnd", u"abc", 9, 1, u""},
    {"Empty", u"", 0, 1, u""},
    // A character outside the BMP is two code units and can be cut in half.
    {"HalfASurrogatePair", u"a\U0001F600b", 1, 1, u"\xD83D"},
};

TEST(TextMid, CountsCodeUnits) {
  for (const SliceCase& c : kMidCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextMid(c.text, c.index, c.count), c.want);
  }
}

// An index at or below 0 returns the whole text, and one at or past the length an empty text.
TEST(TextFrom, RestOfTheText) {
  EXPECT_EQ(TextFrom(u"abc", 1), u"bc");
  EXPECT_EQ(TextFrom(u"abc", 0), u"abc");
  EXPECT_EQ(TextFrom(u"abc", -3), u"abc");
  EXPECT_EQ(TextFrom(u"abc", 3), u"");
  EXPECT_EQ(TextFrom(u"abc", 5), u"");
}

TEST(TextLength, CountsCodeUnits) {
  EXPECT_EQ(TextLength(u""), 0);
  EXPECT_EQ(TextLength(u"長さ"), 2);
  EXPECT_EQ(TextLength(u"a\U0001F600"), 3);
}

TEST(CharAt, OneCodeUnit) {
  EXPECT_EQ(CharAt(u"abc", 0), u"a");
  EXPECT_EQ(CharAt(u"abc", 2), u"c");
  // Index 1 falls on the second half of the pair D83D DE00, which comes back as a lone unit.
  EXPECT_EQ(CharAt(u"\U0001F600", 1), u"\xDE00");
  // Outside the text there is nothing to read, rather than a read past the end.
  EXPECT_EQ(CharAt(u"abc", 3), u"");
  EXPECT_EQ(CharAt(u"abc", -1), u"");
}

TEST(StripSpaces, DropsSpacesAndControlCharacters) {
  EXPECT_EQ(StripSpaces(u" 1 \uFF12\u30003\t"), u"1\uFF123");
  // The literal is split because c is a hex digit and would otherwise extend the escape before it.
  // Unit 7F stays, although it is a control character too.
  EXPECT_EQ(StripSpaces(u"a\r\nb\x1F"
                        u"c\x7F"),
            u"abc\x7F");
  EXPECT_EQ(StripSpaces(u"   "), u"");
}

TEST(StripQuotes, DropsQuotesAndControlCharacters) {
  // Quotes go wherever they stand, not just as an outer pair, while the inner space stays, unlike
  // in StripSpaces.
  EXPECT_EQ(StripQuotes(u"'a b'\"c\""), u"a bc");
  EXPECT_EQ(StripQuotes(u"x\ty\r\n"), u"xy");
  EXPECT_EQ(StripQuotes(u"\u3000\uFF02"), u"\u3000\uFF02");  // full-width marks remain
}

struct HalfWidthCase {
  const char* name;
  std::u16string_view text;
  bool want;
};
// The rows test the upper limits from both sides: 7E is in and 7F out, FF9F is in and FFA0 out.
constexpr HalfWidthCase kHalfWidthCases[] = {
    {"Letter", u"A", true},
    {"Space", u" ", true},
    {"Tilde", u"~", true},
    {"Delete", u"\x7F", false},
    {"Tab", u"\t", false},
    {"FirstHalfWidthPunctuation", u"\uFF61", true},
    {"HalfWidthKatakana", u"\uFF71", true},
    {"LastHalfWidthMark", u"\uFF9F", true},
    {"PastTheHalfWidthBlock", u"\uFFA0", false},
    {"Hiragana", u"\u3042", false},
    {"FullWidthLetter", u"\uFF21", false},
    {"HighSurrogate", u"\xD83D", false},
    {"Empty", u"", false},
};

TEST(IsHalfWidth, PrintableAsciiOrHalfWidthKatakana) {
  for (const HalfWidthCase& c : kHalfWidthCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsHalfWidth(c.text), c.want);
  }
}

// Every code unit comes back, a lone surrogate included; text without one is its UTF-8.
TEST(UnitsAsUtf8, KeepEveryCodeUnit) {
  constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;
  struct Case {
    std::u16string text;
    // True when a surrogate lacks its partner; such a text must still survive the round trip, but
    // its bytes are not compared with Utf16ToUtf8.
    bool lone;
  };
  const Case cases[] = {
      {u"", false},
      {u"hd 0 1", false},
      {u"図€é", false},
      {u"\U0001F600x", false},
      {std::u16string{u'a', kHigh, u'b'}, true},
      {std::u16string{kLow}, true},
      {std::u16string{kHigh}, true},
      {std::u16string{kLow, kHigh}, true},
      {std::u16string{kHigh, kLow, kHigh}, true},
  };
  for (const Case& c : cases) {
    std::string bytes;
    AppendUnitsAsUtf8(c.text, bytes);
    std::u16string back;
    AppendUnitsFromUtf8(bytes, back);
    EXPECT_EQ(back, c.text);
    if (!c.lone) {
      EXPECT_EQ(bytes, Utf16ToUtf8(c.text));
    }
  }
}

TEST(SurrogateKind, FromTheFirstCodeUnit) {
  EXPECT_EQ(SurrogateKind(u"\xD83D"), 1);
  // DBFF is the last high surrogate and DC00 the first low one, so the switch from 1 to 2 is
  // tested at its exact limit; E000 lies just past the low range and gives 0.
  EXPECT_EQ(SurrogateKind(u"\xDBFF"), 1);
  EXPECT_EQ(SurrogateKind(u"\xDC00"), 2);
  EXPECT_EQ(SurrogateKind(u"\xDE00"), 2);
  EXPECT_EQ(SurrogateKind(u"a"), 0);
  EXPECT_EQ(SurrogateKind(u"\uE000"), 0);
  EXPECT_EQ(SurrogateKind(u"\U0001F600"), 1);
  EXPECT_EQ(SurrogateKind(u""), 0);  // nothing to look at, rather than a read past the end
}

}  // namespace
