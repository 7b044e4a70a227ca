// The close on a disk that is really full, a small file system of the test's own filled to its
// last block, and in one case to its last file too: the settings of the last good run stay whole,
// the host finds no half answer, and the save leaves nothing of its own behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "tests/save/HostFolder.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunAccess.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;

// The unit tmpfs hands out, a page.
constexpr std::size_t kBlock = 4096;
// Room for the tool's two files and a filler that takes what is left of it.
constexpr std::uint64_t kDiskBytes = 16 * kBlock;

// As long as the dialog lets a comment be. Typed in every row, it makes the new settings more than
// a block larger than the old ones, so that no save fits them into the blocks the old file frees.
const std::u16string kLongComment(80, u'長');

// Writes a file of zeros until the disk takes no more; true when no block is left.
bool FillBlocks(const fs::path& file) {
  std::ofstream out;
  // Unbuffered, so that every block is a write of its own and the one that fails is the last.
  out.rdbuf()->pubsetbuf(nullptr, 0);
  out.open(file, std::ios::binary);
  const std::string block(kBlock, '\0');
  while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
  }
  std::error_code ec;
  return fs::space(file.parent_path(), ec).available == 0 && !ec;
}

// Makes empty files in `folder` until no more can be made; true when that stopped for want of
// room for another file, not for some other refusal.
bool FillFiles(const fs::path& folder) {
  for (int n = 0;; ++n) {
    errno = 0;
    std::ofstream out(folder / ("slot" + std::to_string(n)), std::ios::binary);
    if (!out) {
      return std::error_code(errno, std::generic_category()) == std::errc::no_space_on_device;
    }
  }
}

struct FullDiskCase {
  const char* name;
  std::uint32_t files;  // what the disk has room for; the run's own two fit either way
  bool noFileLeft;      // no temporary file can be made, let alone filled
};
constexpr FullDiskCase kFullDiskCases[] = {
    {"NoBlockAndNoFileLeft", 16, true},
    {"NoBlockLeft", 64, false},
};
void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, KeepsTheOldSettingsWholeAndGivesNoHalfAnswer) {
  const FullDiskCase& c = GetParam();
  TempFolder folder;
  SmallDisk disk(folder.Dir(), kDiskBytes, c.files);
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk can be mounted here: " << disk.Reason();
  const std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
  const std::u16string settings = folder.File(u"q208.dat");
  WriteTextAs(exchange, kShortCurve);
  WriteBytes(settings, kPlacingSettings);
  const std::string exchangeBytes = ReadBytes(exchange);
  ASSERT_TRUE(FillBlocks(folder.Path() / "filler"));
  if (c.noFileLeft) {
    ASSERT_TRUE(FillFiles(folder.Path()));
  }

  TDashRun run;
  std::vector<std::u16string> messages;
  TDashRunTestAccess::Sinks(run).ShowMessage = [&messages](const std::u16string& m) {
    messages.push_back(m);
  };
  run.FormShow(folder.File(u"q208"));
  TDialogValues shown = Row1As3And2(run);
  for (TPitchRow& row : shown.Rows) row.Comment = kLongComment;
  ASSERT_TRUE(run.Button1Click(shown));
  run.FormClose(shown, 10, 20);

  EXPECT_EQ(ReadBytes(settings), kPlacingSettings);
  // The answer needs a block too: it is not there, and the host is told, whether the drawing it
  // gave stays or goes.
  if (FileExistsSafe(exchange)) {
    EXPECT_EQ(ReadBytes(exchange), exchangeBytes);
  }
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_EQ(Headings(messages),
            (std::vector<std::u16string>{kAnswerNotWritten, kSettingsNotSaved}));
  for (const fs::path& name : FolderNames(folder.Path())) {
    EXPECT_FALSE(PathText(name).starts_with(u"~q208-")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Close, FullDisk, testing::ValuesIn(kFullDiskCases),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
