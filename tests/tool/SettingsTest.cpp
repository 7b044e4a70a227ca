// The settings file q208.dat as the run reads and saves it (OpenDatFile, SaveDatFile): defaults,
// lines by number, encodings and the round trip.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/RunAccess.h"
#include "tests/support/SettingsText.h"
#include "tests/tool/RunSnippet.h"

namespace {

// Sets the settings path directly and does not go through FormShow, so a test exercises only the
// reading and saving. The folder starts empty: until Read or SaveDatFile is called there is no
// settings file.
struct SettingsFile {
  TempFolder folder;
  TDashRun run;
  SettingsFile() { TDashRunTestAccess::DatFile(run) = folder.File(u"q208.dat"); }
  // Writes the text and loads it at once. The default encoding is the one the run itself saves.
  void Read(std::u16string_view text, SnippetEncoding encoding = SnippetEncoding::Utf8Bom) {
    WriteTextAs(TDashRunTestAccess::DatFile(run), text, encoding);
    run.OpenDatFile();
  }
};

// Count index 0 means two pitches, so a default row has a count but no pitch texts.
void ExpectDefaultRow(const TPitchRow& row) {
  EXPECT_EQ(row.CntIdx, 0);
  for (int k = 1; k <= kPitchesPerRow; ++k) EXPECT_EQ(row.PitchText[k], u"");
  EXPECT_EQ(row.Comment, u"");
}

// The file's lines up to and including `last`, every one empty except those given.
std::u16string FileWith(int last, std::initializer_list<std::pair<int, std::u16string_view>> set) {
  // `last` fixes the length of the file, so a number in `set` has to be no larger than it. Cutting
  // the file short is how a test checks what happens to lines that are absent.
  SettingsText file(last);
  for (const auto& [number, text] : set) file[number] = text;
  return file.Text();
}

TEST(OpenDatFile, NoFileGivesTheDefaults) {
  SettingsFile f;
  // The value 9 differs from every default expected below, so the test fails if OpenDatFile merely
  // leaves the fields alone when there is no file. Row 4 is dirtied for the same reason.
  TDashRunTestAccess::Fmx(f.run) = TDashRunTestAccess::Fmy(f.run) =
      TDashRunTestAccess::selN(f.run) = TDashRunTestAccess::selA(f.run) =
          TDashRunTestAccess::hosei(f.run) = 9;
  TDashRunTestAccess::Rows(f.run)[4].CntIdx = 3;
  TDashRunTestAccess::Rows(f.run)[4].Comment = u"old";
  f.run.OpenDatFile();
  EXPECT_EQ(TDashRunTestAccess::Fmx(f.run), 50);
  EXPECT_EQ(TDashRunTestAccess::Fmy(f.run), 50);
  EXPECT_EQ(TDashRunTestAccess::selN(f.run), 1);
  EXPECT_EQ(TDashRunTestAccess::selA(f.run), 0);
  EXPECT_EQ(TDashRunTestAccess::hosei(f.run), 0);
  for (int r = 1; r <= kPatternRows; ++r) ExpectDefaultRow(TDashRunTestAccess::Rows(f.run)[r]);
}

struct ReadCase {
  const char* name;
  std::u16string text;
  std::function<void(const TDashRun&)> check;
};

const ReadCase kReadCases[] = {
    {"OneLinePlacesOnlyTheLeftEdge", u"120",
     [](const TDashRun& r) {
       EXPECT_EQ(TDashRunTestAccess::Fmx(r), 120);
       EXPECT_EQ(TDashRunTestAccess::Fmy(r), 50);
       EXPECT_EQ(TDashRunTestAccess::selN(r), 1);
       ExpectDefaultRow(TDashRunTestAccess::Rows(r)[1]);
     }},
    {"EmptyLineIsZeroNotTheDefault", u"\r\n7\r\n",
     [](const TDashRun& r) {
       EXPECT_EQ(TDashRunTestAccess::Fmx(r), 0);
       EXPECT_EQ(TDashRunTestAccess::Fmy(r), 7);
     }},
    {"RowZeroIsRowOne", FileWith(3, {{3, u"0"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::selN(r), 1); }},
    {"RowTwentyOneIsRowOne", FileWith(3, {{3, u"21"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::selN(r), 1); }},
    {"RowTextIsRowOne", FileWith(3, {{3, u"abc"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::selN(r), 1); }},
    {"RowTwentyKept", FileWith(3, {{3, u"20"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::selN(r), 20); }},
    {"AnyAttributeAndBothEndsValueTaken", FileWith(205, {{4, u"-3"}, {205, u"2"}}),
     [](const TDashRun& r) {
       // These two numbers are taken without a range check, unlike the chosen row, which falls
       // back to 1 outside 1..20, and the counts, which fall back to index 0.
       EXPECT_EQ(TDashRunTestAccess::selA(r), -3);
       EXPECT_EQ(TDashRunTestAccess::hosei(r), 2);
     }},
    {"CountsOutsideTheListAreTwo", FileWith(15, {{5, u"7"}, {15, u"-1"}}),
     [](const TDashRun& r) {
       EXPECT_EQ(TDashRunTestAccess::Rows(r)[1].CntIdx, 0);
       EXPECT_EQ(TDashRunTestAccess::Rows(r)[2].CntIdx, 0);
     }},
    {"LastRowsCountAndComment", FileWith(204, {{195, u"3"}, {203, u"9"}, {204, u"end"}}),
     [](const TDashRun& r) {
       EXPECT_EQ(TDashRunTestAccess::Rows(r)[20].CntIdx, 3);
       EXPECT_EQ(TDashRunTestAccess::Rows(r)[20].PitchText[8], u"9");
       EXPECT_EQ(TDashRunTestAccess::Rows(r)[20].Comment, u"end");
     }},
    {"PitchLosesItsSpaces", FileWith(6, {{6, u" 1 . 5 "}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::Rows(r)[1].PitchText[1], u"1.5"); }},
    {"CommentLosesItsQuotes", FileWith(14, {{14, u"\"a\" 'b'"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::Rows(r)[1].Comment, u"a b"); }},
    {"LinesAfter205Ignored", FileWith(206, {{205, u"1"}, {206, u"5"}}),
     [](const TDashRun& r) { EXPECT_EQ(TDashRunTestAccess::hosei(r), 1); }},
    {"LoneCrAndLfEndLines", u"120\r130\n5",
     [](const TDashRun& r) {
       EXPECT_EQ(TDashRunTestAccess::Fmx(r), 120);
       EXPECT_EQ(TDashRunTestAccess::Fmy(r), 130);
       EXPECT_EQ(TDashRunTestAccess::selN(r), 5);
     }},
};

TEST(OpenDatFile, ReadsEachLineByItsNumber) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    SettingsFile f;
    f.Read(c.text);
    c.check(f.run);
  }
}

TEST(OpenDatFile, EncodingsFromTheByteOrderMark) {
  const std::u16string text = FileWith(14, {{1, u"77"}, {14, u"破線のメモ"}});
  for (SnippetEncoding encoding : {SnippetEncoding::Utf8Bom, SnippetEncoding::Utf16LE,
                                   SnippetEncoding::Utf16BE, SnippetEncoding::Ansi}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    SettingsFile f;
    f.Read(text, encoding);
    EXPECT_EQ(TDashRunTestAccess::Fmx(f.run), 77);
    EXPECT_EQ(TDashRunTestAccess::Rows(f.run)[1].Comment, u"破線のメモ");
  }
}

// People edit the file by hand, and editors save UTF-8 without a mark: read as cp932 such a
// file would be saved back as mojibake for good.
TEST(OpenDatFile, UnmarkedFileIsUtf8WhenAllOfItIsValidUtf8) {
  struct Case {
    const char* name;
    std::string bytes;  // line 14, the comment of row 1
    std::u16string comment;
  };
  // In the Cp932 case the first byte, 94, cannot begin a UTF-8 sequence, so the file is read by
  // the code page. With the stray byte the same rule turns the seven bytes into four characters:
  // E7 A0, B4, E7 B7 and 9A 81.
  const Case cases[] = {
      {"Utf8", "\xE7\xA0\xB4\xE7\xB7\x9A", u"破線"},
      {"Cp932", "\x94\x6A\x90\xFC", u"破線"},
      {"Ascii", "dash", u"dash"},
      // One byte that is not UTF-8 and the whole file is the ANSI code page's.
      {"Utf8WithOneStrayByte", "\xE7\xA0\xB4\xE7\xB7\x9A\x81", u"遐ｴ邱噤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFile f;
    WriteBytes(TDashRunTestAccess::DatFile(f.run),
               Utf16ToUtf8(FileWith(13, {{1, u"77"}})) + c.bytes + "\r\n");
    f.run.OpenDatFile();
    EXPECT_EQ(TDashRunTestAccess::Fmx(f.run), 77);
    EXPECT_EQ(TDashRunTestAccess::Rows(f.run)[1].Comment, c.comment);
  }
}

TEST(OpenDatFile, TextEndsAtTheFirstNul) {
  SettingsFile f;
  // The length is passed explicitly because a string built from the literal alone would already
  // stop at the NUL and never put it into the file.
  WriteBytes(TDashRunTestAccess::DatFile(f.run), std::string("120\r\n130\0\r\n7\r\n", 13));
  f.run.OpenDatFile();
  EXPECT_EQ(TDashRunTestAccess::Fmy(f.run), 130);
  EXPECT_EQ(TDashRunTestAccess::selN(f.run), 1);
}

// Starts from the default lines and sets only what the run was given, so the comparison of bytes
// also covers the untouched lines, the mark and the line ends.
TEST(SaveDatFile, WritesTheFixedLinesAsUtf8WithMark) {
  SettingsFile f;
  TDashRunTestAccess::Fmx(f.run) = -20;
  TDashRunTestAccess::Fmy(f.run) = 30;
  TDashRunTestAccess::selN(f.run) = 3;
  TDashRunTestAccess::selA(f.run) = 1;
  TDashRunTestAccess::hosei(f.run) = 1;
  TDashRunTestAccess::Rows(f.run)[1].CntIdx = 1;
  // Pitch texts lose ordinary spaces, ideographic spaces and tabs on saving, but a full-width
  // digit is not converted: "2 5" is saved as 25 and the next text as １0.
  TDashRunTestAccess::Rows(f.run)[1].PitchText[1] = u"2 5";
  TDashRunTestAccess::Rows(f.run)[1].PitchText[2] = u"１　\t0";
  // Quotes in a comment are saved as they are; it is the reading that drops them.
  TDashRunTestAccess::Rows(f.run)[1].Comment = u"\"q\" 破線";
  TDashRunTestAccess::Rows(f.run)[20].Comment = u"two\r\nlines\there";
  f.run.SaveDatFile();
  SettingsText want = SettingsText::Defaults();
  want[SettingsText::kLeft] = u"-20";
  want[SettingsText::kTop] = u"30";
  want[SettingsText::kRow] = u"3";
  want[SettingsText::kAttributes] = u"1";
  want[SettingsText::CountLine(1)] = u"1";
  want[SettingsText::PitchLine(1, 1)] = u"25";
  want[SettingsText::PitchLine(1, 2)] = u"１0";
  want[SettingsText::CommentLine(1)] = u"\"q\" 破線";
  // A line break in a comment would shift every later line.
  want[SettingsText::CommentLine(20)] = u"twolineshere";
  want[SettingsText::kBothEnds] = u"1";
  EXPECT_EQ(ReadBytes(TDashRunTestAccess::DatFile(f.run)), want.Utf8Bytes());
}

TEST(SaveDatFile, ReadsBackWhatItWrote) {
  SettingsFile f;
  TDashRunTestAccess::Fmx(f.run) = 1234;
  TDashRunTestAccess::Fmy(f.run) = -5;
  TDashRunTestAccess::selN(f.run) = 17;
  TDashRunTestAccess::selA(f.run) = 1;
  TDashRunTestAccess::hosei(f.run) = 1;
  for (int r = 1; r <= 20; ++r) {
    TPitchRow& row = TDashRunTestAccess::Rows(f.run)[r];
    // Goes through all four valid count indexes, 0 to 3, so none is replaced on reading.
    row.CntIdx = r % 4;
    // Gives every pitch a text of its own, from 11.5 for row 1 to 208.5 for row 20, so a value
    // that lands in a wrong row or position is noticed.
    for (int k = 1; k <= 8; ++k) row.PitchText[k] = IntToText(r * 10 + k) + u".5";
    row.Comment = u"行" + IntToText(r) + u" 'x'";
  }
  f.run.SaveDatFile();
  SettingsFile g;
  // The second run reads the first one's file, so `f` and its folder have to outlive this read. A
  // separate run ensures the values come from the file and not from memory.
  TDashRunTestAccess::DatFile(g.run) = TDashRunTestAccess::DatFile(f.run);
  g.run.OpenDatFile();
  EXPECT_EQ(TDashRunTestAccess::Fmx(g.run), 1234);
  EXPECT_EQ(TDashRunTestAccess::Fmy(g.run), -5);
  EXPECT_EQ(TDashRunTestAccess::selN(g.run), 17);
  EXPECT_EQ(TDashRunTestAccess::selA(g.run), 1);
  EXPECT_EQ(TDashRunTestAccess::hosei(g.run), 1);
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(TDashRunTestAccess::Rows(g.run)[r].CntIdx, r % 4);
    for (int k = 1; k <= 8; ++k)
      EXPECT_EQ(TDashRunTestAccess::Rows(g.run)[r].PitchText[k],
                TDashRunTestAccess::Rows(f.run)[r].PitchText[k]);
    // The one difference after a round trip: the quotes around x went into the file but are
    // removed on reading.
    EXPECT_EQ(TDashRunTestAccess::Rows(g.run)[r].Comment, u"行" + IntToText(r) + u" x");
  }
}

}  // namespace
