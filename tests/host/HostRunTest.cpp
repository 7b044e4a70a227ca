// One run of the stand-in with small shell scripts in the tool's place: where the tool runs,
// what the stand-in reports and that it never waits for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "host/Host.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

// Holds three entities, two joined lines and a circle, which are the 3 that an "hd" answer is
// reported to remove in FindsItsSettingsBesideIt.
constexpr std::u16string_view kDrawing =
    u"lg0\r\nly0\r\nlc2\r\nlt1\r\nhp1 0 0\r\n0 0 10 0\r\n10 0 10 10\r\nci 30 30 5\r\n";

// A tool that is a shell script; `body` runs with $d set to the folder it was started from.
struct FakeToolRun {
  // Must stay the first member: members are initialised in declaration order, and tool and out
  // take their paths from it.
  TempFolder folder;
  // Kept in a folder apart from out, so that a file the script writes beside itself shows whether
  // the original or the copy ran.
  fs::path tool = folder.Path() / "bin" / "q208";
  fs::path out = folder.Path() / "out";
  THostOptions options;
  std::string report;
  // Neither 0 nor 1, the values the tests expect, so a test that forgot to call Run fails on it.
  int status = -1;

  // Only lays out the files and options; nothing starts until Run, so a test may still change
  // options or overwrite the drawing in between.
  explicit FakeToolRun(const std::string& body) {
    std::error_code ec;
    fs::create_directories(tool.parent_path(), ec);
    // $0 is the path the script was started by, so $d follows the copy into out instead of
    // pointing at bin.
    WriteFileBytes(tool, "#!/bin/sh\nd=$(dirname \"$0\")\n" + body + "\n");
    fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add, ec);
    const std::u16string drawing = folder.File(u"drawing.txt");
    WriteTextAs(drawing, kDrawing);
    const std::u16string dat = folder.File(u"settings.dat");
    WriteTextAs(dat, u"50\r\n");
    options.tool = tool.string();
    options.drawing = Utf16ToUtf8(drawing);
    options.dat = Utf16ToUtf8(dat);
    options.out = out.string();
    // The scripts open no window, but without a display a run without keys is refused.
    options.display = ":0";
  }
  // Can be called again on the same folder: the stream is new each time, so report holds the words
  // of the last run only.
  void Run() {
    std::ostringstream text;
    status = RunHost(options, text);
    report = text.str();
  }
  // A missing file makes file_size return the largest value, which is above 0, so the check of ec
  // is what turns that into false. An empty file counts as not written.
  bool Wrote(const char* name) const {
    std::error_code ec;
    return fs::file_size(out / name, ec) > 0 && !ec;
  }
};

struct ToolCase {
  const char* name;
  const char* body;
  int status;
  const char* says;
  bool applied;  // else the result is the drawing as it was sent, byte for byte
};

// The doubled backslashes leave \r\n for the shell's printf to turn into bytes; a single one would
// put a real line break inside the script.
constexpr ToolCase kTools[] = {
    {"LeavesTheFileAlone", "exit 0", 0, "nothing changed", false},
    {"AnswersHq", "printf 'hq\\r\\n' > \"$d/JWC_TEMP.TXT\"", 0, "\"hq\": nothing to add", false},
    // The copy runs beside its settings file, under the name the tool derives from its own.
    {"FindsItsSettingsBesideIt",
     "[ -f \"$d/q208.dat\" ] && printf 'hd\\r\\nlc2\\r\\n0 0 5 0\\r\\n' > \"$d/JWC_TEMP.TXT\"", 0,
     "\"hd\": 3 entities of the selection removed, 1 added", true},
    {"TakesTheFileAway", "rm \"$d/JWC_TEMP.TXT\"", 0, "left no JWC_TEMP.TXT", false},
    {"Crashes", "echo broken >&2; kill -SEGV $$", 0, "ended by signal 11", false},
    {"FailsWithItsOwnMessages", "echo broken >&2; exit 3", 0, "tool-output.txt", false},
};

TEST(RunHost, AppliesWhatTheToolLeavesAndSaysSo) {
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.name);
    FakeToolRun run(c.body);
    run.Run();
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.report.find(c.says), std::string::npos) << run.report;
    EXPECT_TRUE(run.Wrote("result.txt"));
    EXPECT_TRUE(run.Wrote("before.svg"));
    EXPECT_TRUE(run.Wrote("after.svg"));
    // Compares two truth values, so an applied answer that left the drawing unchanged fails just
    // as an unwanted change does.
    EXPECT_EQ(ReadBytes(run.out / "result.txt") == ReadBytes(run.folder.File(u"drawing.txt")),
              !c.applied);
  }
}

