// The output buffer, the attribute lines and their cache, and saving: what the host finds in
// the exchange file after a sequence of commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "tests/support/BufferText.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderNames.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

// A case pairs commands with the lines they must leave, joined by "\n". A call held back by the
// cache shows only as a missing line, so the number of expected lines matters as much as their
// text.
const CommandCase kLayerCases[] = {
    {"FirstCallWritesEvenTheResetValue",
     [](TJGdata& jg) {
       // Zero is also the value the cache is reset to, so the first call must still write "lg0";
       // only the second one is a repeat.
       jg.S_LGrp(0);
       jg.S_LGrp(0);
     },
     "lg0"},
    {"NewGroupRestatesTheLayer",
     [](TJGdata& jg) {
       jg.S_LGrp(10);
       jg.S_Lay(3);
       jg.S_LGrp(10);
       jg.S_Lay(3);
       // A new group makes the cached layer invalid: "ly3" is written again under "lgB", though
       // the same layer under the unchanged group wrote nothing.
       jg.S_LGrp(11);
       jg.S_Lay(3);
     },
     "lgA\nly3\nlgB\nly3"},
    {"HexUpperCaseWithoutLeadingZeros",
     [](TJGdata& jg) {
       jg.S_LGrp(15);
       jg.S_Lay(0);
       // 16 goes out as "10" in hexadecimal; the layer number is not cut to a single digit.
       jg.S_Lay(16);
     },
     "lgF\nly0\nly10"},
    {"NegativeLayerShowsItsBitPattern", [](TJGdata& jg) { jg.S_Lay(-1); }, "lyFFFFFFFF"},
    {"InitReArmsEveryCommand",
     [](TJGdata& jg) {
       jg.S_LGrp(0);
       jg.S_Col(1, 0);
       jg.S_Init();
       jg.S_LGrp(0);
       jg.S_Col(1, 0);
     },
     "lg0\nlc1\nlg0\nlc1"},
    {"EmptyingTheBufferKeepsTheCache",
     [](TJGdata& jg) {
       jg.S_LGrp(3);
       // This empties the lines but not the cache. Group 3 therefore still counts as set and is
       // not written again, which leaves "lg4" as the only line.
       jg.StopJwwGaibu();
       jg.S_LGrp(3);
       jg.S_LGrp(4);
     },
     "lg4"},
};

TEST(AttributeCache, LayerGroupAndLayer) {
  ExpectOutputs(std::begin(kLayerCases), std::end(kLayerCases));
}

