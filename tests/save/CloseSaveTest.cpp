// The close as the host and the user see it when the file system is unkind: the answer and the
// settings go through links and read-only folders, a file marked read-only is kept as it is, a
// save that fails is shown and ends the program non-zero, start-up clears what killed saves left,
// and a folder whose name is not UTF-8 still holds the tool's files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "tests/save/HostFolder.h"
#include "tests/save/HostTakes.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunAccess.h"
#include "tests/support/SettingsText.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

// The one box a failed save shows: its heading, the file, and the system's reason.
void ExpectOneFailedSave(const std::vector<std::u16string>& messages, std::u16string_view heading,
                         const std::u16string& file) {
  ASSERT_EQ(messages.size(), 1u);
  const std::vector<std::u16string> lines = MessageLines(messages[0]);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], heading);
  EXPECT_EQ(lines[1], file);
  EXPECT_FALSE(lines[2].empty());  // the system's reason
}

namespace fs = std::filesystem;

const std::u16string& kExchange = kShortCurve;
const std::string kAnswer =
    "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc1\r\npn1\r\nlt1\r\n0 0 3 0\r\n5 0 8 0\r\npt 10 0\r\n";
const std::string& kOldSettings = kPlacingSettings;

// The tool's folder as the host leaves it, and a run of the tool started in it.
struct HostRun {
  TempFolder folder;
  std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
  std::u16string settings = folder.File(u"q208.dat");
  TDashRun run;
  TDialogValues shown;
  std::vector<std::u16string> messages;

  HostRun() {
    TDashRunTestAccess::Sinks(run).ShowMessage = [this](const std::u16string& m) {
      messages.push_back(m);
    };
  }
  void WriteFiles() {
    WriteTextAs(exchange, kExchange);
    WriteBytes(settings, kOldSettings);
  }
  void Start(const std::u16string& exePath) {
    run.FormShow(exePath);
    shown = Row1As3And2(run);
  }
  void Start() { Start(folder.File(u"q208")); }
  // OK, then the window closes at left 10, top 20.
  void AcceptAndClose() {
    ASSERT_TRUE(run.Button1Click(shown));
    run.FormClose(shown, 10, 20);
  }
};

// What AcceptAndClose saves over kOldSettings: the window where it closed and row 1 as Start
// typed it.
const std::string kSavedSettings = [] {
  SettingsText s = SettingsText::Defaults();
  s[SettingsText::kLeft] = u"10";
  s[SettingsText::kTop] = u"20";
  s[SettingsText::PitchLine(1, 1)] = u"3";
  s[SettingsText::PitchLine(1, 2)] = u"2";
  return s.Utf8Bytes();
}();

using Names = std::vector<fs::path>;

TEST(CloseSave, AnswerThatCannotBeWrittenIsShownAndEndsNonZero) {
  HostRun h;
  h.WriteFiles();
  h.Start();
  // Something took the answer's place while the dialog was open.
  fs::remove(PathOf(h.exchange));
  fs::create_directory(PathOf(h.exchange));
  h.AcceptAndClose();
  ExpectOneFailedSave(h.messages, kAnswerNotWritten, h.exchange);
  EXPECT_EQ(h.run.ExitCode(), 1);
  EXPECT_EQ(ReadBytes(h.settings), kSavedSettings);  // the user's choices are still kept
}

TEST(CloseSave, FullDiskLosesTheAnswerButNotTheOldSettings) {
  if (!FileSizeLimit::Available()) GTEST_SKIP() << "no file-size limit to make a write fail";
  HostRun h;
  h.WriteFiles();
  h.Start();
  {
    FileSizeLimit limit(16);
    h.AcceptAndClose();
  }
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(MessageLines(h.messages[0])[0], kAnswerNotWritten);
  EXPECT_EQ(MessageLines(h.messages[1]),
            (std::vector<std::u16string>{
                kSettingsNotSaved, h.settings,
                Utf8ToUtf16(std::make_error_code(std::errc::file_too_large).message())}));
  EXPECT_EQ(h.run.ExitCode(), 1);
  // No half answer for the host, and the settings of the last good run.
  EXPECT_FALSE(FileExistsSafe(h.exchange));
  EXPECT_EQ(ReadBytes(h.settings), kOldSettings);
  EXPECT_EQ(FolderNames(h.folder.Path()), Names{"q208.dat"});
}

