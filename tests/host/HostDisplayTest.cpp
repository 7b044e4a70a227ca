// Runs on a machine without a display, through the built programs with DISPLAY taken out of
// their environment: the stand-in runs the tool with a key on an X server of its own, and the
// tool ends with a message instead of aborting.
#include <gtest/gtest.h>

#ifdef Q208_TOOL_EXE

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "host/Host.h"
#include "tests/support/FolderNames.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

namespace fs = std::filesystem;

// Appended rather than built with operator+: GCC 12 at -O3 sees a copy that may overlap in
// "'" + std::string&& and, warnings being errors, stops the build.
std::string Quoted(const fs::path& p) {
  std::string quoted = "'";
  quoted += p.string();
  quoted += '\'';
  return quoted;
}

const fs::path kSampleDrawing = Q208_SAMPLE_DIR "/drawing.txt";
const fs::path kSampleSettings = Q208_SAMPLE_DIR "/q208.dat";

TEST(NoDisplay, HostRunsTheToolOnAnXServerOfItsOwnAndStopsIt) {
  if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null").status != 0) {
    GTEST_SKIP() << "no Xvfb or xdotool";
  }
  TempFolder folder;
  const fs::path out = folder.Path() / "run";
  const ShellRun run =
      RunShell("env -u DISPLAY " + Quoted(Q208_HOST_EXE) + " --tool " + Quoted(Q208_TOOL_EXE) +
               " --drawing " + Quoted(kSampleDrawing) + " --dat " + Quoted(kSampleSettings) +
               " --out " + Quoted(out) + " --keys Return --timeout 60");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Pressed Return"), std::string::npos) << run.output;
  const std::string answer = ReadBytes(out / "JWC_TEMP.TXT");
  const std::size_t bom = answer.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  EXPECT_EQ(answer.compare(bom, 4, "hd\r\n"), 0) << "the OK's answer replaces the curve";
  EXPECT_NE(answer, ReadBytes(kSampleDrawing));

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
    const std::string drawing = ReadBytes(kSampleDrawing);
    const std::string settings = ReadBytes(kSampleSettings);
    WriteFileBytes(folder.Path() / "JWC_TEMP.TXT", drawing);
    WriteFileBytes(folder.Path() / "q208.dat", settings);

    const ShellRun run =
        RunShell("cd " + Quoted(folder.Path()) + " && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                 environment + " ./q208");
    EXPECT_EQ(run.status, 1) << "neither an abort nor a cancel: " << run.output;
    EXPECT_NE(run.output.find("needs a display"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(folder.Path() / "JWC_TEMP.TXT"), drawing);
    EXPECT_EQ(ReadBytes(folder.Path() / "q208.dat"), settings);
    EXPECT_EQ(FolderNames(folder.Path()),
              (std::vector<fs::path>{"JWC_TEMP.TXT", "q208", "q208.dat"}))
        << "nothing beside the tool, its exchange file and its settings";
  }
}

}  // namespace

#endif