const CommandCase kColourCases[] = {
    {"ModeOneTranslatesTheNumber",
     [](TJGdata& jg) {
       // Mode 1 maps 12 to 103 while mode 0 writes the number as it is, so the same argument gives
       // two different lines.
       jg.S_Col(12, 1);
       jg.S_Col(12, 0);
     },
     "lc103\nlc12"},
    {"ModeOneZeroIsTheCurrentColour",
     [](TJGdata& jg) {
       jg.CurCol = 5;
       jg.S_Col(0, 1);
       jg.S_Col(5, 0);
     },
     "lc5"},
    {"LineTypeModeOneTranslates",
     [](TJGdata& jg) {
       // The cache compares translated numbers: 19 in mode 1 becomes 31, so a plain 31 after it is
       // a repeat and writes nothing.
       jg.S_Ltp(19, 1);
       jg.S_Ltp(31, 0);
       jg.S_Ltp(10, 1);
     },
     "lt31\nlt11"},
    {"SolidColourMakesTheNextColourRepeat",
     [](TJGdata& jg) {
       jg.S_Col(5, 0);
       // S_SCol writes an "lc" line of its own, so the colour 5 set before it no longer holds and
       // must be stated again.
       jg.S_SCol(255);
       jg.S_Col(5, 0);
     },
     "lc5\nlc10 255\nlc5"},
    {"SolidColourCachedWhileColourTenHolds",
     [](TJGdata& jg) {
       jg.S_SCol(255);
       jg.S_SCol(255);
       // Colour 10 is already in force through the solid colour, so this writes nothing and leaves
       // the cached 255 valid for the next call.
       jg.S_Col(10, 0);
       jg.S_SCol(255);
     },
     "lc10 255"},
    {"SolidColourRepeatsAfterAnotherColour",
     [](TJGdata& jg) {
       jg.S_SCol(255);
       jg.S_Col(3, 0);
       jg.S_SCol(255);
     },
     "lc10 255\nlc3\nlc10 255"},
    {"PlainColourTenDisarmsTheSolidColour",
     [](TJGdata& jg) {
       jg.S_Col(10, 0);
       // After a plain colour 10, solid colour 0 counts as already set and adds no line, whereas a
       // first S_SCol that comes to 0 writes "lc10 0", as the next case shows.
       jg.S_SCol(0);
     },
     "lc10"},
    {"SolidColourOutOfRangeIsZero",
     [](TJGdata& jg) {
       jg.S_SCol(-1);
       // 16777215 is 0xFFFFFF, the largest value accepted; one more, like a negative number, falls
       // back to 0.
       jg.S_SCol(16777215);
       jg.S_SCol(16777216);
     },
     "lc10 0\nlc10 16777215\nlc10 0"},
    {"RgbLeavesTheColourAlone",
     [](TJGdata& jg) {
       jg.S_Col(5, 0);
       // The component 300 is out of range and counts as 0, which makes the value 255. Unlike
       // S_SCol, this form leaves colour 5 in the cache, so the S_Col(5, 0) after it writes
       // nothing.
       jg.S_SColRGB(255, 0, 300);
       jg.S_Col(5, 0);
       jg.S_SColRGB(255, 0, 0);
     },
     "lc5\nlc10 255"},
    {"RgbComponentsBuildTheValue",
     [](TJGdata& jg) {
       // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 197121. In the next call -1 and 256
       // become 0, leaving 255 * 65536 = 16711680.
       jg.S_SColRGB(1, 2, 3);
       jg.S_SColRGB(-1, 256, 255);
     },
     "lc10 197121\nlc10 16711680"},
    {"RgbSharesTheSolidColourCache",
     [](TJGdata& jg) {
       jg.S_SCol(255);
       jg.S_SColRGB(255, 0, 0);
     },
     "lc10 255"},
    {"PointColourHasItsOwnCache",
     [](TJGdata& jg) {
       jg.S_Col(3, 0);
       jg.S_PCol(3, 0);
       jg.S_PCol(3, 0);
       jg.S_PCol(12, 1);
     },
     "lc3\npn3\npn103"},
};

TEST(AttributeCache, Colours) { ExpectOutputs(std::begin(kColourCases), std::end(kColourCases)); }