// The run starts from the defaults when the disk fails reading the settings; saved over them,
// the defaults would take the user's patterns with them. The close keeps the file and says so.
TEST(CloseSave, SettingsThatCouldNotBeReadAreKeptAndTheAnswerStands) {
  HostRun h;
  h.WriteFiles();
  FailingFileCalls calls;
  // The settings are the first file the run reads.
  calls.Inject({FileCall::Read, 1, SystemError(TErrorName::Io)});
  {
    InstalledFileCalls installed(calls);
    h.Start();
    EXPECT_EQ(TDashRunTestAccess::Fmx(h.run), 50);
    h.AcceptAndClose();
  }
  EXPECT_EQ(ReadBytes(h.settings), kOldSettings);
  EXPECT_EQ(ReadBytes(h.exchange), kAnswer);
  EXPECT_EQ(h.run.ExitCode(), 0);
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(MessageLines(h.messages[0]),
            (std::vector<std::u16string>{kSettingsNotSaved, h.settings,
                                         ErrorReason(SystemError(TErrorName::Io))}));
}

TEST(CloseSave, SettingsThatCannotBeSavedAreShownOnceAndTheAnswerStands) {
  HostRun h;
  WriteTextAs(h.exchange, kExchange);
  fs::create_directory(PathOf(h.settings));
  WriteBytes(h.settings + u"/inside", "kept");
  h.Start();
  h.AcceptAndClose();
  ExpectOneFailedSave(h.messages, kSettingsNotSaved, h.settings);
  EXPECT_EQ(h.run.ExitCode(), 0);  // the host has its answer
  EXPECT_EQ(ReadBytes(h.exchange), kAnswer);
  EXPECT_EQ(ReadBytes(h.settings + u"/inside"), "kept");
}

TEST(CloseSave, ReadOnlyFolderStillTakesTheAnswerAndTheSettings) {
  HostRun h;
  h.WriteFiles();
  ReadOnlyFolder readOnly(h.folder.Dir());
  if (!readOnly.Active()) GTEST_SKIP() << "no folder here refuses new files from this process";
  h.Start();
  h.AcceptAndClose();
  EXPECT_TRUE(h.messages.empty());
  EXPECT_EQ(h.run.ExitCode(), 0);
  EXPECT_EQ(ReadBytes(h.exchange), kAnswer);
  EXPECT_EQ(ReadBytes(h.settings), kSavedSettings);
}

// The disk takes the first part of an answer rewritten in place, and no more: the host finds its
// selection as it was, since the old bytes fit where the new did not, and the user is told.
TEST(CloseSave, ReadOnlyFolderOnAFillingDiskGivesBackTheSelection) {
  if (!FileSizeLimit::Available()) GTEST_SKIP() << "no file-size limit to make a write fail";
  HostRun h;
  // Two hundred dashes: the answer is longer than the selection, and than the settings.
  WriteTextAs(h.exchange, u"hp1 0 0\r\n0 0 1000 0\r\n");
  WriteBytes(h.settings, kOldSettings);
  const std::string selection = ReadBytes(h.exchange);
  ReadOnlyFolder readOnly(h.folder.Dir());
  if (!readOnly.Active()) GTEST_SKIP() << "no folder here refuses new files from this process";
  h.Start();
  {
    FileSizeLimit limit(1500);
    h.AcceptAndClose();
  }
  EXPECT_EQ(Headings(h.messages), std::vector<std::u16string>{kAnswerNotWritten});
  EXPECT_EQ(h.run.ExitCode(), 1);
  EXPECT_EQ(SentSelection(selection).Takes(h.exchange, {}), kHostTakesNothing);
  EXPECT_EQ(ReadBytes(h.exchange), selection);
  EXPECT_EQ(ReadBytes(h.settings), kSavedSettings);
}

// A file the user marked read-only is never replaced: the run says so, and the other file is
// saved all the same.
struct ReadOnlyCase {
  const char* name;
  bool answerMarked;  // JWC_TEMP.TXT, else q208.dat
  std::u16string_view heading;
  int exitCode;
};
const ReadOnlyCase kReadOnlyCases[] = {
    {"Answer", true, kAnswerNotWritten, 1},
    {"Settings", false, kSettingsNotSaved, 0},
};
void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.name; }

