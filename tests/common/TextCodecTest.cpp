// The encodings of the exchange file in both directions, and its text cut into lines.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/MyFunc.h"

namespace {

using namespace std::string_view_literals;

// Bytes of one encoding and the text they are.
struct EncodingCase {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
};

const EncodingCase kUtf8Cases[] = {
    {"Ascii", "ci 1 2", u"ci 1 2"},
    {"TwoThreeAndFourBytes", "\xC3\xA9\xE5\x9B\xB3\xF0\x9F\x98\x80", u"é図😀"},
    {"StrayContinuationByte", "a\x80z", u"a\uFFFDz"},
    {"ImpossibleBytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"TruncatedSequenceThenAscii",
     "\xE5\x9B"
     "a",
     u"\uFFFDa"},
    {"TruncatedAtTheEnd", "a\xF0\x9F\x98", u"a\uFFFD"},
    {"OverlongSlash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"NulPassesThrough", "a\0b"sv, u"a\0b"sv},
};

TEST(Utf8ToUtf16, DecodesAndReplacesEachBrokenSequenceOnce) {
  for (const EncodingCase& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
  }
}

TEST(Utf16ToUtf8, EncodesAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"é図😀 ci"), "\xC3\xA9\xE5\x9B\xB3\xF0\x9F\x98\x80 ci");
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        u"b\xDC00"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDBFF"), "\xEF\xBF\xBD");
}

// Both directions: these bytes and this text are each other's image in cp932.
const EncodingCase kAnsiCases[] = {
    {"Ascii", "lc10 255\\~", u"lc10 255\\~"},
    {"Hiragana", "\x82\xA0\x82\xA2", u"あい"},
    {"HalfWidthKatakana", "\xB1\xDF", u"ｱﾟ"},
    {"TrailByteInTheAsciiRange", "\x83\x5C\x95\x5C", u"ソ表"},
    {"MicrosoftExtensions", "\x87\x40\xFA\x5C", u"①纊"},
    {"FullWidthSpace", "\x81\x40", u"　"},
};

TEST(AnsiCodePage, IsCp932BothWays) {
  for (const EncodingCase& c : kAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiToUtf16(c.bytes), c.text);
    EXPECT_EQ(Utf16ToAnsi(c.text), c.bytes);
  }
}

TEST(AnsiCodePage, UndecodableBytesBecomeReplacement) {
  EXPECT_EQ(AnsiToUtf16("a\x80"
                        "b\xA0\xFD"),
            u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(AnsiToUtf16("\x81\x20"
                        "x"),
            u"\uFFFD x");                       // a lead byte with no trail byte
  EXPECT_EQ(AnsiToUtf16("x\x82"), u"x\uFFFD");  // cut off after a lead byte
  // Each byte that does not decode is one U+FFFD, and the next byte starts afresh.
  EXPECT_EQ(AnsiToUtf16("\xA0\x82\xA0\x85\x82\xA0"), u"\uFFFDあ\uFFFDあ");
}

TEST(AnsiCodePage, UnencodableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToAnsi(u"a€b"), "a?b");
  EXPECT_EQ(Utf16ToAnsi(u"éあ"), "?\x82\xA0");  // no "e" that merely looks alike
  EXPECT_EQ(Utf16ToAnsi(u"😀あ"), "?\x82\xA0");  // one mark for the whole pair
  EXPECT_EQ(Utf16ToAnsi(u"\xD800x\xDC00"), "?x?");
}

struct SplitCase {
  const char* name;
  std::u16string_view text;
  std::vector<std::u16string_view> lines;
};

const SplitCase kSplitCases[] = {
    {"Empty", u"", {}},
    {"LastLineWithoutEnd", u"a\r\nb", {u"a", u"b"}},
    {"FinalEndAddsNothing", u"a\n", {u"a"}},
    {"EveryKindOfEnd", u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
    {"LfCrIsTwoEnds", u"a\n\rb", {u"a", u"", u"b"}},
    {"EmptyLinesCount", u"\n\n", {u"", u""}},
};

TEST(SplitLines, EndsLinesAtCrLfCrAndLf) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string_view> lines = {u"stale"};
    SplitLines(c.text, lines);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