const CommandCase kWidthAndTextCases[] = {
    {"NoWidthsReadMeansNoneWrittenAndCacheUntouched",
     [](TJGdata& jg) {
       // While WidF is false nothing is written and nothing is remembered. Had the cache been
       // touched, the later S_Wid(0) could not be relied on to show it as a first write.
       jg.S_Wid(5);
       jg.WidF = true;
       jg.S_Wid(0);
     },
     "lw0"},
    {"WidthOutOfRangeIsZero",
     [](TJGdata& jg) {
       jg.WidF = true;
       jg.S_Wid(40000);
       // -2 becomes 0 just as 40000 did, so it repeats the "lw0" already written. Only -1 has a
       // meaning of its own, shown in the next case.
       jg.S_Wid(-2);
       jg.S_Wid(30000);
     },
     "lw0\nlw30000"},
    {"WidthMinusOneIsTheCurrentWidth",
     [](TJGdata& jg) {
       jg.WidF = true;
       jg.CurWid = 7;
       jg.S_Wid(-1);
       jg.S_Wid(7);
       // The range check comes after the current width is put in for -1, so a stored 40000 also
       // ends up as 0.
       jg.CurWid = 40000;
       jg.S_Wid(-1);
     },
     "lw7\nlw0"},
    {"TextOptionOutOfRangeIsZero",
     [](TJGdata& jg) {
       jg.S_Mbs(9);
       jg.S_Mbs(-2);
       jg.S_Mbs(8);
     },
     "cc0\ncc8"},
    {"NumberedKindIgnoresSizeAndColour",
     [](TJGdata& jg) {
       jg.S_Mjs(3, 1, 1, 0, 5, 0);
       // For a numbered kind only the number reaches the line and the cache, so different sizes
       // and colours still make this a repeat.
       jg.S_Mjs(3, 9, 9, 9, 9, 0);
     },
     "cn3"},
    {"FreeSizeCachedBySizeAndColour",
     [](TJGdata& jg) {
       jg.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
       jg.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
       jg.S_Mjs(0, 2.5, 3, 0, 1, 0);
       jg.S_Mjs(0, 2.5, 3, 0, 4, 0);
     },
     "cn0 2.5 2.5 0 1\ncn0 2.5 3 0 1\ncn0 2.5 3 0 4"},
    {"FreeSizeAgainAfterANumberedKind",
     [](TJGdata& jg) {
       jg.S_Mjs(0, 2, 2, 0, 1, 0);
       jg.S_Mjs(3, 2, 2, 0, 1, 0);
       jg.S_Mjs(0, 2, 2, 0, 1, 0);
     },
     "cn0 2 2 0 1\ncn3\ncn0 2 2 0 1"},
    {"KindOutOfRangeTakesTheCurrentFreeSize",
     [](TJGdata& jg) {
       jg.CurMjs = 0;
       // An out-of-range kind drops the other arguments too: the sevens give way to the store's
       // own free size, here 2 2 0 1.
       jg.S_Mjs(11, 7, 7, 7, 7, 0);
     },
     "cn0 2 2 0 1"},
    {"KindOutOfRangeTakesTheCurrentKind",
     [](TJGdata& jg) {
       jg.CurMjs = 4;
       jg.S_Mjs(-1, 7, 7, 7, 7, 0);
     },
     "cn4"},
    {"FreeSizeColourModeOneTranslates", [](TJGdata& jg) { jg.S_Mjs(0, 2, 2, 0, 12, 1); },
     "cn0 2 2 0 103"},
    {"EmptyOrBracketFontIsTheCurrentFont",
     [](TJGdata& jg) {
       jg.CurFont = u"ＭＳ 明朝";
       // "<>", an empty name and the current font's own name all come to the same font, so three
       // calls give one line.
       jg.S_Font(u"<>");
       jg.S_Font(u"");
       jg.S_Font(u"ＭＳ 明朝");
     },
     "cn\"$ＭＳ 明朝"},
    {"NoCurrentFontWritesTheBareFontLine",
     [](TJGdata& jg) {
       jg.S_Font(u"");
       jg.S_Font(u"<>");
     },
     "cn\"$"},
    {"ResetFontIsStillWrittenFirst",
     [](TJGdata& jg) {
       jg.S_Font(u"<ＭＳ ゴシック>");
       jg.S_Font(u"<ＭＳ ゴシック>");
       jg.S_Font(u"<ＭＳ 明朝>");
     },
     "cn\"$<ＭＳ ゴシック>\ncn\"$<ＭＳ 明朝>"},
};

TEST(AttributeCache, WidthsAndTexts) {
  ExpectOutputs(std::begin(kWidthAndTextCases), std::end(kWidthAndTextCases));
}

// These lines bypass the cache. Bits 1, 2, 4 and 8 give z1 to z4, and bit 16 gives z5 in place of
// z4: 24 is 16 + 8 and writes only "z5".
const CommandCase kUncachedCases[] = {
    {"BitSixteenBeatsBitEight", [](TJGdata& jg) { jg.S_Attr(24); }, "z5"},
    {"BitsOneAndEight", [](TJGdata& jg) { jg.S_Attr(9); }, "z1\nz4"},
    {"AllFiveBitsInOrder", [](TJGdata& jg) { jg.S_Attr(31); }, "z1\nz2\nz3\nz5"},
    {"NoBitsOrOnlyOthers",
     [](TJGdata& jg) {
       jg.S_Attr(0);
       jg.S_Attr(32);
     },
     ""},
    {"EveryCallWritesAgain",
     [](TJGdata& jg) {
       jg.S_Attr(1);
       jg.S_Attr(1);
     },
     "z1\nz1"},
    {"SwitchForm", [](TJGdata& jg) { jg.S_Attr(true, false, false, true, true); }, "z1\nz5"},
    {"NumberFormAnyNonZeroIsOn", [](TJGdata& jg) { jg.S_Attr(0, 2, 0, -1, 0); }, "z2\nz4"},
    {"CommentAndLinesGoInUnchanged",
     [](TJGdata& jg) {
       jg.S_Comment(u"破線 ");
       jg.S_Comment(u"破線 ");
       // An empty line is still a line: it takes a place in the buffer and shows as the blank line
       // in the expected text.
       jg.SendMem(u"");
       jg.SendMem(u"ch 0 0 1 0 \"a\"");
     },
     "h#破線 \nh#破線 \n\nch 0 0 1 0 \"a\""},
    {"AreaFromTheStoredCorners",
     [](TJGdata& jg) {
       jg.AreaX1 = 1.5;
       jg.AreaY1 = -2;
       jg.AreaX2 = 1e15;
       jg.AreaY2 = 0.1;
       jg.S_Area();
     },
     "hn 1.5 -2 1E15 0.1"},
};