TEST(RunHost, SaysADrawingHoldsNoEntitiesAndRunsTheToolAnyway) {
  // The second literal is split after \x7F because E is a hex digit and would be read as part of
  // the escape. The third has header lines but no entity.
  for (const char* bytes : {"",
                            "\x7F"
                            "ELF\x02\x01\x01\0\0\0",
                            "hk 0\r\nhp1 0 0\r\n"}) {
    FakeToolRun run("echo ran > \"$d/ran\"");
    // Replaces the drawing the constructor wrote, at the same path, so options.drawing needs no
    // change.
    WriteBytes(run.folder.File(u"drawing.txt"), bytes);
    run.Run();
    EXPECT_NE(run.report.find("drawing.txt holds no entities: is it an exchange file?"),
              std::string::npos)
        << run.report;
    EXPECT_EQ(ReadBytes(run.out / "ran"), "ran\n");
    EXPECT_EQ(ReadBytes(run.out / "result.txt"), ReadBytes(run.folder.File(u"drawing.txt")));
  }
}

TEST(RunHost, RunsTheCopyNotTheOriginal) {
  FakeToolRun run("printf 'hq\\r\\n' > \"$d/JWC_TEMP.TXT\"");
  run.Run();
  std::error_code ec;
  // The script writes beside itself, so starting the original would have left its answer in bin.
  EXPECT_FALSE(fs::exists(run.tool.parent_path() / "JWC_TEMP.TXT", ec));
  EXPECT_EQ(ReadBytes(run.out / "JWC_TEMP.TXT"), "hq\r\n");
}

TEST(RunHost, SaysWhenItReplacesAnEarlierRun) {
  FakeToolRun run("exit 0");
  run.Run();
  EXPECT_EQ(run.report.find("earlier run"), std::string::npos) << run.report;
  // The same object is run twice, so the second run finds out already filled by the first.
  run.Run();
  EXPECT_NE(
      run.report.find("The files of an earlier run in " + run.out.string() + " are replaced."),
      std::string::npos)
      << run.report;
}

TEST(RunHost, EndsAToolThatNeverExits) {
  // It says it has started, then waits for a writer to a pipe that nobody opens.
  FakeToolRun run("echo started > \"$d/started\"; mkfifo \"$d/never\"; exec cat \"$d/never\"");
  run.options.timeoutSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  run.Run();
  // Far more than the limit of 1 s, to allow for a slow machine, yet it still fails if the limit
  // is not kept.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(ReadBytes(run.out / "started"), "started\n")
      << "the tool was ended before it had started, which is not what this is about";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.report.find("did not exit within 1 s"), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("Nothing applied"), std::string::npos) << run.report;
  // The pictures are still drawn when nothing is applied.
  EXPECT_TRUE(run.Wrote("after.svg"));
}

// The fake's box is one the stand-in must close itself: nobody sits at the display. Which of
// the two a box was shows in what the tool did after it.
struct BoxCase {
  const char* name;
  const char* mode;
  const char* text;
  const char* says;
  // Wording that belongs to the other kind of box, so a report that mixes up a refusal and a
  // failed save fails.
  const char* saysNot;
};

TEST(RunHost, ClosesTheToolsBoxAndSaysWhatItSaid) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  const BoxCase cases[] = {
      {"RefusedOk", "refuse", "指定した線種のピッチが大きすぎます。",
       "The tool refused OK: 「指定した線種のピッチが大きすぎます。」. Nothing applied.\n",
       "could not save"},
      {"FailedSave", "save", "結果を書き込めませんでした。 / /x/JWC_TEMP.TXT / No space left",
       "The tool could not save: 「結果を書き込めませんでした。 / /x/JWC_TEMP.TXT / No space "
       "left」.\nNothing applied.\n",
       "refused"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeToolRun run(std::string("exec '") + FAKE_BOX_TOOL + "' " + c.mode + " '" + c.text + "'");
    // No display is named, but with a key given the run is not refused as it is in
    // RefusesARunNobodyCouldWorkAndTouchesNothing.
    run.options.display.clear();
    run.options.keys = "Return";
    run.options.timeoutSeconds = 60;
    const auto start = std::chrono::steady_clock::now();
    run.Run();
    // Half the limit of 60 s: a box that only the time limit ended would take longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "the box was left open until the time limit";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.report.find(c.says), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find(c.saysNot), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("qt: "), std::string::npos) << "the toolkit's chatter is no box's";
    const std::string drawing = ReadBytes(run.folder.File(u"drawing.txt"));
    EXPECT_EQ(ReadBytes(run.out / "JWC_TEMP.TXT"), drawing);
    EXPECT_EQ(ReadBytes(run.out / "result.txt"), drawing);
    const std::string log = ReadBytes(run.out / "tool-output.txt");
    EXPECT_NE(log.find(std::string(c.text) + "\n"), std::string::npos) << log;
    // The log keeps the toolkit's line that the report, checked above, must leave out.
    EXPECT_NE(log.find("qt: starting\n"), std::string::npos) << log;
  }
}

