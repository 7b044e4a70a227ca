// What a newcomer meets first: ./run's help, and a run of the real tool through the real
// stand-in that is left as it was sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/Platform.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = fs::path(Q208_SAMPLE_DIR).parent_path().parent_path();

// Names in single quotes for the shell; built by appending, which no optimisation level takes
// for an overlapping copy.
std::string Quoted(const fs::path& p) {
  std::string quoted = "'";
  quoted += p.string();
  quoted += "'";
  return quoted;
}

TEST(RunScript, HelpSaysWhatRunTakesBeforeAnythingIsBuilt) {
  for (const char* ask : {"--help", "-h", "my.txt --keys Escape -h"}) {
    SCOPED_TRACE(ask);
    // A build folder with nothing in it: help must neither need nor make one.
    TempFolder empty;
    const ShellRun run = RunShell("cd " + Quoted(kSource) +
                                  " && Q208_BUILD_DIR=" + Quoted(empty.Path()) + " ./run " + ask);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("usage: ./run [DRAWING [SETTINGS]]", 0), 0) << run.output;
    for (const char* says : {"host/sample/drawing.txt", "host/sample/q208.dat", "600 s", "60 s",
                             "--keys", "Return or Escape", "--timeout", "--out", "sample-run/"}) {
      EXPECT_NE(run.output.find(says), std::string::npos) << says << "\n" << run.output;
    }
    EXPECT_TRUE(fs::is_empty(empty.Path())) << "help built or ran something";
  }
  // Once the stand-in is built, its own options follow.
  const ShellRun built = RunShell("cd " + Quoted(kSource) + " && Q208_BUILD_DIR=" +
                                  Quoted(fs::path(Q208_HOST_EXE).parent_path()) + " ./run -h");
  EXPECT_NE(built.output.find("usage: q208-host --tool PATH"), std::string::npos) << built.output;
}

TEST(StandIn, EachLineReachesAPipeWhenItIsTrue) {
  TempFolder folder;
  // The tool goes on only once the stand-in's lines before its start have come through the
  // pipe; held back until the stand-in ends, they would leave it waiting until its time limit.
  const fs::path tool = folder.Path() / "q208";
  WriteBytes(PathText(tool), "#!/bin/sh\nread -r go < \"$(dirname \"$0\")/../go\"\n");
  fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add);
  const ShellRun run = RunShell(
      "cd " + Quoted(folder.Path()) + " && mkfifo go && DISPLAY=:4093 " + Quoted(Q208_HOST_EXE) +
      " --tool q208 --drawing " + Quoted(fs::path(Q208_SAMPLE_DIR) / "drawing.txt") +
      " --out run --timeout 20 | while IFS= read -r line; do echo \"$line\"; case $line in "
      "'The tool is given'*) exec 3<>go; echo go >&3 ;; esac; done");
  EXPECT_NE(run.output.find("nothing changed"), std::string::npos) << run.output;
}

#ifdef Q208_TOOL_EXE

TEST(RealTool, EscapeLeavesTheDrawingAsItWasSent) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  TempFolder folder;
  const fs::path drawing = fs::path(Q208_SAMPLE_DIR) / "drawing.txt";
  const ShellRun run = RunShell("env -u DISPLAY " + Quoted(Q208_HOST_EXE) + " --tool " +
                                Quoted(Q208_TOOL_EXE) + " --drawing " + Quoted(drawing) +
                                " --dat " + Quoted(fs::path(Q208_SAMPLE_DIR) / "q208.dat") +
                                " --out " + Quoted(folder.Path()) + " --keys Escape");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Pressed Escape"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(folder.Path() / "result.txt"), ReadBytes(drawing));
}

// The closing lines say where the results are only when there are some, and there: a folder
// --out names relative to the caller's is the caller's, though the script runs elsewhere.
struct ClosingCase {
  const char* name;
  const char* args;
  int status;
  const char* says;
  const char* saysNot;
};