TEST(AttributeLines, UncachedLines) {
  ExpectOutputs(std::begin(kUncachedCases), std::end(kUncachedCases));
}

TEST(OutputBuffer, GrowsByThousandsAndRestartsWhenEmptied) {
  TJGdata jg;
  // Exactly fills the first block. t_Mem.size() is the room available, while t_MemN counts the
  // lines in use, and the two are equal only at this point.
  for (int k = 0; k < 1000; ++k) jg.SendMem(u"0 0 1 1");
  EXPECT_EQ(jg.t_Mem.size(), 1000);
  jg.SendMem(u"last");
  EXPECT_EQ(jg.t_MemN, 1001);
  EXPECT_EQ(jg.t_Mem.size(), 2000);
  EXPECT_EQ(jg.t_Mem[1000], u"last");
  EXPECT_EQ(jg.t_Mem[999], u"0 0 1 1");

  jg.StopJwwGaibu();
  EXPECT_EQ(jg.t_MemN, 0);
  EXPECT_EQ(jg.t_Mem.size(), 0);
  jg.SendMem(u"hd");
  EXPECT_EQ(jg.t_MemN, 1);
  EXPECT_EQ(jg.t_Mem.size(), 1000);
  EXPECT_EQ(jg.t_Mem[0], u"hd");
  // Places past the count read as empty text, so nothing of the thousand earlier lines shows
  // through after the restart.
  EXPECT_EQ(jg.t_Mem[1], u"");
}

TEST(OutputBuffer, ACountLoweredByHandForgetsTheLinesPastIt) {
  TempFolder folder;
  const std::u16string fn = folder.File(u"JWC_TEMP.TXT");
  TJGdata jg;
  for (std::u16string_view line : {u"hd", u"0 0 1 1", u"0 0 2 2"}) jg.SendMem(line);
  // Callers may lower the count directly. The next SendMem then writes at index 1 and must clear
  // index 2 as well, or the old third line could return.
  jg.t_MemN = 1;
  jg.SendMem(u"pt 1 1");
  EXPECT_EQ(jg.t_Mem[1], u"pt 1 1");
  EXPECT_EQ(jg.t_Mem[2], u"");
  EXPECT_TRUE(jg.SaveTempFile(fn));
  EXPECT_EQ(ReadBytes(fn), "hd\r\npt 1 1\r\n");
}

// ---- Saving ---------------------------------------------------------------------------------

const char kBom[] = "\xEF\xBB\xBF";

struct SaveCase {
  const char* name;
  bool utf8;
  std::u16string_view lines;  // buffered lines, joined by "\n"; empty for an empty buffer
  std::string want;
};

const SaveCase kSaveCases[] = {
    {"EmptyBufferAnsi", false, u"", "hq\r\n"},
    {"EmptyBufferUtf8", true, u"", std::string(kBom) + "hq\r\n"},
    // A line that ends with a quote mark stays one line, and so does the one after it.
    {"JapaneseUtf8", true, u"hd\nch 0 0 1 0 \"破線\"\n0 0 1 1",
     std::string(kBom) + "hd\r\nch 0 0 1 0 \"\xE7\xA0\xB4\xE7\xB7\x9A\"\r\n0 0 1 1\r\n"},
    {"JapaneseAnsi", false, u"hd\nch 0 0 1 0 \"破線\"\n0 0 1 1",
     "hd\r\nch 0 0 1 0 \"\x94\x6A\x90\xFC\"\r\n0 0 1 1\r\n"},
};

