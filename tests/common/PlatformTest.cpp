// The platform seam (common/Platform.h) on the system it is built for: files, paths, processes,
// memory given back, system errors, the Escape key and the region's number separators.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FakeEscapeKey.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

TEST(FileExistsSafe, OnlyFilesCount) {
  TempFolder folder;
  const std::u16string file = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(file, "hq\r\n");
  EXPECT_TRUE(FileExistsSafe(file));
  EXPECT_FALSE(FileExistsSafe(folder.File(u"missing.txt")));
  EXPECT_FALSE(FileExistsSafe(folder.Dir()));
  EXPECT_FALSE(FileExistsSafe(folder.File(u"no such folder/JWC_TEMP.TXT")));
  EXPECT_FALSE(FileExistsSafe(u""));
}

// The settings behind such a name must not be taken for none: the read that follows tells why
// it cannot be read.
TEST(FileExistsSafe, NameTheSystemCannotTellAboutCountsAsThere) {
  TempFolder folder;
  FailingFileCalls calls;
  calls.Inject({FileCall::Status, 1, SystemError(TErrorName::Io), true});
  const InstalledFileCalls installed(calls);
  EXPECT_TRUE(FileExistsSafe(folder.File(u"missing.txt")));
  EXPECT_FALSE(FileExistsSafe(u""));
}

TEST(FileExistsSafe, NamesOutsideAscii) {
  TempFolder folder;
  // The last character before the extension takes two UTF-16 units, so the name conversion has to
  // join them into one character rather than convert each unit by itself.
  const std::u16string file = folder.File(u"破線な曲線\U0001F600.dat");
  WriteBytes(file, "x");
  EXPECT_TRUE(FileExistsSafe(file));
}

TEST(FileExistsSafe, LinkCountsByItsTarget) {
  TempFolder folder;
  const std::u16string target = folder.File(u"target.txt");
  WriteBytes(target, "x");
  std::error_code ec;
  std::filesystem::create_symlink(folder.Path() / "target.txt", folder.Path() / "good", ec);
  // gone.txt is never created, so the link exists while its target does not; a check that looked
  // at the link itself would wrongly answer true.
  std::filesystem::create_symlink(folder.Path() / "gone.txt", folder.Path() / "dangling", ec);
  std::filesystem::create_directory_symlink(folder.Path(), folder.Path() / "folder", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  EXPECT_TRUE(FileExistsSafe(folder.File(u"good")));
  EXPECT_FALSE(FileExistsSafe(folder.File(u"dangling")));
  EXPECT_FALSE(FileExistsSafe(folder.File(u"folder")));
}

TEST(DeleteFileSafe, DeletesAFile) {
  TempFolder folder;
  const std::u16string file = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(file, "hd\r\n");
  EXPECT_TRUE(DeleteFileSafe(file));
  EXPECT_FALSE(FileExistsSafe(file));
}

TEST(DeleteFileSafe, RefusalsGiveFalse) {
  TempFolder folder;
  const std::u16string subFolder = folder.File(u"sub");
  std::filesystem::create_directory(folder.Path() / "sub");
  EXPECT_FALSE(DeleteFileSafe(u""));
  EXPECT_FALSE(DeleteFileSafe(folder.File(u"missing.txt")));
  EXPECT_FALSE(DeleteFileSafe(folder.File(u"no such folder/JWC_TEMP.TXT")));
  // An empty folder is not a file and stays.
  EXPECT_FALSE(DeleteFileSafe(subFolder));
  // std::filesystem::remove also removes an empty folder, so the false answer is not enough: the
  // folder has to be seen still standing.
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "sub"));
}

TEST(EscapePressed, UpUntilAProbeSaysDownAndAgainOnceItGoes) {
  EXPECT_FALSE(EscapePressed());
  {
    // The fake key counts as held only while this object lives, so the inner block sets how long;
    // after the closing brace EscapePressed must answer false again.
    const FakeEscapeKey held = FakeEscapeKey::HeldDown();
    EXPECT_TRUE(EscapePressed());
    EXPECT_TRUE(EscapePressed());
    EXPECT_EQ(held.Polls(), 2u);  // asked each time, nothing cached
  }
  EXPECT_FALSE(EscapePressed());
}

TEST(MakeRGB, RedInTheLowestByte) {
  EXPECT_EQ(MakeRGB(0, 0, 0), 0);
  EXPECT_EQ(MakeRGB(255, 0, 0), 0x0000FF);
  EXPECT_EQ(MakeRGB(0, 255, 0), 0x00FF00);
  EXPECT_EQ(MakeRGB(0, 0, 255), 0xFF0000);
  // The parts sit at one byte each: 1 + 2 * 256 + 3 * 65536 = 0x030201.
  EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201);
  // A part above 255 spills into the next colour, here 256 of red into 1 of green, so callers have
  // to keep each part within 0 to 255.
  EXPECT_EQ(MakeRGB(256, 0, 0), 0x000100);  // no masking
}

