#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tests/tool/RunSnippet.h"

namespace {

// A run started from a folder that holds the exchange file, as the host leaves it.
struct StartedRun {
  TempFolder folder;
  TDashRun run;
  std::vector<std::u16string> messages;
  std::vector<std::u16string> shown;

  explicit StartedRun(std::u16string_view exchange) {
    if (!exchange.empty()) WriteTextAs(folder.File(u"JWC_TEMP.TXT"), exchange);
    run.Sinks.ShowMessage = [this](const std::u16string& m) { messages.push_back(m); };
    run.Sinks.ShowStatus = [this](const std::u16string& s) { shown.push_back(s); };
    run.FormShow(folder.File(u"q208"));
  }

  void Choose(int cntIdx, std::initializer_list<std::u16string_view> pitches) {
    TPitchRow& row = run.Rows[static_cast<std::size_t>(run.ChosenRow)];
    row.CntIdx = cntIdx;
    int k = 1;
    for (std::u16string_view p : pitches) row.PitchText[static_cast<std::size_t>(k++)] = p;
  }
};

const std::u16string_view kLength10 = u"hp1 0 0\n0 0 10 0\n";
const std::u16string kNoLength =
    u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
const std::u16string kNoCount = u"指定した線種のピッチの数を選択して下さい。";
const std::u16string kZeroBlank = u"空白部のピッチは0指定しないで下さい。";
const std::u16string kTooLarge = u"指定した線種のピッチが大きすぎます。";
const std::u16string kTooSmall = u"指定した線種のピッチが小さすぎます。";

TEST(FormShow, WithoutFilesShowsDefaultsAndNoLength) {
  StartedRun s(u"");
  EXPECT_EQ(s.run.ExeDir, s.folder.Dir());
  EXPECT_EQ(s.run.DatFile, s.folder.File(u"q208.dat"));
  EXPECT_EQ(s.run.Fmx, 50);
  EXPECT_EQ(s.run.Fmy, 50);
  EXPECT_EQ(s.run.ChosenRow, 1);
  EXPECT_FALSE(s.run.AttrOfFirstElement);
  EXPECT_FALSE(s.run.BothEnds);
  EXPECT_EQ(s.run.pn, 0);
  EXPECT_EQ(s.run.LabelB1, u"長さ：0.000 実寸mm");
  EXPECT_EQ(s.run.LabelM, u"");
  s.Choose(0, {u"1", u"1"});
  EXPECT_FALSE(s.run.Button1Click());
  EXPECT_EQ(s.messages, std::vector<std::u16string>{kNoLength});
  EXPECT_FALSE(s.run.OKflag);
}

TEST(FormShow, LengthLineInPaperUnits) {
  StartedRun s(u"bz\nhp1 0 0\n0 0 1234.5678 0\n");
  EXPECT_EQ(s.run.LabelB1, u"長さ：1,234.568 図寸mm");
}

TEST(FormShow, PaintsTheStatusLineAsItGoes) {
  StartedRun s(kLength10);
  EXPECT_EQ(s.shown, (std::vector<std::u16string>{u"", u"端点を検索中です", u"",
                                                  u"連続線を検索中です", u""}));
  EXPECT_DOUBLE_EQ(s.run.LenA, 10);
}

TEST(FormShow, SettingsNameFollowsTheExecutable) {
  struct NameCase {
    std::u16string_view exe, dir, dat;
  };
  const NameCase cases[] = {
      {u"/opt/q/q208", u"/opt/q/", u"/opt/q/q208.dat"},
      {u"/opt/q/q208.exe", u"/opt/q/", u"/opt/q/q208.dat"},
      {u"/opt/a.b/q208", u"/opt/a.b/", u"/opt/a.b/q208.dat"},
      {u"/opt/q/.q208", u"/opt/q/", u"/opt/q/.q208.dat"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.exe.begin(), c.exe.end()));
    TDashRun run;
    run.FormShow(std::u16string(c.exe));
    EXPECT_EQ(run.ExeDir, c.dir);
    EXPECT_EQ(run.DatFile, c.dat);
  }
}

