#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "support/SettingsText.h"
#include "tests/tool/RunSnippet.h"

namespace {

struct SettingsFile {
  TempFolder folder;
  TDashRun run;
  // FormShow, which would work out this path, is not called here, so it is set by hand.
  SettingsFile() { run.DatFile = folder.File(u"q208.dat"); }
  void Read(std::u16string_view text, SnippetEncoding encoding = SnippetEncoding::Utf8Bom) {
    WriteTextAs(run.DatFile, text, encoding);
    run.OpenDatFile();
  }
};

void ExpectDefaultRow(const TPitchRow& row) {
  EXPECT_EQ(row.CntIdx, 0);
  for (int k = 1; k <= kPitchesPerRow; ++k) EXPECT_EQ(row.PitchText[k], u"");
  EXPECT_EQ(row.Comment, u"");
}

// The file's lines up to and including `last`, every one empty except those given.
std::u16string FileWith(int last, std::initializer_list<std::pair<int, std::u16string_view>> set) {
  SettingsText file(last);
  for (const auto& [number, text] : set) file[number] = text;
  return file.Text();
}

TEST(OpenDatFile, NoFileGivesTheDefaults) {
  SettingsFile f;
  // The fields start with other values, so a read that merely leaves them alone fails.
  f.run.Fmx = f.run.Fmy = f.run.selN = f.run.selA = f.run.hosei = 9;
  f.run.Rows[4].CntIdx = 3;
  f.run.Rows[4].Comment = u"old";
  f.run.OpenDatFile();
  EXPECT_EQ(f.run.Fmx, 50);
  EXPECT_EQ(f.run.Fmy, 50);
  EXPECT_EQ(f.run.selN, 1);
  EXPECT_EQ(f.run.selA, 0);
  EXPECT_EQ(f.run.hosei, 0);
  for (int r = 1; r <= kPatternRows; ++r) ExpectDefaultRow(f.run.Rows[r]);
}

struct ReadCase {
  const char* name;
  std::u16string text;
  std::function<void(const TDashRun&)> check;
};

const ReadCase kReadCases[] = {
    {"OneLinePlacesOnlyTheLeftEdge", u"120",
     [](const TDashRun& r) {
       EXPECT_EQ(r.Fmx, 120);
       // A line the file lacks gives the default 50, while one that is there but empty gives 0, as
       // the next case shows.
       EXPECT_EQ(r.Fmy, 50);
       EXPECT_EQ(r.selN, 1);
       ExpectDefaultRow(r.Rows[1]);
     }},
    {"EmptyLineIsZeroNotTheDefault", u"\r\n7\r\n",
     [](const TDashRun& r) {
       EXPECT_EQ(r.Fmx, 0);
       EXPECT_EQ(r.Fmy, 7);
     }},
    {"RowZeroIsRowOne", FileWith(3, {{3, u"0"}}), [](const TDashRun& r) { EXPECT_EQ(r.selN, 1); }},
    {"RowTwentyOneIsRowOne", FileWith(3, {{3, u"21"}}),
     [](const TDashRun& r) { EXPECT_EQ(r.selN, 1); }},
    {"RowTextIsRowOne", FileWith(3, {{3, u"abc"}}),
     [](const TDashRun& r) { EXPECT_EQ(r.selN, 1); }},
    {"RowTwentyKept", FileWith(3, {{3, u"20"}}), [](const TDashRun& r) { EXPECT_EQ(r.selN, 20); }},
    {"AnyAttributeAndBothEndsValueTaken", FileWith(205, {{4, u"-3"}, {205, u"2"}}),
     [](const TDashRun& r) {
       // Neither value is brought back to 0 or 1.
       EXPECT_EQ(r.selA, -3);
       EXPECT_EQ(r.hosei, 2);
     }},
    {"CountsOutsideTheListAreTwo", FileWith(15, {{5, u"7"}, {15, u"-1"}}),
     [](const TDashRun& r) {
       // The list has indexes 0 to 3; 7 and -1 fall back to 0, which is two pitches.
       EXPECT_EQ(r.Rows[1].CntIdx, 0);
       EXPECT_EQ(r.Rows[2].CntIdx, 0);
     }},
    {"LastRowsCountAndComment", FileWith(204, {{195, u"3"}, {203, u"9"}, {204, u"end"}}),
     [](const TDashRun& r) {
       EXPECT_EQ(r.Rows[20].CntIdx, 3);
       EXPECT_EQ(r.Rows[20].PitchText[8], u"9");
       EXPECT_EQ(r.Rows[20].Comment, u"end");
     }},
    {"PitchLosesItsSpaces", FileWith(6, {{6, u" 1 . 5 "}}),
     [](const TDashRun& r) { EXPECT_EQ(r.Rows[1].PitchText[1], u"1.5"); }},
    {"CommentLosesItsQuotes", FileWith(14, {{14, u"\"a\" 'b'"}}),
     [](const TDashRun& r) { EXPECT_EQ(r.Rows[1].Comment, u"a b"); }},
    {"LinesAfter205Ignored", FileWith(206, {{205, u"1"}, {206, u"5"}}),
     [](const TDashRun& r) { EXPECT_EQ(r.hosei, 1); }},
    {"LoneCrAndLfEndLines", u"120\r130\n5",
     [](const TDashRun& r) {
       EXPECT_EQ(r.Fmx, 120);
       EXPECT_EQ(r.Fmy, 130);
       EXPECT_EQ(r.selN, 5);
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
    EXPECT_EQ(f.run.Fmx, 77);
    EXPECT_EQ(f.run.Rows[1].Comment, u"破線のメモ");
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
    WriteBytes(f.run.DatFile, Utf16ToUtf8(FileWith(13, {{1, u"77"}})) + c.bytes + "\r\n");
    f.run.OpenDatFile();
    EXPECT_EQ(f.run.Fmx, 77);
    EXPECT_EQ(f.run.Rows[1].Comment, c.comment);
  }
}

TEST(OpenDatFile, TextEndsAtTheFirstNul) {
  SettingsFile f;
  WriteBytes(f.run.DatFile, std::string("120\r\n130\0\r\n7\r\n", 13));
  f.run.OpenDatFile();
  EXPECT_EQ(f.run.Fmy, 130);
  EXPECT_EQ(f.run.selN, 1);
}

TEST(SaveDatFile, WritesTheFixedLinesAsUtf8WithMark) {
  SettingsFile f;
  f.run.Fmx = -20;
  f.run.Fmy = 30;
  f.run.selN = 3;
  f.run.selA = 1;
  f.run.hosei = 1;
  f.run.Rows[1].CntIdx = 1;
  f.run.Rows[1].PitchText[1] = u"2 5";
  // The ideographic space and the tab go, as plain spaces do, but the full-width digit stays.
  f.run.Rows[1].PitchText[2] = u"１　\t0";
  f.run.Rows[1].Comment = u"\"q\" 破線";
  f.run.Rows[20].Comment = u"two\r\nlines\there";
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
  EXPECT_EQ(ReadBytes(f.run.DatFile), want.Utf8Bytes());
}

TEST(SaveDatFile, ReadsBackWhatItWrote) {
  SettingsFile f;
  f.run.Fmx = 1234;
  f.run.Fmy = -5;
  f.run.selN = 17;
  f.run.selA = 1;
  f.run.hosei = 1;
  for (int r = 1; r <= 20; ++r) {
    TPitchRow& row = f.run.Rows[r];
    row.CntIdx = r % 4;
    // Each pitch is a different number, from 11.5 to 208.5, so two swapped lines would be noticed.
    for (int k = 1; k <= 8; ++k) row.PitchText[k] = IntToText(r * 10 + k) + u".5";
    row.Comment = u"行" + IntToText(r) + u" 'x'";
  }
  f.run.SaveDatFile();
  SettingsFile g;
  // A fresh run reads the first one's file, so no field can be right merely by being left over.
  g.run.DatFile = f.run.DatFile;
  g.run.OpenDatFile();
  EXPECT_EQ(g.run.Fmx, 1234);
  EXPECT_EQ(g.run.Fmy, -5);
  EXPECT_EQ(g.run.selN, 17);
  EXPECT_EQ(g.run.selA, 1);
  EXPECT_EQ(g.run.hosei, 1);
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g.run.Rows[r].CntIdx, r % 4);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(g.run.Rows[r].PitchText[k], f.run.Rows[r].PitchText[k]);
    // The comment is the one text that does not come back the same: 'x' was saved with its quotes
    // and read without them.
    EXPECT_EQ(g.run.Rows[r].Comment, u"行" + IntToText(r) + u" x");
  }
}

}  // namespace
