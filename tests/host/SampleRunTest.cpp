// What a newcomer meets first: ./run's help, and a run of the real tool through the real
// stand-in that is left as it was sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/Platform.h"
#include "support/Snippet.h"
#include "support/TestSystem.h"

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

#endif

}  // namespace