TEST(ExecutablePath, NamesThisTestProgramInsideItsFolder) {
  const std::u16string path = ExecutablePath();
  const std::u16string dir = FolderOf(path);
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), static_cast<char16_t>(std::filesystem::path::preferred_separator));
  ASSERT_GT(path.size(), dir.size());
  EXPECT_EQ(path.substr(0, dir.size()), dir);
  EXPECT_EQ(path.substr(dir.size(), 11), u"test_common");  // ".exe" follows on Windows
  EXPECT_TRUE(FileExistsSafe(path));
}

TEST(IsPathSeparator, SlashAlwaysBackslashWhereTheSystemUsesIt) {
  const bool backslashSeparates = std::filesystem::path::preferred_separator == '\\';
  EXPECT_TRUE(IsPathSeparator(u'/'));
  EXPECT_EQ(IsPathSeparator(u'\\'), backslashSeparates);
  EXPECT_FALSE(IsPathSeparator(u':'));
  EXPECT_FALSE(IsPathSeparator(u'\xFF3C'));  // the full-width backslash is a name character
}

TEST(PathOf, NamesComeBackAsTheyWent) {
  for (const std::u16string name : {u"JWC_TEMP.TXT", u"作図 ツール/q208.dat", u"\U0001F600.dat"}) {
    EXPECT_EQ(PathText(PathOf(name)), name);
  }
  // Half a surrogate pair is no name a system would give, but it must not throw.
  EXPECT_FALSE(PathText(PathOf(u"a\xD800")).empty());
}