TEST(SaveTempFile, WritesEveryLineWithCrLfInTheInputsEncoding) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string fn = folder.File(u"JWC_TEMP.TXT");
    WriteBytes(fn, std::string(200, 'x'));  // longer than the answer: no old tail may remain
    TJGdata jg;
    jg.MojiCode = c.utf8;
    std::vector<std::u16string_view> lines;
    // An empty case must send no line at all, because even an empty line would be buffered and the
    // "hq" answer would not be tested.
    if (!c.lines.empty()) SplitLines(c.lines, lines);
    for (std::u16string_view line : lines) jg.SendMem(line);

    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(ReadBytes(fn), c.want);
    EXPECT_EQ(jg.t_MemN, static_cast<int>(lines.size()));  // saving keeps the buffer
  }
}

// Runs everywhere, unlike the test below, which needs a file-size limit.
TEST(SaveTempFile, MissingFolderCreatesNothing) {
  TempFolder folder;
  TJGdata jg;
  jg.SendMem(u"hd");
  const TSaveResult saved = jg.SaveTempFile(folder.File(u"missing/JWC_TEMP.TXT"));
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.reason.empty());
  EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

TEST(SaveTempFile, FailedSaveDeletesTheExchangeFileAndLeavesNoTemporary) {
  if (!FileSizeLimit::Available()) GTEST_SKIP() << "no file-size limit to make a write fail";
  TempFolder folder;
  const std::u16string fn = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(fn, "ci 0 0 5\r\n");  // the host's selection, which must not come back
  TJGdata jg;
  jg.SendMem(u"hd");
  // 500 lines of 11 bytes with CR LF, plus 4 for "hd", make 5504 bytes, far beyond the limit of 64
  // set below.
  for (int k = 0; k < 500; ++k) jg.SendMem(u"0 0 10 10");

  TSaveResult saved;
  {
    // The limit ends with this block, so the checks that follow run without it.
    FileSizeLimit limit(64);
    saved = jg.SaveTempFile(fn);
  }
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.reason.empty());  // the run shows it to the user
  EXPECT_FALSE(FileExistsSafe(fn));
  EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

// ---- The answer handed on to its file as it is made ------------------------------------------

// Lines of every kind the writer's text holds: Japanese, a lone surrogate that UTF-8 writes as
// U+FFFD, plain numbers; about 3 MB in UTF-8, so that the answer goes in several pieces in UTF-8,
// in many in the ANSI code page, and half of it is already written when it is emptied.
std::u16string StreamedLine(int k) {
  // Two of four remainders fall to the default, so half the lines are plain numbers; k = 2 gives
  // "2 0 3 10".
  switch (k % 4) {
    case 0:
      return u"ch 0 0 1 0 \"破線" + IntToText(k) + std::u16string(40, u'字');
    case 1:
      return u"ch 0 0 1 0 \"" + std::u16string(1, char16_t{0xD800}) + IntToText(k);
    default:
      return IntToText(k) + u" 0 " + IntToText(k + 1) + u" 10";
  }
}
constexpr int kStreamedLines = 60000;

struct StreamCase {
  const char* name;
  bool utf8;
  bool inPlace;        // the folder takes no new file
  bool emptiedMidway;  // the lines emptied when half were made, as Escape empties them
};
constexpr StreamCase kStreamCases[] = {
    {"Utf8", true, false, false},
    {"Ansi", false, false, false},
    {"Utf8EmptiedMidway", true, false, true},
    {"AnsiEmptiedMidway", false, false, true},
    {"Utf8InPlace", true, true, false},
    {"AnsiInPlaceEmptiedMidway", false, true, true},
};

// The lines of a case sent into `jg`; the most the buffer held at once, in bytes.
std::size_t SendStreamedLines(TJGdata& jg, const StreamCase& c) {
  std::size_t mostHeld = 0;
  jg.SendMem(u"hd");
  for (int k = 0; k < kStreamedLines; ++k) {
    if (c.emptiedMidway && k == kStreamedLines / 2) jg.StopJwwGaibu();
    jg.SendMem(StreamedLine(k));
    // Measured after each SendMem, so a piece handed on by that call no longer counts.
    mostHeld = std::max(mostHeld, jg.t_Mem.BytesWithCrLf(jg.t_MemN).size());
  }
  return mostHeld;
}

