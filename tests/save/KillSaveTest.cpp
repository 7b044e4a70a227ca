// The close of a big answer killed at each of its file calls in turn, as kill -9 or a power cut
// would end it: the host applies the exchange file as nothing or as the whole answer, the next
// run reads the old settings or the new, and the next start-up clears away the temporary file
// the killed process left. In a folder that takes no new file, both are rewritten in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tests/save/HostFolder.h"
#include "tests/save/HostTakes.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunAccess.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

// What a start-up read from the settings file, as one text to hold against another.
std::u16string SettingsRead(const TDashRun& run) {
  std::u16string read;
  for (const int value :
       {TDashRunTestAccess::Fmx(run), TDashRunTestAccess::Fmy(run), TDashRunTestAccess::selN(run),
        TDashRunTestAccess::selA(run), TDashRunTestAccess::hosei(run)}) {
    read += IntToText(value) + u"\n";
  }
  for (int r = 1; r <= kPatternRows; ++r) {
    const TPitchRow& row = TDashRunTestAccess::Rows(run)[static_cast<std::size_t>(r)];
    read += IntToText(row.CntIdx) + u"\n";
    for (const std::u16string& pitch : row.PitchText) read += pitch + u"\n";
    read += row.Comment + u"\n";
  }
  return read;
}

std::u16string SettingsReadFrom(const std::string& bytes) {
  HostFolder host("", bytes);
  TDashRun run;
  run.StartUp(host.exePath);
  return SettingsRead(run);
}

struct KillCase {
  const char* name;
  // The folder takes no new file: both files are rewritten where they stand, and each write is
  // cut at a page now and then, as a signal cuts it, so that kills land inside the answer's.
  bool inPlace;
};
constexpr KillCase kKillCases[] = {
    {"FolderTakesNewFiles", false},
    {"FolderTakesNoNewFile", true},
};
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

void Configure(FailingFileCalls& calls, const KillCase& c) {
  calls.RefuseNewFiles = c.inPlace;
  calls.RefuseRemovals = c.inPlace;
  calls.MostBytesPerWrite = c.inPlace ? std::uint64_t{256} * 1024 : 0;
}

class KillSave : public testing::TestWithParam<KillCase> {};

TEST_P(KillSave, KilledAtAnyCallOfTheCloseLeavesFilesTheHostAndTheNextRunTakeWhole) {
  const KillCase& c = GetParam();
  if (!ForkAvailable()) GTEST_SKIP() << "no copy of a running process can be made here to kill";
  // About 4.5 MB, mostly long texts, so that the answer is written in several pieces while the
  // run stays quick.
  const std::string selection = EncodedText(MakeSelection(5000, 10000, 700));
  const std::string oldSettings = OldSettingsBytes();

  // The close as it goes when nothing stops it: its calls in order, and what it leaves.
  std::vector<FileCall> calls;
  std::string answer, newSettings;
  double length = 0;
  {
    HostFolder host(selection, oldSettings);
    TDashRun run;
    ASSERT_TRUE(StartAndAccept(run, host.exePath));
    length = TDashRunTestAccess::LenA(run);
    FailingFileCalls counted;
    Configure(counted, c);
    counted.BeforeCall = [&calls](FileCall kind, int) { calls.push_back(kind); };
    {
      InstalledFileCalls installed(counted);
      run.FormClose(run.DialogValues(), 10, 20);
    }
    ASSERT_EQ(run.ExitCode(), 0);
    answer = BytesIfThere(host.exchange).value_or("");
    newSettings = BytesIfThere(host.settings).value_or("");
    ASSERT_NE(answer, selection);
    ASSERT_NE(newSettings, oldSettings);
    ASSERT_EQ(counted.Count(FileCall::OpenToRewrite) > 0, c.inPlace);
  }
  const SentSelection sent(selection);
  const std::u16string oldRead = SettingsReadFrom(oldSettings);
  const std::u16string newRead = SettingsReadFrom(newSettings);

  // One run accepted once; each kill closes a copy of it, so that every close starts alike.
  HostFolder host(selection, oldSettings);
  TDashRun accepted;
  ASSERT_TRUE(StartAndAccept(accepted, host.exePath));
  int temporaryLeft = 0, between = 0;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    SCOPED_TRACE("killed before call " + std::to_string(k) + " of the close, a " +
                 std::string(FileCallName(calls[k - 1])));
    host.Refill(selection, oldSettings);
    const ForkedRun killed = ForkAndRun([&accepted, &c, k] {
      FailingFileCalls watched;
      Configure(watched, c);
      std::size_t made = 0;
      watched.BeforeCall = [&made, k](FileCall, int) {
        if (++made == k) KillThisProcess();
      };
      InstalledFileCalls installed(watched);
      accepted.FormClose(accepted.DialogValues(), 10, 20);
      return 0;
    });
    ASSERT_TRUE(killed.started);
    ASSERT_TRUE(killed.killed) << "the close ended first, exit code " << killed.exitCode;

    const std::string answerLeft = BytesIfThere(host.exchange).value_or("");
    const std::string settingsLeft = BytesIfThere(host.settings).value_or("");
    const std::string takes = sent.Takes(host.exchange, answer);
    EXPECT_TRUE(takes == kHostTakesNothing || takes == kHostTakesTheAnswer)
        << "the host takes JWC_TEMP.TXT for " << takes;
    if (answerLeft != selection && answerLeft != answer) ++between;
    if (!c.inPlace) {
      EXPECT_TRUE(settingsLeft == oldSettings || settingsLeft == newSettings)
          << "q208.dat holds " << settingsLeft.size() << " bytes, neither old nor new";
    }
    if (FolderNames(host.folder.Path()).size() > 2) ++temporaryLeft;

    // The next run, in this process and not the killed one. Where the host finds its answer it
    // writes a new selection before that run reads one, so only the old selection is read here.
    TDashRun next;
    std::vector<std::u16string> messages;
    TDashRunTestAccess::Sinks(next).ShowMessage = [&messages](const std::u16string& m) {
      messages.push_back(m);
    };
    next.StartUp(host.exePath);
    EXPECT_EQ(FolderNames(host.folder.Path()), (std::vector<fs::path>{"JWC_TEMP.TXT", "q208.dat"}));
    // Rewritten in place, the new settings may still have the old ones' tail behind them, past
    // the lines a start-up reads.
    const std::u16string read = SettingsRead(next);
    EXPECT_TRUE(read == oldRead || read == newRead) << "the next start reads other settings";
    if (answerLeft == selection) {
      next.ReadSelection();
      EXPECT_EQ(TDashRunTestAccess::LenA(next), length);
    }
    EXPECT_TRUE(messages.empty());
  }
  if (c.inPlace) {
    // Some kill fell while the answer stood as neither file, or the interim line was never put
    // to the test.
    EXPECT_GT(between, 0);
  } else {
    // Some kill fell while a temporary file stood, or the clearing above was never put to the
    // test.
    EXPECT_GT(temporaryLeft, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Close, KillSave, testing::ValuesIn(kKillCases),
                         [](const testing::TestParamInfo<KillCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
