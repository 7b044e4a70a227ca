// The whole run (start-up, OK, close) with each one of its file calls failing in turn, as a disk
// fails, stops taking a write midway or a signal interrupts: whatever fails, the host applies the
// file it finds as nothing (its selection untouched, no file, or "hq") with a non-zero exit, or as
// the whole answer; the settings file is the old one or the new one; no temporary file is left but
// one whose removal failed too; and neither an interrupted call made again, a write cut short
// that is taken up again, nor a failing close changes anything at all.
// A run with Escape held during the re-emission empties the answer the file already holds in part,
// and that cut-back fails in turn too.
// Q208_FULL_MATRIX=1 runs it on a larger drawing, with more reads; scripts/fault-matrix.sh does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tests/save/HostFolder.h"
#include "tests/save/HostTakes.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunAccess.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

// The host's files before the run. The reader takes 64 KB a piece: the default selection of
// about 140 KB takes a few reads, the full one of about 1.2 MB some twenty. Long texts make up
// most of either, since they cost the run little per byte and the matrix runs it hundreds of
// times. Beside them lies the temporary file of a save whose process has ended, which the
// start-up removes, so that its removal fails in turn too.
struct HostFiles {
  std::string selection;
  std::string settings;
  std::u16string stale;         // none where no process could be started to have ended
  std::size_t escapePolls = 0;  // how often the re-emission asks for Escape
};

HostFiles MatrixFiles(SnippetEncoding encoding) {
  const char* full = std::getenv("Q208_FULL_MATRIX");
  const bool large = full != nullptr && std::string(full) == "1";
  const std::uint32_t ended = EndedProcessId();
  const int curve = 300, others = large ? 3300 : 340;
  return {EncodedText(MakeSelection(curve, others, 600), encoding), OldSettingsBytes(),
          ended == 0 ? u"" : u"~q208-" + IntToText(static_cast<int>(ended)) + u"-1.tmp",
          // Every hundredth entity.
          static_cast<std::size_t>((curve + others + 99) / 100)};
}

// What a run left for the host and for the next run.
struct Outcome {
  bool accepted = false;
  int exitCode = 0;
  std::vector<std::u16string> messages;
  std::optional<std::string> answer;    // JWC_TEMP.TXT; none when it is gone
  std::string answerTakes;              // what the host makes of it
  std::optional<std::string> settings;  // q208.dat
  std::vector<fs::path> others;         // every other name in the folder, but the stale file
  bool staleLeft = false;
  std::size_t openHandles = 0;
  int strayHandleCalls = 0;
};

// One whole run in a fresh folder, every file call of it through `calls`; `clean` is the answer
// of a run without a fault, once there is one. From the poll `escapeAt` on (counted from 1; 0
// never), Escape is held.
Outcome RunWhole(const HostFiles& files, const SentSelection& sent, FailingFileCalls& calls,
                 const std::string& clean, std::size_t escapeAt) {
  HostFolder host(files.selection, files.settings);
  if (!files.stale.empty()) WriteBytes(host.folder.File(files.stale), "partial");
  Outcome o;
  TDashRun run;
  TDashRunTestAccess::Sinks(run).ShowMessage = [&o](const std::u16string& m) {
    o.messages.push_back(m);
  };
  {
    InstalledFileCalls installed(calls);
    o.accepted = StartAndAccept(run, host.exePath);
    std::optional<FakeEscapeKey> escape;
    if (escapeAt > 0) escape.emplace(std::u16string(escapeAt - 1, u'-'), true);
    // A refused OK leaves the user nothing but Cancel, which closes the window too.
    run.FormClose(run.DialogValues(), 10, 20);
  }
  o.exitCode = run.ExitCode();
  o.answer = BytesIfThere(host.exchange);
  o.answerTakes = sent.Takes(host.exchange, clean);
  o.settings = BytesIfThere(host.settings);
  for (const fs::path& name : FolderNames(host.folder.Path())) {
    if (!files.stale.empty() && PathText(name) == files.stale) {
      o.staleLeft = true;
    } else if (name != "JWC_TEMP.TXT" && name != "q208.dat") {
      o.others.push_back(name);
    }
  }
  o.openHandles = calls.OpenHandles();
  o.strayHandleCalls = calls.StrayHandleCalls();
  return o;
}