struct NameBytesCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// Each byte b that is not part of valid UTF-8 becomes the lone low surrogate 0xDC00 + b, so 0xFF
// turns into DCFF. A broken sequence is escaped byte by byte, which is why ED A0 80 gives three
// units. In the last row U+10080 is the pair D800 DC80, whose second unit must not be turned back
// into the single byte 80.
const NameBytesCase kNameBytesCases[] = {
    {"NotUtf8", "q\xFF\xFE", u"q\xDCFF\xDCFE"},
    {"CutShort", "a\xC3", u"a\xDCC3"},
    {"Overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
    {"PastTheLastCharacter", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
    {"ValidStaysText", "\xE5\x9B\xB3 \xF0\x9F\x98\x80", u"図 \U0001F600"},
    // The second half of this pair falls among the escaped bytes, but is still half of a pair.
    {"PairWithALowHalfLikeAnEscape", "\xF0\x90\x82\x80", u"\U00010080"},
};

TEST(PathOf, NameBytesThatAreNotUtf8ComeBackExactly) {
  if (sizeof(std::filesystem::path::value_type) != 1) {
    GTEST_SKIP() << "Windows names are UTF-16, not bytes";
  }
  for (const NameBytesCase& c : kNameBytesCases) {
    SCOPED_TRACE(c.name);
    // Both directions are checked, because a file with such a name can be opened again only if the
    // text leads back to exactly the same bytes.
    EXPECT_EQ(PathText(std::filesystem::path(c.bytes)), c.text);
    EXPECT_EQ(PathOf(c.text).string(), c.bytes);
  }
}

TEST(IsProcessRunning, ThisOneRunsAnEndedOneDoesNot) {
  EXPECT_TRUE(IsProcessRunning(CurrentProcessId()));
  EXPECT_TRUE(IsProcessRunning(0));  // no process of ours: never taken for an ended one
  const std::uint32_t ended = EndedProcessId();
  // Without this skip the last check would fail for the wrong reason, since 0 counts as running.
  if (ended == 0) GTEST_SKIP() << "no process could be started";
  EXPECT_FALSE(IsProcessRunning(ended));
}

// The kinds the save acts on, from codes the system itself gives or that stand for them.
// After a big block is freed, blocks of a few mebibytes still go back to the system whole when
// freed, although a later block keeps the heap from shrinking at its top.
TEST(KeepLargeBlocksApart, FreedLargeBlocksLeaveTheProcess) {
  if (!KeepLargeBlocksApart()) GTEST_SKIP() << "this system's allocator takes no such setting";
  constexpr std::size_t kBig = 8 << 20, kBlock = 2 << 20, kBlocks = 32;  // 64 MiB
  // An allocator that moves its threshold up to the size of a big block freed would carve the
  // smaller blocks that follow from its heap.
  void* big = std::malloc(kBig);
  ASSERT_NE(big, nullptr);
  std::memset(big, 1, kBig);
  std::free(big);
  std::vector<void*> blocks;
  for (std::size_t k = 0; k < kBlocks; ++k) {
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    blocks.push_back(block);
  }
  constexpr std::size_t kPin = std::size_t{64} * 1024;
  void* pin = std::malloc(kPin);
  ASSERT_NE(pin, nullptr);
  std::memset(pin, 1, kPin);
  const std::optional<std::uint64_t> before = ResidentBytes();
  for (void* block : blocks) std::free(block);
  const std::optional<std::uint64_t> after = ResidentBytes();
  std::free(pin);
  if (!before || !after) GTEST_SKIP() << "this system's resident size is unknown";
  EXPECT_LT(*after + kBlock * kBlocks / 2, *before);
}

// Blocks small enough to come from the heap rather than a mapping of their own, all freed but
// the last, which keeps the heap from shrinking by itself at its top: the allocator keeps them
// until it is asked to give them back.
TEST(GiveBackFreedMemory, WhatTheAllocatorKeptLeavesTheProcess) {
  constexpr std::size_t kBlock = std::size_t{64} * 1024, kBlocks = 1024;  // 64 MiB
  std::vector<void*> blocks;
  for (std::size_t k = 0; k < kBlocks; ++k) {
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);  // resident, not only reserved
    blocks.push_back(block);
  }
  for (std::size_t k = 0; k + 1 < kBlocks; ++k) std::free(blocks[k]);
  const std::optional<std::uint64_t> before = ResidentBytes();
  const bool gaveBack = GiveBackFreedMemory();
  const std::optional<std::uint64_t> after = ResidentBytes();
  // Still an allocator that works: what it kept, and gave back, can be had again.
  void* again = std::malloc(kBlock * 16);
  ASSERT_NE(again, nullptr);
  std::memset(again, 2, kBlock * 16);
  std::free(again);
  std::free(blocks.back());
  if (!gaveBack || !before || !after) {
    GTEST_SKIP() << "this system's allocator gives nothing back, or its resident size is unknown";
  }
  EXPECT_LT(*after + kBlock * kBlocks / 2, *before);
}

// The kinds the save acts on, from codes the system itself gives or that stand for them.
TEST(ErrorKindOf, TellsApartWhatTheSaveActsOn) {
  TempFolder folder;
  const std::u16string file = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(file, "hd\r\n");
  TFileHandle handle = kNoFile;
  // The file is already there, so creating it anew has to fail. This gives a code from the system
  // itself, and the handle must stay at kNoFile.
  const TSystemError taken = SystemFileCalls().CreateNew(PathOf(file), PathOf(file), handle);
  EXPECT_EQ(handle, kNoFile);
  EXPECT_EQ(ErrorKindOf(taken), TErrorKind::NameTaken);
  EXPECT_EQ(ErrorKindOf(SystemError(TErrorName::Interrupted)), TErrorKind::Interrupted);
  EXPECT_EQ(ErrorKindOf(SystemError(TErrorName::AccessDenied)), TErrorKind::FolderRefuses);
  EXPECT_EQ(ErrorKindOf(SystemError(TErrorName::Io)), TErrorKind::Other);
  // Success has no kind of its own and falls under Other, so ErrorKindOf cannot tell whether a
  // call failed; compare with kNoError for that.
  EXPECT_EQ(ErrorKindOf(kNoError), TErrorKind::Other);
}

TEST(SystemError, EveryNameIsAnError) {
  // The cast from a counter covers the names only as long as TErrorName counts up from 0 without
  // gaps and kErrorNames keeps step with it.
  for (std::size_t k = 0; k < kErrorNames; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(SystemError(static_cast<TErrorName>(k)), kNoError);
  }
}

TEST(SystemEscapeKeyDown, UpWhileNobodyPressesIt) { EXPECT_FALSE(SystemEscapeKeyDown()); }

TEST(UserNumberSeparators, CLocaleAndUnknownRegionsGiveDotAndComma) {
  if (!LocaleEnvironment::Available()) {
    GTEST_SKIP() << "the user's region comes from the system's settings, not the environment";
  }
  // The C locale names no region, though the C library gives it no grouping: the usual '.' and
  // ',' hold.
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_XX.UTF-8"}) {
    SCOPED_TRACE(locale);
    // Lives for one round of the loop, so each locale is in force only for its own call.
    LocaleEnvironment region(locale);
    // Both start at 0 so that a call which leaves them unset fails the checks.
    char16_t decimal = 0, thousands = 0;
    UserNumberSeparators(decimal, thousands);
    EXPECT_EQ(decimal, u'.');
    EXPECT_EQ(thousands, u',');
  }
}

}  // namespace