TEST(RunHost, RefusesAMissingToolOrDrawing) {
  FakeToolRun noTool("exit 0");
  noTool.options.tool = (noTool.folder.Path() / "nowhere").string();
  noTool.Run();
  EXPECT_EQ(noTool.status, 1);
  EXPECT_NE(noTool.report.find("No tool at"), std::string::npos);

  FakeToolRun noDrawing("exit 0");
  noDrawing.options.drawing = (noDrawing.folder.Path() / "nowhere.txt").string();
  noDrawing.Run();
  EXPECT_EQ(noDrawing.status, 1);
  EXPECT_NE(noDrawing.report.find("Cannot read the drawing"), std::string::npos);
}

TEST(RunHost, RefusesARunNobodyCouldWorkAndTouchesNothing) {
  // Were it run, it would answer.
  FakeToolRun run("printf 'hq\\r\\n' > \"$d/JWC_TEMP.TXT\"");
  run.options.display.clear();
  std::error_code ec;
  fs::create_directories(run.out, ec);
  // Planted to show that the refusal comes before the folder is cleared or written to.
  WriteFileBytes(run.out / "JWC_TEMP.TXT", "from an earlier run\r\n");
  run.Run();
  EXPECT_EQ(run.status, 1) << run.report;
  EXPECT_NE(run.report.find("There is no DISPLAY"), std::string::npos) << run.report;
  EXPECT_NE(run.report.find("--keys Return"), std::string::npos) << run.report;
  EXPECT_EQ(ReadBytes(run.out / "JWC_TEMP.TXT"), "from an earlier run\r\n");
  EXPECT_FALSE(fs::exists(run.out / "q208", ec));
  EXPECT_FALSE(fs::exists(run.out / "result.txt", ec));
}

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* error;  // part of the message when refused
};

TEST(ParseHostArgs, TakesTheSuggestedFormOnly) {
  const std::vector<std::string> base = {"--tool", "t", "--drawing", "d", "--out", "o"};
  // Works on a copy of base, so the cases don't add to each other's arguments.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const ArgsCase cases[] = {
      {"Minimal", base, true, ""},
      {"Everything", with({"--dat", "s", "--keys", "Escape", "--timeout", "30"}), true, ""},
      {"NoOut", {"--tool", "t", "--drawing", "d"}, false, "are needed"},
      {"UnknownKey", with({"--keys", "Space"}), false, "Return or Escape"},
      {"ZeroTimeout", with({"--timeout", "0"}), false, "--timeout"},
      {"TimeoutWithUnit", with({"--timeout", "5s"}), false, "--timeout"},
      {"ValueMissing", with({"--dat"}), false, "needs a value"},
      {"Stray", with({"extra"}), false, "unknown argument"},
  };
  for (const ArgsCase& c : cases) {
    SCOPED_TRACE(c.name);
    THostOptions options;
    std::string error;
    EXPECT_EQ(ParseHostArgs(c.args, options, error), c.ok);
    // An accepted case has "" here, which find meets at position 0, so this checks the message of
    // refused cases only.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  THostOptions options;
  std::string error;
  // Help also returns false; the empty error is what tells it from a refusal.
  EXPECT_FALSE(ParseHostArgs(with({"--help"}), options, error));
  EXPECT_EQ(error, "") << "help is asked for, not refused";
  ASSERT_TRUE(ParseHostArgs(with({"--keys", "Return", "--timeout", "45"}), options, error));
  EXPECT_EQ(options.keys, "Return");
  EXPECT_EQ(options.timeoutSeconds, 45);
  EXPECT_EQ(options.out, "o");
}

}  // namespace
