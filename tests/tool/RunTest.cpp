// The run as the dialog drives it (TDashRun, tool/Unit1.h): the start-up's texts, OK and its
// check, Cancel and the close.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/RunAccess.h"
#include "tests/support/SettingsText.h"
#include "tests/tool/RunSnippet.h"

namespace {

// A run started from a folder that holds the exchange file, and the settings if given, as the
// host leaves them.
struct StartedRun {
  // The folder comes first because the two paths below are built from it, and members are
  // constructed in declaration order. It is also destroyed last, after the run that works on its
  // files.
  TempFolder folder;
  std::u16string exchangeFile = folder.File(u"JWC_TEMP.TXT");
  std::u16string settingsFile = folder.File(u"q208.dat");
  TDashRun run;
  TDialogValues values;  // what the window shows
  std::vector<std::u16string> messages;
  std::vector<std::u16string> shown;

  // An empty `exchange` or `settings` means the file is not created at all, which is how the tests
  // get a start without files. The order matters: the files must exist and the sinks must be set
  // before FormShow, which reads the one and reports through the other.
  explicit StartedRun(std::u16string_view exchange, std::string_view settings = {}) {
    if (!exchange.empty()) WriteTextAs(exchangeFile, exchange);
    if (!settings.empty()) WriteBytes(settingsFile, settings);
    // Both sinks capture `this`, so a StartedRun must stay where it was built; a copy would keep
    // reporting into the first object.
    TDashRunTestAccess::Sinks(run).ShowMessage = [this](const std::u16string& m) {
      messages.push_back(m);
    };
    TDashRunTestAccess::Sinks(run).ShowStatus = [this](const std::u16string& s) {
      shown.push_back(s);
    };
    // FormShow takes the path of the executable, not of a folder; the run derives its folder and
    // the name q208.dat from it.
    run.FormShow(folder.File(u"q208"));
    // Read only now, because FormShow fills in the values from the settings file or the defaults.
    values = run.DialogValues();
  }

  // Fills the row that is chosen at the time of the call, so a test that wants another row sets
  // ChosenRow first. `cntIdx` is the position in the list of counts: 0 stands for two pitches, 1
  // for four, -1 for no choice. Pitch positions start at 1, and positions beyond those given keep
  // their earlier text.
  void Choose(int cntIdx, std::initializer_list<std::u16string_view> pitches) {
    TPitchRow& row = values.Rows[static_cast<std::size_t>(values.ChosenRow)];
    row.CntIdx = cntIdx;
    int k = 1;
    for (std::u16string_view p : pitches) row.PitchText[static_cast<std::size_t>(k++)] = p;
  }
  bool Ok() { return run.Button1Click(values); }
};

// One line of length 10 that starts at the indicated point; the limits in kOkCases are worked out
// from this length.
const std::u16string_view kLength10 = u"hp1 0 0\n0 0 10 0\n";
// The refusals are compared as whole texts, so a change of wording in the tool has to be repeated
// here.
const std::u16string kNoLength =
    u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
const std::u16string kNoCount = u"指定した線種のピッチの数を選択して下さい。";
const std::u16string kZeroBlank = u"空白部のピッチは0指定しないで下さい。";
const std::u16string kTooLarge = u"指定した線種のピッチが大きすぎます。";
const std::u16string kTooSmall = u"指定した線種のピッチが小さすぎます。";

// With no exchange file there is nothing to measure, yet the dialog still opens with its defaults.
// The pitches 1, 1 chosen below would pass every check on a length of 10, so the missing length is
// the only ground for refusing them.
TEST(FormShow, WithoutFilesShowsDefaultsAndNoLength) {
  StartedRun s(u"");
  EXPECT_EQ(TDashRunTestAccess::ExeDir(s.run), s.folder.Dir());
  EXPECT_EQ(TDashRunTestAccess::DatFile(s.run), s.folder.File(u"q208.dat"));
  EXPECT_EQ(TDashRunTestAccess::Fmx(s.run), 50);
  EXPECT_EQ(TDashRunTestAccess::Fmy(s.run), 50);
  EXPECT_EQ(s.values.ChosenRow, 1);
  EXPECT_FALSE(s.values.AttrOfFirstElement);
  EXPECT_FALSE(s.values.BothEnds);
  EXPECT_EQ(TDashRunTestAccess::pn(s.run), 0);
  EXPECT_EQ(TDashRunTestAccess::LabelB1(s.run), u"長さ：0.000 実寸mm");
  EXPECT_EQ(TDashRunTestAccess::LabelM(s.run), u"");
  s.Choose(0, {u"1", u"1"});
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(s.messages, std::vector<std::u16string>{kNoLength});
  EXPECT_FALSE(TDashRunTestAccess::OKflag(s.run));
}

// The `bz` line switches the label from 実寸 to 図寸. The length 1234.5678 is shown rounded to three
// decimals with a comma between the thousands: 1,234.568.
TEST(FormShow, LengthLineInPaperUnits) {
  StartedRun s(u"bz\nhp1 0 0\n0 0 1234.5678 0\n");
  EXPECT_EQ(TDashRunTestAccess::LabelB1(s.run), u"長さ：1,234.568 図寸mm");
}

// The measurement's own texts among them: the end points listed, then the chain walked.
TEST(FormShow, PaintsTheStatusLineAsItGoes) {
  StartedRun s(kLength10);
  // Each search text is followed by an empty one, so the status line does not keep the text of a
  // finished step.
  EXPECT_EQ(s.shown, (std::vector<std::u16string>{u"", u"端点を検索中です", u"",
                                                  u"連続線を検索中です", u""}));
  EXPECT_DOUBLE_EQ(TDashRunTestAccess::LenA(s.run), 10);
}

// Only a dot inside the last path component, and not at its start, begins an extension to be
// replaced. In /opt/a.b/q208 the dot belongs to the folder, and in .q208 it belongs to the name,
// so both get .dat appended.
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
    // Narrowing each char16_t to char is enough here because the paths are plain ASCII.
    SCOPED_TRACE(std::string(c.exe.begin(), c.exe.end()));
    TDashRun run;
    run.FormShow(std::u16string(c.exe));
    EXPECT_EQ(TDashRunTestAccess::ExeDir(run), c.dir);
    EXPECT_EQ(TDashRunTestAccess::DatFile(run), c.dat);
  }
}