class ReadOnlyFile : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyFile, IsKeptWithItsMarkAndSaidOnce) {
  const ReadOnlyCase& c = GetParam();
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  HostRun h;
  h.WriteFiles();
  const std::u16string& marked = c.answerMarked ? h.exchange : h.settings;
  const std::string before = ReadBytes(marked);
  fs::permissions(PathOf(marked), readOnly);  // on Windows, the file's read-only mark
  {
    // As its owner meets it: root would otherwise write the file whatever its mark.
    PermissionsBind bind;
    h.Start();
    h.AcceptAndClose();
  }
  EXPECT_EQ(ReadBytes(marked), before);
  EXPECT_EQ(fs::status(PathOf(marked)).permissions(), readOnly);
  // Writable again, so that the folder can be cleared away where a read-only file cannot be.
  fs::permissions(PathOf(marked), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(h.run.ExitCode(), c.exitCode);
  if (c.answerMarked) {
    EXPECT_EQ(ReadBytes(h.settings), kSavedSettings);
  } else {
    EXPECT_EQ(ReadBytes(h.exchange), kAnswer);
  }
  EXPECT_EQ(FolderNames(h.folder.Path()), (Names{"JWC_TEMP.TXT", "q208.dat"}));
  ExpectOneFailedSave(h.messages, c.heading, marked);
}

INSTANTIATE_TEST_SUITE_P(CloseSave, ReadOnlyFile, testing::ValuesIn(kReadOnlyCases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CloseSave, LinkedFilesAreWrittenThroughAndKeepTheirPermissions) {
  HostRun h;
  TempFolder shared;
  const std::u16string answer = shared.File(u"answer.txt");
  const std::u16string settings = shared.File(u"shared.dat");
  WriteTextAs(answer, kExchange);
  WriteBytes(settings, kOldSettings);
  const fs::perms answerMode =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const fs::perms settingsMode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(PathOf(answer), answerMode);
  fs::permissions(PathOf(settings), settingsMode);
  std::error_code ec;
  fs::create_symlink(PathOf(answer), PathOf(h.exchange), ec);
  if (!ec) fs::create_symlink(PathOf(settings), PathOf(h.settings), ec);
  if (ec) GTEST_SKIP() << "no symbolic links can be made here: " << ec.message();

  h.Start();
  h.AcceptAndClose();
  EXPECT_TRUE(h.messages.empty());
  EXPECT_TRUE(fs::is_symlink(PathOf(h.exchange)));
  EXPECT_TRUE(fs::is_symlink(PathOf(h.settings)));
  EXPECT_EQ(ReadBytes(answer), kAnswer);
  EXPECT_EQ(ReadBytes(settings), kSavedSettings);
  EXPECT_EQ(fs::status(PathOf(answer)).permissions(), answerMode);
  EXPECT_EQ(fs::status(PathOf(settings)).permissions(), settingsMode);
}

TEST(CloseSave, NextStartClearsWhatKilledSavesLeftAndNothingElse) {
  const std::uint32_t ended = EndedProcessId();
  if (ended == 0) GTEST_SKIP() << "no process could be started";
  HostRun h;
  h.WriteFiles();
  const std::u16string left =
      h.folder.File(u"~q208-" + IntToText(static_cast<int>(ended)) + u"-0.tmp");
  const std::u16string live =
      h.folder.File(u"~q208-" + IntToText(static_cast<int>(CurrentProcessId())) + u"-3.tmp");
  const std::u16string other = h.folder.File(u"~q208-notes.tmp");
  for (const std::u16string& name : {left, live, other}) WriteBytes(name, "partial");
  h.Start();
  EXPECT_FALSE(FileExistsSafe(left));
  EXPECT_EQ(ReadBytes(live), "partial");
  EXPECT_EQ(ReadBytes(other), "partial");
}

void WriteNative(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadNative(const fs::path& path) {
  std::string bytes;
  ReadFileBytes(PathText(path), bytes);
  return bytes;
}

TEST(CloseSave, FolderWhoseNameIsNotUtf8StillHoldsTheToolsFiles) {
  if (sizeof(fs::path::value_type) != 1) GTEST_SKIP() << "Windows names are UTF-16, not bytes";
  HostRun h;
  const fs::path tool = h.folder.Path() / fs::path(std::string("\xFF\xFE q208"));
  fs::create_directory(tool);
  WriteNative(tool / "JWC_TEMP.TXT", ReadBytes(WriteTempFile(kExchange)));
  WriteNative(tool / "q208.dat", kOldSettings);

  h.Start(PathText(tool / "q208"));
  EXPECT_EQ(TDashRunTestAccess::LenA(h.run), 10);
  EXPECT_EQ(TDashRunTestAccess::Fmx(h.run), 120);
  h.AcceptAndClose();
  EXPECT_TRUE(h.messages.empty());
  EXPECT_EQ(ReadNative(tool / "JWC_TEMP.TXT"), kAnswer);
  EXPECT_EQ(ReadNative(tool / "q208.dat"), kSavedSettings);
  EXPECT_EQ(FolderNames(tool), (Names{"JWC_TEMP.TXT", "q208.dat"}));
}

}  // namespace
