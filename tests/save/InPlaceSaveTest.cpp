// The close where the tool's folder takes no new file, so that the answer is written over the
// host's own file where it stands: after every file call of it the host, reading the file as it
// stands, applies it as nothing or as the whole answer, and once whole it stays whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/save/HostFolder.h"
#include "tests/save/HostTakes.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/Snippet.h"
#include "tool/Unit1.h"

namespace {

struct InPlaceCase {
  const char* name;
  std::string selection;
  // Escape held from this poll on (counted from 1; 0 never) while the selection is written back:
  // the answer has no "hd".
  std::size_t escapeAt = 0;
};

// Each with more text than one write of the double takes, so that the answer is written in
// several calls and a reading can fall between any two of them.
const InPlaceCase kInPlaceCases[] = {
    // The selection and the answer begin alike, with the UTF-8 mark and an "h".
    {"Utf8", EncodedText(MakeSelection(40, 3000, 60))},
    // The answer, in the ANSI code page, is half as long as the selection it is written over.
    {"Utf16Selection", EncodedText(MakeSelection(40, 3000, 60), SnippetEncoding::Utf16LE)},
    {"AnsiSelection", EncodedText(MakeSelection(40, 3000, 60), SnippetEncoding::Ansi)},
    {"EscapeLeavesNoHd", EncodedText(MakeSelection(40, 3000, 60)), 1},
    // Escape once pieces of the answer stand behind the head: they are begun again there.
    {"EscapeBeginsAgainBehindTheHead",
     EncodedText(MakeSelection(40, 3000, 60), SnippetEncoding::Ansi), 25},
    // Two dashes for every line of the curve: the answer is longer than the selection.
    {"AnswerLongerThanTheSelection", EncodedText(MakeSelection(8000, 0))},
};

// The close of an accepted OK on `selection`, every file call of it through `calls`; the answer
// it left.
std::string CloseThrough(const InPlaceCase& c, FailingFileCalls& calls, HostFolder& host) {
  TDashRun run;
  EXPECT_TRUE(StartAndAccept(run, host.exePath));
  {
    std::optional<FakeEscapeKey> escape;
    if (c.escapeAt > 0) escape.emplace(std::u16string(c.escapeAt - 1, u'-'), true);
    InstalledFileCalls installed(calls);
    run.FormClose(run.DialogValues(), 10, 20);
  }
  EXPECT_EQ(run.ExitCode(), 0);
  return BytesIfThere(host.exchange).value_or("");
}

TEST(InPlaceSave, HostAppliesTheAnswerAsNothingOrWholeAfterEveryCall) {
  for (const InPlaceCase& c : kInPlaceCases) {
    SCOPED_TRACE(c.name);
    // The answer as a folder that takes new files gets it.
    HostFolder reference(c.selection, OldSettingsBytes());
    FailingFileCalls plain;
    const std::string answer = CloseThrough(c, plain, reference);
    ASSERT_NE(answer, c.selection);
    const std::size_t afterMark = answer.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    ASSERT_EQ(answer.compare(afterMark, 2, "hd") == 0, c.escapeAt == 0);

    const SentSelection sent(c.selection);
    HostFolder host(c.selection, OldSettingsBytes());
    FailingFileCalls calls;
    calls.RefuseNewFiles = true;
    calls.RefuseRemovals = true;
    calls.MostBytesPerWrite = std::uint64_t{64} * 1024;
    std::vector<std::string> taken;
    int between = 0;  // readings of neither the selection nor the answer
    calls.BeforeCall = [&](FileCall kind, int number) {
      const std::string takes = sent.Takes(host.exchange, answer);
      EXPECT_TRUE(takes == kHostTakesNothing || takes == kHostTakesTheAnswer)
          << "before " << FileCallName(kind) << " " << number << " the host takes " << takes;
      if (!taken.empty() && taken.back() == kHostTakesTheAnswer) {
        EXPECT_EQ(takes, kHostTakesTheAnswer)
            << "the answer went again before " << FileCallName(kind);
      }
      const std::optional<std::string> now = BytesIfThere(host.exchange);
      if (now != c.selection && now != answer) ++between;
      taken.push_back(takes);
    };
    EXPECT_EQ(CloseThrough(c, calls, host), answer);
    EXPECT_EQ(sent.Takes(host.exchange, answer), kHostTakesTheAnswer);
    EXPECT_GT(between, 1) << "the rewrite never passed through the interim line";
    EXPECT_GT(calls.Count(FileCall::OpenToRewrite), 0) << "the answer was not written in place";
    EXPECT_EQ(calls.OpenHandles(), 0u);
  }
}

// A host file shorter than the interim head: the head grows it, and a roll-back cuts it back
// under the head before putting it back, so that the file reads as "hq" on the way there too.
// Whatever call fails, the failed save leaves a file the host applies as nothing.
struct ShortOldCase {
  const char* name;
  std::string old;
};
const ShortOldCase kShortOldCases[] = {
    {"Utf8",
     "\xEF\xBB\xBF"
     "h\r\n"},
    {"Ansi", "h\r\n"},
};

TEST(InPlaceSave, OldFileShorterThanTheHeadIsAppliedAsNothingUntilPutBack) {
  for (const ShortOldCase& c : kShortOldCases) {
    TempFolder folder;
    const std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
    const SentSelection sent(c.old);
    std::string answer;
    // The save without a fault, to count its calls.
    FailingFileCalls counted;
    counted.RefuseNewFiles = true;
    const auto save = [&](FailingFileCalls& calls) {
      WriteBytes(exchange, c.old);
      TJGdata jg;
      jg.OpenTempFile(exchange);
      jg.SendMem(u"hd");
      jg.S_Line(0, 0, 10, 0);
      InstalledFileCalls installed(calls);
      return jg.SaveTempFile(exchange);
    };
    ASSERT_TRUE(save(counted));
    answer = ReadBytes(exchange);
    for (const FileCall kind : {FileCall::WriteAt, FileCall::Truncate, FileCall::Flush}) {
      for (int number = 1; number <= counted.Count(kind); ++number) {
        for (const bool fromThenOn : {false, true}) {
          SCOPED_TRACE(std::string(c.name) + ": " + std::string(FileCallName(kind)) + " " +
                       std::to_string(number) + (fromThenOn ? " from then on" : " once"));
          FailingFileCalls calls;
          calls.RefuseNewFiles = true;
          calls.RefuseRemovals = true;
          calls.Inject({kind, number, SystemError(TErrorName::Io), fromThenOn});
          calls.BeforeCall = [&](FileCall before, int n) {
            const std::string takes = sent.Takes(exchange, answer);
            EXPECT_TRUE(takes == kHostTakesNothing || takes == kHostTakesTheAnswer)
                << "before " << FileCallName(before) << " " << n << " the host takes " << takes;
          };
          EXPECT_FALSE(save(calls));
          EXPECT_EQ(sent.Takes(exchange, answer), kHostTakesNothing);
          if (!fromThenOn) {
            EXPECT_EQ(ReadBytes(exchange), c.old);
          }
        }
      }
    }
  }
}

}  // namespace