struct OkCase {
  const char* name;
  int cntIdx;
  // An initializer_list only refers to its elements. They live as long as the table because the
  // cases are aggregate-initialised at namespace scope; a case built as a temporary would leave
  // the list dangling.
  std::initializer_list<std::u16string_view> pitches;
  std::u16string message;  // empty when accepted
  TLinePitch accepted;
};

// Odd positions are solids and even ones blanks; a blank of zero is refused, a solid of zero is
// not. On the length 10, a period of 5 + 5 = 10 still fits and 5 + 5.0000001 does not. At the
// small end, 10 / 0.000001 is ten million periods and refused, while 10 / 0.0000125 is 800,000 and
// accepted.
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
    // A fresh run for each case, so that the flag, the messages and the stored pattern can only
    // come from this one press.
    StartedRun s(kLength10);
    s.values.Rows[1].PitchText[3] = u"junk";  // beyond the count: never read
    // Comes after the junk text, so a case with four pitches overwrites position 3 while a case
    // with two leaves the junk in place.
    s.Choose(c.cntIdx, c.pitches);
    // The check alone gives the same answer and changes nothing, shows nothing.
    const TOkCheck check =
        CheckOk(s.values, TDashRunTestAccess::pn(s.run), TDashRunTestAccess::LenA(s.run));
    EXPECT_EQ(check.refusal, c.message);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_FALSE(TDashRunTestAccess::OKflag(s.run));
    if (check.Accepted()) {
      EXPECT_TRUE(PatternUsable(check.pattern));
      EXPECT_EQ(check.pattern.n, c.accepted.n);
      EXPECT_DOUBLE_EQ(check.pattern.ptn, c.accepted.ptn);
    }
    const bool accepted = s.Ok();
    EXPECT_EQ(accepted, c.message.empty());
    EXPECT_EQ(TDashRunTestAccess::OKflag(s.run), accepted);
    if (c.message.empty()) {
      EXPECT_TRUE(s.messages.empty());
      EXPECT_EQ(TDashRunTestAccess::pt(s.run).n, c.accepted.n);
      // Runs over all eight positions, not just the count, so text in an unused position must
      // leave no trace in the stored pattern.
      for (int k = 1; k <= 8; ++k)
        EXPECT_DOUBLE_EQ(TDashRunTestAccess::pt(s.run).p[k], c.accepted.p[k]) << k;
      EXPECT_DOUBLE_EQ(TDashRunTestAccess::pt(s.run).ptn, c.accepted.ptn);
    } else {
      EXPECT_EQ(s.messages, std::vector<std::u16string>{c.message});
    }
  }
}