// Which of the known contents a file holds, for the failure message: a dump of a few hundred KB
// would tell nothing.
std::string Describe(const std::optional<std::string>& bytes, const std::string& before,
                     const std::optional<std::string>& after) {
  if (!bytes) return "gone";
  if (*bytes == before) return "the old bytes";
  if (bytes == after) return "the new bytes";
  return std::to_string(bytes->size()) + " other bytes";
}

std::string Names(const std::vector<fs::path>& names) {
  std::string text;
  for (const fs::path& name : names) {
    text += ' ';
    text += name.string();
  }
  return text;
}

// "~q208-<this process>-<number>.tmp": the temporary file of one of our own saves.
bool IsOurTemporaryFile(const fs::path& name) {
  const std::u16string prefix = u"~q208-" + IntToText(static_cast<int>(CurrentProcessId())) + u"-";
  const std::u16string text = PathText(name);
  if (!text.starts_with(prefix) || !text.ends_with(u".tmp")) return false;
  const std::u16string number = text.substr(prefix.size(), text.size() - prefix.size() - 4);
  return !number.empty() && std::all_of(number.begin(), number.end(),
                                        [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The host applies the answer as nothing, and is told, or as the whole answer; the next run finds
// the old settings or the new; nothing of the save is left behind.
void ExpectSafeOutcome(const Outcome& o, const Outcome& clean, const HostFiles& files,
                       bool removalsFail) {
  const std::string answerIs = Describe(o.answer, files.selection, clean.answer);
  const std::string settingsIs = Describe(o.settings, files.settings, clean.settings);
  SCOPED_TRACE("JWC_TEMP.TXT: " + answerIs + ", which the host takes for " + o.answerTakes +
               "; q208.dat: " + settingsIs + "; exit code " + std::to_string(o.exitCode));
  const std::vector<std::u16string> headings = Headings(o.messages);
  const auto shown = [&headings](const std::u16string& heading) {
    return std::count(headings.begin(), headings.end(), heading);
  };
  for (const std::u16string& heading : headings) {
    EXPECT_TRUE(heading == kNotMeasured || heading == kAnswerNotWritten ||
                heading == kSettingsNotSaved)
        << "message " << Utf16ToUtf8(heading);
  }

  if (!o.accepted) {
    // The selection could not be read whole: nothing of it may be used, and nothing is written.
    EXPECT_EQ(headings, std::vector<std::u16string>{kNotMeasured});
    EXPECT_EQ(answerIs, "the old bytes");
    EXPECT_EQ(settingsIs, "the old bytes");
    EXPECT_EQ(o.exitCode, 0);
  } else if (o.answerTakes == kHostTakesNothing) {
    // The answer could not be saved: the exit code and the message say so.
    EXPECT_EQ(o.exitCode, 1) << "an accepted OK that the host applies as nothing";
  } else {
    EXPECT_EQ(o.answerTakes, kHostTakesTheAnswer);
    EXPECT_EQ(o.exitCode, 0);
  }
  EXPECT_EQ(shown(kAnswerNotWritten), o.exitCode == 1 ? 1 : 0);

  EXPECT_TRUE(settingsIs == "the old bytes" || settingsIs == "the new bytes")
      << "q208.dat is neither the old settings nor the new";
  if (settingsIs == "the new bytes") {
    EXPECT_EQ(shown(kSettingsNotSaved), 0);
  }

  if (removalsFail) {
    // The removal of a failed save's temporary file failed too: that one file stays, for a later
    // start-up to clear once this process has ended.
    EXPECT_LE(o.others.size(), 1u) << Names(o.others);
    for (const fs::path& name : o.others) EXPECT_TRUE(IsOurTemporaryFile(name)) << name;
  } else {
    EXPECT_TRUE(o.others.empty()) << "left in the folder:" << Names(o.others);
  }
  EXPECT_EQ(o.openHandles, 0u) << "handles left open";
  EXPECT_EQ(o.strayHandleCalls, 0) << "calls on a handle already given back, or never opened";
}

struct Mode {
  const char* name;
  bool fromThenOn;
  // Every Remove fails as well. A clean run removes only what an ended save left, so only a
  // failure can reach the other removals: of a failed save's temporary file, of an answer that
  // could not be written.
  bool removalsFail = false;
};
constexpr Mode kOnce{"once", false};
constexpr Mode kFromThenOn{"from then on", true};
constexpr Mode kOnceRemovalsFailing{"once, every removal failing", false, true};

struct ErrorCase {
  const char* name;
  TErrorName error;
  ShortWrite shortWrite = ShortWrite::No;
};
constexpr ErrorCase kErrors[] = {
    {"Io", TErrorName::Io},
    {"NoSpace", TErrorName::NoSpace},
    {"Interrupted", TErrorName::Interrupted},
};
// A write may also fall short without an error; from then on, the disk takes no byte more.
constexpr ErrorCase kShortWrites[] = {
    {"StopsAtAPage", TErrorName::Io, ShortWrite::AtAPage},
    {"TakesNone", TErrorName::Io, ShortWrite::TakesNone},
};

std::vector<ErrorCase> ErrorsOf(FileCall kind) {
  std::vector<ErrorCase> errors(std::begin(kErrors), std::end(kErrors));
  if (kind == FileCall::WriteAt)
    errors.insert(errors.end(), std::begin(kShortWrites), std::end(kShortWrites));
  return errors;
}

// A call that the run makes again, or a write it takes up again where it stopped: the run is the
// clean one.
bool MadeGoodAgain(const ErrorCase& error, const Mode& mode) {
  return !mode.fromThenOn &&
         (error.shortWrite == ShortWrite::AtAPage ||
          (error.shortWrite == ShortWrite::No && error.error == TErrorName::Interrupted));
}

// What the tool's folder allows.
struct Folder {
  const char* name;
  bool refusesNewFiles;
  bool refusesRemovals;
};
constexpr Folder kOpenFolder{"FolderTakesNewFiles", false, false};
// On POSIX a folder that takes no new file takes no file away either. A Windows access list may
// forbid the new files alone; a failed save may then delete what it left.
constexpr Folder kReadOnlyFolder{"FolderRefusesNewFilesAndRemovals", true, true};
constexpr Folder kNoNewFilesFolder{"FolderRefusesNewFilesOnly", true, false};

// The run once without a fault, to count its calls, then once for every call of every kind that
// can fail, each error and each mode, from the same fresh files. Prints one line of figures.
// With `escape`, Escape is held from the re-emission's last poll on, once some pieces of the
// answer are in the file: in the ANSI code page they are small enough for that.
void RunMatrix(const Folder& folder, const std::vector<Mode>& modes, bool escape = false) {
  const std::string title = std::string(folder.name) + (escape ? ", Escape" : "");
  SCOPED_TRACE(title);
  const HostFiles files = MatrixFiles(escape ? SnippetEncoding::Ansi : SnippetEncoding::Utf8Bom);
  const std::size_t escapeAt = escape ? files.escapePolls : 0;
  const SentSelection sent(files.selection);
  const auto refuse = [&folder](FailingFileCalls& calls) {
    calls.RefuseNewFiles = folder.refusesNewFiles;
    calls.RefuseRemovals = folder.refusesRemovals;
  };
  FailingFileCalls cleanCalls;
  refuse(cleanCalls);
  const Outcome clean = RunWhole(files, sent, cleanCalls, {}, escapeAt);
  ASSERT_TRUE(clean.messages.empty()) << Utf16ToUtf8(clean.messages.front());
  ASSERT_TRUE(clean.accepted);
  ASSERT_EQ(clean.exitCode, 0);
  ASSERT_TRUE(clean.answer && *clean.answer != files.selection);
  const std::string cleanAnswer = *clean.answer;
  ASSERT_TRUE(clean.settings && *clean.settings != files.settings);
  ASSERT_TRUE(clean.others.empty()) << Names(clean.others);
  // Where the folder lets files go, the start-up has cleared what the ended save left.
  ASSERT_EQ(clean.staleLeft, !files.stale.empty() && folder.refusesRemovals);
  if (escape) {
    ASSERT_FALSE(cleanAnswer.starts_with("hd")) << "Escape came too late to empty the answer";
    if (!folder.refusesNewFiles) {
      ASSERT_GT(cleanCalls.Count(FileCall::Truncate), 0) << "nothing was in the file to cut back";
    }
  }

  int runs = 0, kinds = 0, shapes = 0;
  int refused = 0, answerLost = 0, settingsKept = 0;  // how the faulty runs ended
  std::string counts;
  for (const FileCall kind : kAllFileCalls) {
    const int made = cleanCalls.Count(kind);
    counts += ' ';
    counts += FileCallName(kind);
    counts += '=';
    counts += std::to_string(made);
    if (kind == FileCall::FlushFolderOf || made == 0) continue;
    ++kinds;
    const std::vector<ErrorCase> errors = ErrorsOf(kind);
    shapes = std::max(shapes, static_cast<int>(errors.size()));
    for (int number = 1; number <= made; ++number) {
      for (const ErrorCase& error : errors) {
        for (const Mode& mode : modes) {
          SCOPED_TRACE(std::string(FileCallName(kind)) + " " + std::to_string(number) + ", " +
                       error.name + ", " + mode.name);
          const FileFault fault{kind, number, SystemError(error.error), mode.fromThenOn,
                                error.shortWrite};
          FailingFileCalls calls;
          refuse(calls);
          calls.Inject(fault);
          if (mode.removalsFail) calls.Inject({FileCall::Remove, 1, fault.error, true});
          const Outcome o = RunWhole(files, sent, calls, cleanAnswer, escapeAt);
          ++runs;
          refused += o.accepted ? 0 : 1;
          answerLost += o.exitCode == 1 ? 1 : 0;
          settingsKept += o.accepted && o.settings == files.settings ? 1 : 0;
          EXPECT_GE(calls.Failed(), 1) << "the call never came";
          ExpectSafeOutcome(o, clean, files, mode.removalsFail);
          // An interrupted call made again succeeds, and so does a write taken up where it
          // stopped; a file is closed once it is read to its end or written and flushed, whatever
          // its close answers. Either way the run is the clean one.
          if (MadeGoodAgain(error, mode) || kind == FileCall::Close) {
            EXPECT_TRUE(o.accepted);
            EXPECT_TRUE(o.messages.empty()) << Utf16ToUtf8(o.messages.front());
            EXPECT_EQ(o.exitCode, 0);
            EXPECT_TRUE(o.answer == clean.answer) << "JWC_TEMP.TXT is not the clean answer";
            EXPECT_TRUE(o.settings == clean.settings) << "q208.dat is not the clean settings";
          }
        }
      }
    }
  }
  std::cout << "FaultMatrix " << title << ": selection " << files.selection.size()
            << " bytes; calls" << counts << "; kinds " << kinds << "; errors " << shapes
            << "; modes " << modes.size() << "; runs " << runs << " (OK refused " << refused
            << ", answer lost " << answerLost << ", old settings kept " << settingsKept << ")"
            << std::endl;
}

TEST(FaultMatrix, AnyFailingCallLeavesOldOrNewFilesAndNothingElse) {
  RunMatrix(kOpenFolder, {kOnce, kFromThenOn, kOnceRemovalsFailing});
}

// Where the folder takes no new file, the files are rewritten where they stand. A call that
// fails once is undone by writing the old bytes back; where that fails too, the answer still
// reads as "hq" until it is whole. The settings here fit in one page of the system's cache, which
// a write takes whole or not at all, so they too are old or new. The double refuses the new files,
// and the removals or not, so that this runs on Windows too, where a folder's access list would.
TEST(FaultMatrix, FolderThatTakesNoNewFileLeavesOldOrNewFiles) {
  for (const Folder& folder : {kReadOnlyFolder, kNoNewFilesFolder}) {
    RunMatrix(folder, {kOnce, kFromThenOn});
  }
}

// Escape empties what the file holds of the answer: the temporary file is cut back to its start,
// and in place the answer begins again behind the interim line.
TEST(FaultMatrix, EscapeDuringTheReEmissionLeavesOldOrNewFiles) {
  RunMatrix(kOpenFolder, {kOnce, kFromThenOn, kOnceRemovalsFailing}, true);
  RunMatrix(kReadOnlyFolder, {kOnce, kFromThenOn}, true);
}

}  // namespace
