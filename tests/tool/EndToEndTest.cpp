/*
 * Runs the tool from start to close on real files in a temporary folder. Each test builds a
 * HostFolder with an exchange file and a settings file, calls FormShow with a path in that folder,
 * answers with Button1Click or Button2Click, and ends with FormClose. The files' bytes are then
 * compared whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MyFunc.h"
#include "support/Snippet.h"
#include "tool/Unit1.h"

namespace {

// Two lines of a curve from (0, 0) over (12, 0) to (12, 6), a circle and a text.
const std::u16string kExchange =
    u"hp1 0 0\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\n0 0 12 0\r\n12 0 12 6\r\nlc3\r\nci 50 50 5\r\n"
    u"ch 0 20 1 0 \"破線\r\n";

// Row 3 holds the pitches 3 and 2 and the other rows 9 and 9, so dashes drawn from a wrong row
// would show. The resize adds six empty lines after the two pitches of each row, which makes ten
// lines a row.
std::vector<std::u16string> SettingsLines() {
  std::vector<std::u16string> lines = {u"100", u"200", u"3", u"0"};
  for (int r = 1; r <= 20; ++r) {
    lines.emplace_back(r == 3 ? u"0" : u"1");
    lines.emplace_back(r == 3 ? u"3" : u"9");
    lines.emplace_back(r == 3 ? u"2" : u"9");
    lines.resize(lines.size() + 6);
    lines.emplace_back(u"row " + IntToText(r));
  }
  lines.emplace_back(u"1");
  return lines;
}

std::string Utf8File(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\r\n";
  return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
}

struct HostFolder {
  // Must stay the first member, as both paths below are initialised from it.
  TempFolder folder;
  std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
  std::u16string settings = folder.File(u"q208.dat");
  HostFolder() {
    WriteTextAs(exchange, kExchange);
    WriteBytes(settings, Utf8File(SettingsLines()));
  }
};

// Along the 18 of length the solids run 0 to 4.5, 6.5 to 9.5, 11.5 to 14.5 and 16.5 to 18. The
// third passes the corner at 12 and so becomes two lines.
TEST(Run, OkWritesTheDashedCurveAndTheSettings) {
  HostFolder host;
  TDashRun run;
  run.FormShow(host.folder.File(u"q208"));
  EXPECT_EQ(run.ChosenRow, 3);
  EXPECT_TRUE(run.BothEnds);
  EXPECT_EQ(run.LabelB1, u"長さ：18.000 実寸mm");
  ASSERT_TRUE(run.Button1Click());
  run.FormClose(70, 80);
  EXPECT_EQ(run.JG, nullptr);

  // Length 18 with the pattern 3, 2 and both ends drawn: the pattern starts 1.5 further on.
  EXPECT_EQ(ReadBytes(host.exchange),
            Utf8File({u"hd", u"lg0", u"ly0", u"lc3", u"lt1", u"ci 50 50 5", u"cn1", u"cc0",
                      u"cn\"$<ＭＳ ゴシック>", u"ch 0 20 1 0 \"破線", u"lc2", u"pn2", u"0 0 4.5 0",
                      u"6.5 0 9.5 0", u"11.5 0 12 0", u"12 0 12 2.5", u"12 4.5 12 6"}));
  std::vector<std::u16string> settings = SettingsLines();
  // The position given to FormClose replaces the first two lines; the rest must come back
  // unchanged.
  settings[0] = u"70";
  settings[1] = u"80";
  EXPECT_EQ(ReadBytes(host.settings), Utf8File(settings));
}

TEST(Run, CancelLeavesBothFilesAsTheyWere) {
  HostFolder host;
  const std::string exchangeBefore = ReadBytes(host.exchange);
  const std::string settingsBefore = ReadBytes(host.settings);
  TDashRun run;
  run.FormShow(host.folder.File(u"q208"));
  // Both edits would change the saved settings if Cancel let them through.
  run.Rows[3].PitchText[1] = u"4";
  run.ChosenRow = 5;
  run.Button2Click();
  run.FormClose(70, 80);
  EXPECT_EQ(run.JG, nullptr);
  EXPECT_EQ(ReadBytes(host.exchange), exchangeBefore);
  EXPECT_EQ(ReadBytes(host.settings), settingsBefore);
}

TEST(Run, RefusedOkThenWindowClosedWritesNothing) {
  HostFolder host;
  const std::string exchangeBefore = ReadBytes(host.exchange);
  const std::string settingsBefore = ReadBytes(host.settings);
  TDashRun run;
  run.FormShow(host.folder.File(u"q208"));
  // A zero blank makes the pattern 3, 0, which OK must refuse; closing afterwards must not save
  // even the window position.
  run.Rows[3].PitchText[2] = u"0";
  EXPECT_FALSE(run.Button1Click());
  run.FormClose(70, 80);
  EXPECT_EQ(ReadBytes(host.exchange), exchangeBefore);
  EXPECT_EQ(ReadBytes(host.settings), settingsBefore);
}

}  // namespace