// A zero in either the second or the third argument is enough for this refusal, as the calls with
// (0, 10) and (2, 0) show. `choiceRead` tells the caller whether the row in the result was filled
// in.
TEST(CheckOk, CurveNotMeasuredComesFirstAndReadsNoChoice) {
  TDialogValues shown;
  shown.ChosenRow = 7;
  const TOkCheck check = CheckOk(shown, 0, 10);
  EXPECT_EQ(check.refusal, kNoLength);
  EXPECT_FALSE(check.choiceRead);
  EXPECT_EQ(CheckOk(shown, 2, 0).refusal, kNoLength);
  // Past that check the row is read, even where a later one refuses it.
  const TOkCheck later = CheckOk(shown, 2, 10);
  // Row 7 was never filled, and an empty blank counts as zero.
  EXPECT_EQ(later.refusal, kZeroBlank);
  EXPECT_TRUE(later.choiceRead);
  EXPECT_EQ(later.row, 7);
}

// The row and the attribute choice are stored even when a later check refuses the press, while
// both-ends is stored only on acceptance.
TEST(Button1Click, RefusedOkKeepsTheRowAndAttributeChoiceButNotBothEnds) {
  StartedRun s(kLength10);
  s.values.ChosenRow = 7;
  s.values.AttrOfFirstElement = true;
  s.values.BothEnds = true;
  s.Choose(0, {u"5", u"0"});
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(TDashRunTestAccess::selN(s.run), 7);
  EXPECT_EQ(TDashRunTestAccess::selA(s.run), 1);
  EXPECT_EQ(TDashRunTestAccess::hosei(s.run), 0);
  EXPECT_FALSE(TDashRunTestAccess::OKflag(s.run));

  // ChosenRow is still 7, so this corrects the same row; the period 5 + 1 = 6 fits the length 10.
  s.Choose(0, {u"5", u"1"});
  EXPECT_TRUE(s.Ok());
  EXPECT_EQ(TDashRunTestAccess::hosei(s.run), 1);
  // Still the one message from the refused press: an accepted OK adds none.
  EXPECT_EQ(s.messages.size(), 1u);
}

TEST(Button1Click, OneMessagePerPress) {
  StartedRun s(kLength10);
  s.Choose(-1, {});
  s.Ok();
  s.Choose(0, {u"1", u"0"});
  s.Ok();
  EXPECT_EQ(s.messages, (std::vector<std::u16string>{kNoCount, kZeroBlank}));
}

TEST(Button2Click, CancelsAnAcceptedOk) {
  StartedRun s(kLength10);
  s.Choose(0, {u"1", u"1"});
  ASSERT_TRUE(s.Ok());
  s.run.Button2Click();
  EXPECT_FALSE(TDashRunTestAccess::OKflag(s.run));
}

// The host's folder for a whole run: a curve of two lines from (0, 0) over (12, 0) to (12, 6), a
// circle and a text in the exchange file, and settings that choose row 3 (3, 2) with both ends
// drawn, every other row 9, 9.
const std::u16string kHostExchange =
    u"hp1 0 0\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\n0 0 12 0\r\n12 0 12 6\r\nlc3\r\nci 50 50 5\r\n"
    u"ch 0 20 1 0 \"破線\r\n";