TEST(StreamedAnswer, FileGetsTheBytesOfTheWholeBufferWhileAPieceIsHeld) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string whole = folder.File(u"whole.txt"), fn = folder.File(u"JWC_TEMP.TXT");
    const std::string old(5'000'000, 'x');  // longer than the answer: no old tail may remain
    WriteBytes(whole, old);
    WriteBytes(fn, old);
    {
      // No file is attached here, so this store holds the full text and saves it at once, giving
      // the reference for the streamed answer.
      TJGdata jg;
      jg.MojiCode = c.utf8;
      SendStreamedLines(jg, c);
      ASSERT_TRUE(jg.SaveTempFile(whole));
    }
    FailingFileCalls calls;
    calls.RefuseNewFiles = c.inPlace;
    TJGdata jg;
    jg.MojiCode = c.utf8;
    std::size_t mostHeld = 0;
    {
      InstalledFileCalls installed(calls);
      // Attached before the first line, so that pieces can leave the buffer while lines are still
      // coming; SaveTempFile with the same name then completes the file.
      jg.AttachTempFile(fn);
      mostHeld = SendStreamedLines(jg, c);
      EXPECT_TRUE(jg.SaveTempFile(fn));
    }
    const std::string answer = ReadBytes(whole);
    EXPECT_GT(answer.size(), std::size_t{1} << 20);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print megabytes of text on a mismatch.
    EXPECT_TRUE(ReadBytes(fn) == answer) << "the streamed answer differs from the whole one";
    EXPECT_EQ(calls.Count(FileCall::OpenToRewrite) > 0, c.inPlace);
    // A piece and a line: 1 MiB of text in UTF-8, 64 KiB in the ANSI code page.
    EXPECT_LT(mostHeld, (c.utf8 ? std::size_t{1} << 20 : std::size_t{1} << 16) + 200);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<fs::path>{"JWC_TEMP.TXT", "whole.txt"}));
  }
}

// An answer begun and never finished, as a run that ends before its save: whatever went to the
// file already is taken back. So is one that a count set below the lines handed on has broken,
// which fails as a save would, and one saved into another file, which would miss them.
TEST(StreamedAnswer, UnfinishedOrBrokenLeavesNoAnswer) {
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "through a temporary file");
    TempFolder folder;
    const std::u16string fn = folder.File(u"JWC_TEMP.TXT");
    const std::string selection = "ci 0 0 5\r\n";
    WriteBytes(fn, selection);
    FailingFileCalls calls;
    calls.RefuseNewFiles = inPlace;
    calls.RefuseRemovals = inPlace;
    // Declared before the stores, so it is destroyed after them and their clean-up still goes
    // through these calls.
    InstalledFileCalls installed(calls);
    {
      TJGdata jg;
      jg.AttachTempFile(fn);
      // Only emptiedMidway is read from the case; the encoding stays at the store's default
      // because MojiCode is not set here.
      SendStreamedLines(jg, kStreamCases[0]);
      // Proves that pieces really were written before the store goes away at the end of this
      // block, otherwise an untouched selection would show nothing.
      EXPECT_GT(calls.Count(FileCall::WriteAt), 1);
    }
    EXPECT_EQ(ReadBytes(fn), selection);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<fs::path>{"JWC_TEMP.TXT"}));

    TJGdata jg;
    jg.AttachTempFile(fn);
    SendStreamedLines(jg, kStreamCases[0]);
    // Most of the earlier lines have left the buffer by now, so a count of 1 cannot be honoured
    // and the save has to fail.
    jg.t_MemN = 1;
    jg.SendMem(u"0 0 1 1");
    EXPECT_FALSE(jg.SaveTempFile(fn));
    // Where the folder lets it go, the selection goes, as after any failed save.
    if (inPlace) {
      EXPECT_EQ(ReadBytes(fn), selection);
    } else {
      EXPECT_TRUE(FolderNames(folder.Path()).empty());
    }
    // Checked while the store still exists: the failed save itself must close its files, not leave
    // that to the destructor.
    EXPECT_EQ(calls.OpenHandles(), 0u);

    // Through a temporary file the failed save above deleted the selection, so it is put back for
    // the last part.
    WriteBytes(fn, selection);
    TJGdata elsewhere;
    elsewhere.AttachTempFile(fn);
    SendStreamedLines(elsewhere, kStreamCases[0]);
    EXPECT_FALSE(elsewhere.SaveTempFile(folder.File(u"other.txt")));
    // Also read before the store is destroyed, so refusing the other name must already have
    // restored the attached file, and "other.txt" must not appear.
    EXPECT_EQ(ReadBytes(fn), selection);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<fs::path>{"JWC_TEMP.TXT"}));
  }
}

}  // namespace
