// The close of a big answer killed at each of its file calls in turn, as kill -9 or a power cut
// would end it: the host and the next run find each file old or new and whole, and the next
// start-up clears away the temporary file the killed process left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/Platform.h"
#include "support/FailingFileCalls.h"
#include "support/FolderNames.h"
#include "support/Snippet.h"
#include "support/TestSystem.h"
#include "tool/HostFolder.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

TEST(KillSave, KilledAtAnyCallOfTheCloseLeavesOldOrNewFilesForTheNextRun) {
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
    length = run.LenA;
    FailingFileCalls counted;
    counted.BeforeCall = [&calls](FileCall kind, int) { calls.push_back(kind); };
    {
      InstalledFileCalls installed(counted);
      run.FormClose(run.DialogValues(), 10, 20);
    }
    ASSERT_EQ(run.ExitCode, 0);
    answer = BytesIfThere(host.exchange).value_or("");
    newSettings = BytesIfThere(host.settings).value_or("");
    ASSERT_NE(answer, selection);
    ASSERT_NE(newSettings, oldSettings);
  }

  // One run accepted once; each kill closes a copy of it, so that every close starts alike.
  HostFolder host(selection, oldSettings);
  TDashRun accepted;
  ASSERT_TRUE(StartAndAccept(accepted, host.exePath));
  int temporaryLeft = 0;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    SCOPED_TRACE("killed before call " + std::to_string(k) + " of the close, a " +
                 std::string(FileCallName(calls[k - 1])));
    host.Refill(selection, oldSettings);
    const ForkedRun killed = ForkAndRun([&accepted, k] {
      FailingFileCalls watched;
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
    EXPECT_TRUE(answerLeft == selection || answerLeft == answer)
        << "JWC_TEMP.TXT holds " << answerLeft.size() << " bytes, neither old nor new";
    EXPECT_TRUE(settingsLeft == oldSettings || settingsLeft == newSettings)
        << "q208.dat holds " << settingsLeft.size() << " bytes, neither old nor new";
    if (FolderNames(host.folder.Path()).size() > 2) ++temporaryLeft;

    // The next run, in this process and not the killed one. Where the host finds its answer it
    // writes a new selection before that run reads one, so only the old selection is read here.
    TDashRun next;
    std::vector<std::u16string> messages;
    next.Sinks.ShowMessage = [&messages](const std::u16string& m) { messages.push_back(m); };
    next.StartUp(host.exePath);
    EXPECT_EQ(FolderNames(host.folder.Path()), (std::vector<fs::path>{"JWC_TEMP.TXT", "q208.dat"}));
    EXPECT_EQ(next.Fmx, settingsLeft == oldSettings ? 120 : 10);
    if (answerLeft == selection) {
      next.ReadSelection();
      EXPECT_EQ(next.LenA, length);
    }
    EXPECT_TRUE(messages.empty());
  }
  // Some kill fell while a temporary file stood, or the clearing above was never put to the test.
  EXPECT_GT(temporaryLeft, 0);
}

}  // namespace