// Row 3 has count 0, so two pitches. The other rows have count 1, so four pitches of which only
// two are filled; picking a wrong row would therefore be refused instead of giving a similar
// answer. Every one of the 205 lines is tied to known text, so the close can be compared byte for
// byte.
SettingsText HostSettings() {
  SettingsText s;
  s[SettingsText::kLeft] = u"100";
  s[SettingsText::kTop] = u"200";
  s[SettingsText::kRow] = u"3";
  s[SettingsText::kAttributes] = u"0";
  for (int r = 1; r <= 20; ++r) {
    s[SettingsText::CountLine(r)] = r == 3 ? u"0" : u"1";
    s[SettingsText::PitchLine(r, 1)] = r == 3 ? u"3" : u"9";
    s[SettingsText::PitchLine(r, 2)] = r == 3 ? u"2" : u"9";
    s[SettingsText::CommentLine(r)] = u"row " + IntToText(r);
  }
  s[SettingsText::kBothEnds] = u"1";
  return s;
}

TEST(Close, AcceptedOkWritesTheDashedCurveAndTheSettings) {
  StartedRun host(kHostExchange, HostSettings().Utf8Bytes());
  TDashRun& run = host.run;
  const TDialogValues shown = run.DialogValues();
  EXPECT_EQ(shown.ChosenRow, 3);
  EXPECT_TRUE(shown.BothEnds);
  EXPECT_EQ(TDashRunTestAccess::LabelB1(run), u"長さ：18.000 実寸mm");
  ASSERT_TRUE(run.Button1Click(shown));
  run.FormClose(shown, 70, 80);
  EXPECT_EQ(TDashRunTestAccess::JG(run), nullptr);
  // The walk's end points gave their memory to the answer before it was built.
  EXPECT_EQ(TDashRunTestAccess::pnt(run).capacity(), 0u);

  // Length 18 with the pattern 3, 2 and both ends drawn: the pattern starts 1.5 further on.
  EXPECT_EQ(ReadBytes(host.exchangeFile),
            EncodedText(u"hd\r\nlg0\r\nly0\r\nlc3\r\nlt1\r\nci 50 50 5\r\ncn1\r\ncc0\r\n"
                        u"cn\"$<ＭＳ ゴシック>\r\nch 0 20 1 0 \"破線\r\nlc2\r\npn2\r\n"
                        u"0 0 4.5 0\r\n6.5 0 9.5 0\r\n11.5 0 12 0\r\n12 0 12 2.5\r\n"
                        u"12 4.5 12 6\r\n"));
  // Nothing but the window's place, given to FormClose as 70 and 80, may differ from the file the
  // run started with.
  SettingsText settings = HostSettings();
  settings[SettingsText::kLeft] = u"70";
  settings[SettingsText::kTop] = u"80";
  EXPECT_EQ(ReadBytes(host.settingsFile), settings.Utf8Bytes());
}

// Cancel after the table was edited, and a refused OK before the window closes: the host finds
// its file and the user's settings as they were.
TEST(Close, WithoutAnAcceptedOkLeavesBothFilesAsTheyWere) {
  struct Way {
    const char* name;
    // Takes the shown values by reference, so an edit made here is what FormClose receives
    // afterwards.
    void (*leave)(TDashRun&, TDialogValues&);
  };
  const Way ways[] = {
      {"CancelAfterEditing",
       [](TDashRun& run, TDialogValues& shown) {
         shown.Rows[3].PitchText[1] = u"4";
         shown.ChosenRow = 5;
         run.Button2Click();
       }},
      {"RefusedOkThenClosed",
       [](TDashRun& run, TDialogValues& shown) {
         // Position 2 is the blank of the chosen row 3, so zero there is refused.
         shown.Rows[3].PitchText[2] = u"0";
         EXPECT_FALSE(run.Button1Click(shown));
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string exchangeBefore = EncodedText(kHostExchange);
    const std::string settingsBefore = HostSettings().Utf8Bytes();
    StartedRun host(kHostExchange, settingsBefore);
    TDashRun& run = host.run;
    way.leave(run, host.values);
    // The edited values and a new window place are handed over as after an accepted OK; without
    // one the close must drop them, yet still release the data read at the start.
    run.FormClose(host.values, 70, 80);
    EXPECT_EQ(TDashRunTestAccess::JG(run), nullptr);
    EXPECT_EQ(ReadBytes(host.exchangeFile), exchangeBefore);
    EXPECT_EQ(ReadBytes(host.settingsFile), settingsBefore);
  }
}

}  // namespace