TEST(RunScript, ClosingLinesMatchWhatHappened) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  const ClosingCase cases[] = {
      {"OutRelative", "--keys Escape --out rel", 0, "/rel/ (the folder --out named)", "sample-run"},
      {"UsageError", "--keys Space --out rel", 2, "./run --help", "result"},
  };
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caller;
    const ShellRun run =
        RunShell("cd " + Quoted(caller.Path()) + " && env -u DISPLAY " +
                 "Q208_BUILD_DIR=" + Quoted(fs::path(Q208_HOST_EXE).parent_path()) + " " +
                 Quoted(kSource / "scripts" / "run-sample.sh") + " " + c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.saysNot), std::string::npos) << run.output;
    std::error_code ec;
    EXPECT_EQ(fs::exists(caller.Path() / "rel" / "result.txt", ec), c.status == 0);
  }
}

// Nobody sits at the display: what the tool says in a box reaches the terminal, the run ends
// well within the stand-in's own limit, and neither the drawing, the exchange file nor the
// settings change.
struct RefusalCase {
  const char* name;
  std::string drawing;
  const char* says;
};

TEST(RealTool, SaysWhyItRefusedOkAtOnce) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  const char* unmeasured = "曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
  const RefusalCase cases[] = {
      {"Empty", "", unmeasured},
      {"Binary", ReadBytes(fs::path("/bin/ls")), unmeasured},
      // Shorter than one period of the sample's pattern, as the tool's own answer is.
      {"CurveTooShort", "hk 0\r\nhp1 0 0\r\nlg0\r\nly0\r\nlc2\r\n0 0 0.5 0\r\n",
       "指定した線種のピッチが大きすぎます。"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path drawing = folder.Path() / "drawing.txt";
    const fs::path out = folder.Path() / "run";
    WriteBytes(PathText(drawing), c.drawing);
    const ShellRun run = RunShell("env -u DISPLAY " + Quoted(Q208_HOST_EXE) + " --tool " +
                                  Quoted(Q208_TOOL_EXE) + " --drawing " + Quoted(drawing) +
                                  " --dat " + Quoted(fs::path(Q208_SAMPLE_DIR) / "q208.dat") +
                                  " --out " + Quoted(out) + " --keys Return --timeout 10");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(
        run.output.find("The tool refused OK: 「" + std::string(c.says) + "」. Nothing applied."),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("did not exit"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(drawing), c.drawing);
    EXPECT_EQ(ReadBytes(out / "JWC_TEMP.TXT"), c.drawing);
    EXPECT_EQ(ReadBytes(out / "q208.dat"), ReadBytes(fs::path(Q208_SAMPLE_DIR) / "q208.dat"))
        << "the Cancel after the box saved the settings";
  }
}

// A file system of the test's own with room for the files the host puts there and not one more,
// so that the answer cannot be saved, even by root. The shared small disk cannot run programs.
struct FullFolder {
  fs::path path;
  bool mounted = false;
  explicit FullFolder(const fs::path& p) : path(p) {
    fs::create_directory(path);
    // The folder itself, the tool, its settings, the exchange file and the tool's output.
    mounted =
        RunShell("mount -t tmpfs -o size=256m,nr_inodes=5 q208-test " + Quoted(path)).status == 0;
  }
  ~FullFolder() {
    if (mounted) RunShell("umount " + Quoted(path) + " || umount -l " + Quoted(path));
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;
};

TEST(RealTool, SaysAFailedSaveAsThat) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  TempFolder folder;
  const FullFolder out(folder.Path() / "run");
  if (!out.mounted) GTEST_SKIP() << "no file system of the test's own could be mounted";
  const ShellRun run =
      RunShell("env -u DISPLAY " + Quoted(Q208_HOST_EXE) + " --tool " + Quoted(Q208_TOOL_EXE) +
               " --drawing " + Quoted(fs::path(Q208_SAMPLE_DIR) / "drawing.txt") + " --dat " +
               Quoted(fs::path(Q208_SAMPLE_DIR) / "q208.dat") + " --out " + Quoted(out.path) +
               " --keys Return --timeout 60");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("The tool could not save: 「結果を書き込めませんでした。 / "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Nothing applied."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("refused"), std::string::npos) << run.output;
}

#endif

}  // namespace
