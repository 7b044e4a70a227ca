// Every box the tool can show reaches standard error as one line of its text, before the box
// blocks: a parent that reads it through a pipe knows at once why the run waits. A standard
// error that takes no line never keeps the box from showing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tests/save/HostFolder.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/RunAccess.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

// A box's lines, as the user reads them.
using BoxText = std::vector<std::u16string>;

std::u16string Joined(const BoxText& parts, std::u16string_view between) {
  std::u16string text;
  for (const std::u16string& part : parts) {
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

std::u16string Reason(TErrorName name) { return ErrorReason(SystemError(name)); }

// A whole run in the host's folder, with its boxes recorded as the window would show them, and
// what standard error held as each box came up.
struct BoxRun {
  std::u16string dir, exePath, exchange, settings;
  TDashRun run;
  FailingFileCalls calls;
  std::vector<std::u16string> boxes;
  std::vector<std::string> writtenByThen;

  BoxRun(const TempFolder& root, std::u16string_view folderName,
         const RedirectedStandardError& error) {
    const std::filesystem::path folder = root.Path() / PathOf(std::u16string(folderName));
    std::filesystem::create_directory(folder);
    dir = PathText(folder) + u"/";
    exePath = dir + u"q208";
    exchange = dir + u"JWC_TEMP.TXT";
    settings = dir + u"q208.dat";
    WriteTextAs(exchange, kShortCurve);
    WriteBytes(settings, kPlacingSettings);
    TDashRunTestAccess::Sinks(run).ShowMessage = [this, &error](const std::u16string& text) {
      boxes.push_back(text);
      writtenByThen.push_back(error.Written());
    };
  }
  // The start-up, OK on what `choose` makes of the dialog, and the close when OK was taken.
  void Run(const std::function<void(TDialogValues&)>& choose) {
    const InstalledFileCalls installed(calls);
    run.FormShow(exePath);
    TDialogValues shown = Row1As3And2(run);
    if (choose) choose(shown);
    if (run.Button1Click(shown)) run.FormClose(shown, 10, 20);
  }
};

void Pitches(TDialogValues& shown, std::u16string_view solid, std::u16string_view blank) {
  shown.Rows[1].PitchText = {u"", std::u16string(solid), std::u16string(blank)};
}

struct BoxCase {
  const char* name;
  // Readies the folder and the run's file calls before the start-up; none when empty.
  std::function<void(BoxRun&)> ready;
  // What the user then does in the dialog, before OK; nothing when empty.
  std::function<void(TDialogValues&)> choose;
  // The boxes the run shows, each by its lines, for the tool's folder `dir`.
  std::function<std::vector<BoxText>(const std::u16string& dir)> boxes;
  // The tool's folder, inside a temporary one, and how its name reads in the line.
  std::u16string_view folderName = u"tool";
  std::u16string_view folderInLine = u"tool";
};

const std::vector<BoxCase>& BoxCases() {
  static const std::vector<BoxCase> cases = {
      {"NotMeasured",
       [](BoxRun& r) { WriteTextAs(r.exchange, u""); },
       {},
       [](const std::u16string&) {
         return std::vector<BoxText>{
             {u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。"}};
       }},
      {"NoCount",
       {},
       [](TDialogValues& shown) { shown.Rows[1].CntIdx = 7; },
       [](const std::u16string&) {
         return std::vector<BoxText>{{u"指定した線種のピッチの数を選択して下さい。"}};
       }},
      {"ZeroBlank",
       {},
       [](TDialogValues& shown) { Pitches(shown, u"3", u"0"); },
       [](const std::u16string&) {
         return std::vector<BoxText>{{u"空白部のピッチは0指定しないで下さい。"}};
       }},
      {"PitchTooLarge",
       {},
       [](TDialogValues& shown) { Pitches(shown, u"30", u"20"); },
       [](const std::u16string&) {
         return std::vector<BoxText>{{u"指定した線種のピッチが大きすぎます。"}};
       }},
      {"PitchTooSmall",
       {},
       [](TDialogValues& shown) { Pitches(shown, u"1e-6", u"1e-6"); },
       [](const std::u16string&) {
         return std::vector<BoxText>{{u"指定した線種のピッチが小さすぎます。"}};
       }},
      // The answer is replaced into place before the settings are.
      {"AnswerNotWritten",
       [](BoxRun& r) {
         r.calls.Inject({FileCall::Replace, 1, SystemError(TErrorName::Io)});
       },
       {},
       [](const std::u16string& dir) {
         return std::vector<BoxText>{
             {u"結果を書き込めませんでした。", dir + u"JWC_TEMP.TXT", Reason(TErrorName::Io)}};
       }},
      {"SettingsNotSaved",
       [](BoxRun& r) {
         r.calls.Inject({FileCall::Replace, 2, SystemError(TErrorName::AccessDenied)});
       },
       {},
       [](const std::u16string& dir) {
         return std::vector<BoxText>{{u"設定を保存できませんでした。", dir + u"q208.dat",
                                      Reason(TErrorName::AccessDenied)}};
       }},
      // The settings are the first file the start-up reads.
      {"SettingsUnreadAtStartUp",
       [](BoxRun& r) {
         r.calls.Inject({FileCall::Read, 1, SystemError(TErrorName::Io)});
       },
       {},
       [](const std::u16string& dir) {
         return std::vector<BoxText>{
             {u"設定を保存できませんでした。", dir + u"q208.dat", Reason(TErrorName::Io)}};
       }},
      {"BothSavesFailTwoLines",
       [](BoxRun& r) {
         r.calls.Inject({FileCall::Replace, 1, SystemError(TErrorName::NoSpace), true});
       },
       {},
       [](const std::u16string& dir) {
         return std::vector<BoxText>{
             {u"結果を書き込めませんでした。", dir + u"JWC_TEMP.TXT", Reason(TErrorName::NoSpace)},
             {u"設定を保存できませんでした。", dir + u"q208.dat", Reason(TErrorName::NoSpace)}};
       }},
      // A line end in the folder's name stays inside the one line.
      // A POSIX name may hold line ends; they must not end the line early.
      {"LineEndsInTheFolderName",
       [](BoxRun& r) {
         r.calls.Inject({FileCall::Replace, 2, SystemError(TErrorName::AccessDenied)});
       },
       {},
       [](const std::u16string& dir) {
         return std::vector<BoxText>{{u"設定を保存できませんでした。", dir + u"q208.dat",
                                      Reason(TErrorName::AccessDenied)}};
       },
       u"線\n種\r\n図",
       u"線 / 種 / 図"},
  };
  return cases;
}

TEST(BoxOnStandardError, EachBoxIsOneLineOfItsTextWrittenBeforeItShows) {
  for (const BoxCase& c : BoxCases()) {
    SCOPED_TRACE(c.name);
    // Windows, where '\\' separates too, allows no line end in a name.
    if (c.folderName != c.folderInLine && IsPathSeparator(u'\\')) continue;
    TempFolder root;
    const RedirectedStandardError error(StandardErrorTo::File);
    ASSERT_TRUE(error.Active());
    BoxRun r(root, c.folderName, error);
    if (c.ready) c.ready(r);
    r.Run(c.choose);
    const std::string written = error.Written();

    const std::u16string dirInLine =
        PathText(root.Path() / PathOf(std::u16string(c.folderInLine))) + u"/";
    std::vector<std::u16string> wantShown;
    std::vector<std::string> wantByThen;
    std::string wantWritten;
    for (const BoxText& box : c.boxes(r.dir)) wantShown.push_back(Joined(box, u"\n"));
    for (const BoxText& box : c.boxes(dirInLine)) {
      wantWritten += Utf16ToUtf8(Joined(box, u" / ")) + "\n";
      wantByThen.push_back(wantWritten);
    }
    EXPECT_EQ(r.boxes, wantShown);
    EXPECT_EQ(written, wantWritten);
    // Each box's line is there, whole, by the time the box blocks.
    EXPECT_EQ(r.writtenByThen, wantByThen);
  }
}

// Without a window there is no box, and nothing for a parent to be told.
TEST(BoxOnStandardError, RunWithoutAWindowWritesNothing) {
  TempFolder folder;
  WriteTextAs(folder.File(u"JWC_TEMP.TXT"), u"");
  const RedirectedStandardError error(StandardErrorTo::File);
  ASSERT_TRUE(error.Active());
  TDashRun run;
  run.FormShow(folder.File(u"q208"));
  EXPECT_FALSE(run.Button1Click(run.DialogValues()));
  EXPECT_EQ(error.Written(), "");
}

// A standard error that takes no line, or whose reader has gone (a signal for that would end the
// program between the box and the save), leaves the box and the run as they would be.
TEST(BoxOnStandardError, BoxShowsWhenTheLineCannotBeWritten) {
  for (const StandardErrorTo to : {StandardErrorTo::Unwritable, StandardErrorTo::ClosedPipe}) {
    SCOPED_TRACE(static_cast<int>(to));
    TempFolder root;
    const RedirectedStandardError error(to);
    ASSERT_TRUE(error.Active());
    BoxRun r(root, u"tool", error);
    r.calls.Inject({FileCall::Replace, 2, SystemError(TErrorName::AccessDenied)});
    r.Run({});
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(MessageLines(r.boxes[0]).front(), kSettingsNotSaved);
    EXPECT_EQ(r.run.ExitCode(), 0);  // the answer was written all the same
  }
}

}  // namespace
