// Runs on a machine without a display, through the built programs with DISPLAY taken out of
// their environment: the stand-in refuses a run nobody could work, runs one with a key on an X
// server of its own, and the tool ends with a message instead of aborting.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "support/FolderNames.h"
#include "support/Snippet.h"
#include "support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string BytesOf(const fs::path& p) { return ReadBytes(Utf8ToUtf16(p.string())); }

const fs::path kSampleDrawing = Q208_SAMPLE_DIR "/drawing.txt";
const fs::path kSampleSettings = Q208_SAMPLE_DIR "/q208.dat";

TEST(NoDisplay, HostRefusesARunNobodyCouldWorkAndTouchesNothing) {
  TempFolder folder;
  const fs::path tool = folder.Path() / "bin" / "q208";
  const fs::path out = folder.Path() / "out";
  std::error_code ec;
  fs::create_directories(tool.parent_path(), ec);
  fs::create_directories(out, ec);
  // Were it run, it would answer.
  WriteBytes(Utf8ToUtf16(tool.string()),
             "#!/bin/sh\nprintf 'hq\\r\\n' > \"$(dirname \"$0\")/JWC_TEMP.TXT\"\n");
  fs::permissions(tool, fs::perms::owner_all, fs::perm_options::add, ec);
  WriteBytes(Utf8ToUtf16((out / "JWC_TEMP.TXT").string()), "from an earlier run\r\n");

  const ShellRun run = RunShell("env -u DISPLAY '" Q208_HOST_EXE "' --tool " + Quoted(tool) +
                                " --drawing " + Quoted(kSampleDrawing) + " --out " + Quoted(out));
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("There is no DISPLAY"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--keys Return"), std::string::npos) << run.output;
  EXPECT_EQ(BytesOf(out / "JWC_TEMP.TXT"), "from an earlier run\r\n");
  EXPECT_FALSE(fs::exists(out / "q208", ec));
  EXPECT_FALSE(fs::exists(out / "result.txt", ec));
}

#ifdef Q208_TOOL_EXE

TEST(NoDisplay, HostRunsTheToolOnAnXServerOfItsOwnAndStopsIt) {
  if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  TempFolder folder;
  const fs::path out = folder.Path() / "run";
  const ShellRun run =
      RunShell("env -u DISPLAY '" Q208_HOST_EXE "' --tool '" Q208_TOOL_EXE "' --drawing " +
               Quoted(kSampleDrawing) + " --dat " + Quoted(kSampleSettings) + " --out " +
               Quoted(out) + " --keys Return --timeout 60");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Pressed Return"), std::string::npos) << run.output;
  const std::string answer = BytesOf(out / "JWC_TEMP.TXT");
  const std::size_t bom = answer.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  EXPECT_EQ(answer.compare(bom, 4, "hd\r\n"), 0) << "the OK's answer replaces the curve";
  EXPECT_NE(answer, BytesOf(kSampleDrawing));

  // The server is gone once the stand-in is: Xvfb takes its lock file with it.
  const std::string said = "display of its own, :";
  const std::size_t at = run.output.find(said);
  ASSERT_NE(at, std::string::npos) << run.output;
  std::string number;
  for (std::size_t i = at + said.size();
       i < run.output.size() && std::isdigit(static_cast<unsigned char>(run.output[i])); ++i) {
    number += run.output[i];
  }
  ASSERT_FALSE(number.empty()) << run.output;
  std::error_code ec;
  EXPECT_FALSE(fs::exists("/tmp/.X" + number + "-lock", ec));
}

// No display named, and one named that no server answers: either way the tool must end with
// its message, not abort inside the window system.
TEST(NoDisplay, ToolEndsWithAMessageAndTouchesNothing) {
  for (const char* environment : {"-u DISPLAY", "DISPLAY=:4093"}) {
    SCOPED_TRACE(environment);
    TempFolder folder;
    const fs::path tool = folder.Path() / "q208";
    std::error_code ec;
    ASSERT_TRUE(fs::copy_file(Q208_TOOL_EXE, tool, ec)) << ec.message();
    const std::string drawing = BytesOf(kSampleDrawing);
    const std::string settings = BytesOf(kSampleSettings);
    WriteBytes(Utf8ToUtf16((folder.Path() / "JWC_TEMP.TXT").string()), drawing);
    WriteBytes(Utf8ToUtf16((folder.Path() / "q208.dat").string()), settings);

    const ShellRun run =
        RunShell("cd " + Quoted(folder.Path()) + " && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                 environment + " ./q208");
    EXPECT_EQ(run.status, 1) << "neither an abort nor a cancel: " << run.output;
    EXPECT_NE(run.output.find("needs a display"), std::string::npos) << run.output;
    EXPECT_EQ(BytesOf(folder.Path() / "JWC_TEMP.TXT"), drawing);
    EXPECT_EQ(BytesOf(folder.Path() / "q208.dat"), settings);
    EXPECT_EQ(FolderNames(folder.Path()),
              (std::vector<fs::path>{"JWC_TEMP.TXT", "q208", "q208.dat"}))
        << "nothing beside the tool, its exchange file and its settings";
  }
}

#endif

}  // namespace