struct OkCase {
  const char* name;
  int cntIdx;
  std::initializer_list<std::u16string_view> pitches;
  std::u16string message;  // empty when accepted
  TLinePitch accepted;
};

const OkCase kOkCases[] = {
    {"EmptyRowHasAZeroBlank", 0, {}, kZeroBlank, {}},
    {"NoCountChosen", -1, {u"1", u"1"}, kNoCount, {}},
    {"CountOutsideTheList", 4, {u"1", u"1"}, kNoCount, {}},
    {"SolidsMayBeZero", 1, {u"0", u"2", u"0", u"3"}, u"", Pattern({0, 2, 0, 3})},
    {"NegativeCountsPositive", 0, {u"5", u"-1"}, u"", Pattern({5, 1})},
    {"MalformedBlankIsZero", 0, {u"5", u"abc"}, kZeroBlank, {}},
    {"TrailingSpaceMakesTheSolidZero", 0, {u"1.5 ", u"1"}, u"", Pattern({0, 1})},
    {"LaterBlankZero", 1, {u"1", u"1", u"1", u"0"}, kZeroBlank, {}},
    {"PeriodEqualToTheLength", 0, {u"5", u"5"}, u"", Pattern({5, 5})},
    {"PeriodLongerThanTheLength", 0, {u"5", u"5.0000001"}, kTooLarge, {}},
    {"UnusedPositionsAreNotRead", 0, {u"3", u"2", u"abc", u"0", u"-9"}, u"", Pattern({3, 2})},
    {"TenMillionPeriods", 0, {u"0", u"0.000001"}, kTooSmall, {}},
    {"UnderAMillionPeriods", 0, {u"0", u"0.0000125"}, u"", Pattern({0, 0.0000125})},
};

TEST(Button1Click, ChecksTheChosenRowInOrder) {
  for (const OkCase& c : kOkCases) {
    SCOPED_TRACE(c.name);
    StartedRun s(kLength10);
    s.run.Rows[1].PitchText[3] = u"junk";  // beyond the count: never read
    s.Choose(c.cntIdx, c.pitches);
    const bool accepted = s.run.Button1Click();
    EXPECT_EQ(accepted, c.message.empty());
    EXPECT_EQ(s.run.OKflag, accepted);
    if (c.message.empty()) {
      EXPECT_TRUE(s.messages.empty());
      EXPECT_EQ(s.run.pt.n, c.accepted.n);
      for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(s.run.pt.p[k], c.accepted.p[k]) << k;
      EXPECT_DOUBLE_EQ(s.run.pt.ptn, c.accepted.ptn);
    } else {
      EXPECT_EQ(s.messages, std::vector<std::u16string>{c.message});
    }
  }
}

TEST(Button1Click, RefusedOkKeepsTheRowAndAttributeChoiceButNotBothEnds) {
  StartedRun s(kLength10);
  s.run.ChosenRow = 7;
  s.run.AttrOfFirstElement = true;
  s.run.BothEnds = true;
  s.Choose(0, {u"5", u"0"});
  EXPECT_FALSE(s.run.Button1Click());
  EXPECT_EQ(s.run.selN, 7);
  EXPECT_EQ(s.run.selA, 1);
  EXPECT_EQ(s.run.hosei, 0);
  EXPECT_FALSE(s.run.OKflag);

  s.Choose(0, {u"5", u"1"});
  EXPECT_TRUE(s.run.Button1Click());
  EXPECT_EQ(s.run.hosei, 1);
  EXPECT_EQ(s.messages.size(), 1u);
}

TEST(Button1Click, OneMessagePerPress) {
  StartedRun s(kLength10);
  s.Choose(-1, {});
  s.run.Button1Click();
  s.Choose(0, {u"1", u"0"});
  s.run.Button1Click();
  EXPECT_EQ(s.messages, (std::vector<std::u16string>{kNoCount, kZeroBlank}));
}

TEST(Button2Click, CancelsAnAcceptedOk) {
  StartedRun s(kLength10);
  s.Choose(0, {u"1", u"1"});
  ASSERT_TRUE(s.run.Button1Click());
  s.run.Button2Click();
  EXPECT_FALSE(s.run.OKflag);
}

}  // namespace
