// The real tool driven by the real stand-in on a virtual display of its own: the sample
// drawing goes in, OK or Cancel is pressed, and the drawing that comes back is checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "host/Host.h"
#include "support/Snippet.h"

namespace {

namespace fs = std::filesystem;

#ifdef Q208_TOOL_EXE

// An Xvfb server that picks a free display number itself and says which. It must not reset
// when its last client leaves, or a key press sent between two clients can find no server.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // It tries display numbers until one is free, and complains about every one taken.
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) dup2(devNull, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    char c;
    while (pid_ > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class HostEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (display_.Name().empty()) GTEST_SKIP() << "no Xvfb to run the tool's window on";
  }

  // Runs q208-host on the sample with the key given; its report comes back.
  std::string RunSample(const std::string& key) {
    const std::string command =
        "DISPLAY=" + display_.Name() + " '" Q208_HOST_EXE "'" + " --tool '" Q208_TOOL_EXE "'" +
        " --drawing '" Q208_SAMPLE_DIR "/drawing.txt'" + " --dat '" Q208_SAMPLE_DIR "/q208.dat'" +
        " --out '" + out_.string() + "' --keys " + key + " --timeout 60 2>&1";
    std::string report;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, pipe)) report += buf;
      status_ = pclose(pipe);
    }
    return report;
  }

  TJGdata& Result() {
    result_.OpenTempFile(Utf8ToUtf16((out_ / "result.txt").string()));
    return result_;
  }

  VirtualDisplay display_;
  TempFolder folder_;
  fs::path out_ = folder_.Path() / "run";
  int status_ = -1;
  TJGdata result_;
};

constexpr int kBlue = 6;  // the sample's curve; nothing else in it is blue

TEST_F(HostEndToEnd, OkReplacesTheCurveWithDashesAlongIt) {
  const std::string report = RunSample("Return");
  EXPECT_EQ(status_, 0) << report;
  EXPECT_NE(report.find("answered \"hd\""), std::string::npos) << report;

  TJGdata& result = Result();
  // The saved row is 6, 1.5, 0, 1.5 with both ends drawn: dots, and dashes of at most 6 but
  // for the first and the last, which take up what the whole periods leave.
  std::vector<double> dashes;
  for (int i = 0; i < result.EntLineN; ++i) {
    const TJwwEntLine& l = result.EntLine[i];
    if (l.att.Col == kBlue) dashes.push_back(std::hypot(l.x2 - l.x1, l.y2 - l.y1));
  }
  ASSERT_GT(dashes.size(), 25u);
  for (std::size_t i = 1; i + 1 < dashes.size(); ++i) EXPECT_LE(dashes[i], 6 + 1e-6) << i;
  int dots = 0;
  for (int i = 0; i < result.EntPntN; ++i) dots += result.EntPnt[i].att.Col == kBlue;
  EXPECT_GT(dots, 20);
  for (int i = 0; i < result.EntArcN; ++i) EXPECT_NE(result.EntArc[i].att.Col, kBlue);
  // The rest of the selection is still there: the green line at a joint, circle, two arcs.
  EXPECT_EQ(result.EntCircN, 1);
  EXPECT_EQ(result.EntArcN, 2);
  EXPECT_EQ(result.EntTextN, 1);

  const std::string after = ReadBytes(Utf8ToUtf16((out_ / "after.svg").string()));
  EXPECT_NE(after.find("stroke=\"#0000ff\""), std::string::npos);
}

TEST_F(HostEndToEnd, EscapeLeavesTheDrawingAsItWas) {
  const std::string report = RunSample("Escape");
  EXPECT_EQ(status_, 0) << report;
  EXPECT_NE(report.find("nothing changed"), std::string::npos) << report;
  TJGdata sent;
  sent.OpenTempFile(Utf8ToUtf16(Q208_SAMPLE_DIR "/drawing.txt"));
  TJGdata& result = Result();
  EXPECT_EQ(CountEntities(result), CountEntities(sent));
  EXPECT_EQ(result.EntArcN, 4);
}

#endif

}  // namespace
