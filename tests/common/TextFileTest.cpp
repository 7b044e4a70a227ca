// Text files as the host and the tool exchange them: loading with the byte-order mark, reading by
// lines, and saving without ever leaving half a file, also when single file calls fail: a read
// that fails midway is no read at all, a call that a signal interrupts is made again but not for
// ever, a close that fails once the data is on the disk takes nothing from the save, and a file
// rewritten where it stands (its folder takes no new file) is never left with less than its old
// text.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/FolderNames.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"

namespace {

using namespace std::string_view_literals;

struct LoadCase {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
  bool utf8;
};

const LoadCase kLoadCases[] = {
    {"Utf8MarkIsDroppedAndReported",
     "\xEF\xBB\xBF"
     "a\xE5\x9B\xB3\r\n",
     u"a図\r\n", true},
    {"Utf16LittleEndian",
     "\xFF\xFE"
     "a\0\xF3V\n\0"sv,
     u"a図\n", false},
    {"Utf16BigEndian", "\xFE\xFF\0aV\xF3\0\n"sv, u"a図\n", false},
    {"NoMarkIsAnsi", "a\x90\x7D\n", u"a図\n", false},
    {"TextEndsAtTheFirstNul",
     "\xEF\xBB\xBF"
     "a\nb\0c\n"sv,
     u"a\nb", true},
    {"Utf16NulIsAWholeUnit",
     "\xFF\xFE"
     "a\0\0\x01"
     "b\0\0\0c\0"sv,
     u"a\x0100"
     u"b",
     false},
    {"EmptyFile", "", u"", false},
    {"OnlyAMark", "\xEF\xBB\xBF", u"", true},
};

TEST(LoadTextFile, TakesTheEncodingFromTheMark) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    const std::u16string name = WriteTempFile(u"");
    WriteBytes(name, c.bytes);
    const TLoadedText loaded = LoadTextFile(name);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loaded.text, c.text);
    EXPECT_EQ(loaded.wasUtf8, c.utf8);
    // Bytes read already decode as the file does.
    const TLoadedText decoded = TextOfBytes(c.bytes);
    EXPECT_TRUE(decoded);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.wasUtf8, c.utf8);
  }
}

TEST(LoadTextFile, RefusesWhatItCannotRead) {
  TempFolder folder;
  // A device that never ends must be refused, not read until memory runs out.
  for (const std::u16string& name : {std::u16string(), folder.File(u"missing.txt"), folder.Dir(),
                                     std::u16string(u"/dev/zero")}) {
    const TLoadedText loaded = LoadTextFile(name);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loaded.text.empty());
    EXPECT_FALSE(loaded.wasUtf8);
    EXPECT_FALSE(loaded.whyNot.empty());
  }
}

std::vector<std::u16string> LinesRead(const std::u16string& name, bool& utf8) {
  std::vector<std::u16string> lines;
  EXPECT_TRUE(ReadTextLines(name, utf8, [&](std::u16string_view l) { lines.emplace_back(l); }));
  return lines;
}

// Decoding the whole file at once is the reference: reading line by line must give exactly its
// lines, wherever the pieces it decodes happen to end. Random bytes rich in lead bytes, broken
// sequences and line ends put every kind of character across those ends.
TEST(ReadTextLines, GivesTheLinesOfTheWholeText) {
  const unsigned char kAlphabet[] = {'a',  ' ',  '\r', '\n', 0xE5, 0x9B, 0xB3, 0xF0,
                                     0x9F, 0x98, 0x80, 0x82, 0xA0, 0x5C, 0xFF, 0x81};
  std::uint32_t state = 12345;
  for (const std::string_view mark : {"\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\xFE\xFF"sv, ""sv}) {
    SCOPED_TRACE(testing::PrintToString(std::string(mark)));
    std::string bytes(mark);
    for (int k = 0; k < 400'000; ++k) {
      state = state * 1664525u + 1013904223u;
      bytes.push_back(static_cast<char>(kAlphabet[state >> 28]));
    }
    const std::u16string name = WriteTempFile(u"");
    WriteBytes(name, bytes);
    const TLoadedText whole = LoadTextFile(name);
    ASSERT_TRUE(whole);
    const bool wholeUtf8 = whole.wasUtf8;
    bool utf8 = false;
    std::vector<std::u16string_view> want;
    SplitLines(whole.text, want);
    const std::vector<std::u16string> got = LinesRead(name, utf8);
    EXPECT_EQ(utf8, wholeUtf8);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (got[k] != want[k]) {
        ADD_FAILURE() << "line " << k << " differs";
        break;
      }
    }
  }
}

// A CR LF cut in two by the end of a piece is still one line end.
TEST(ReadTextLines, CrLfAcrossAnyPieceEndIsOneLineEnd) {
  for (const SnippetEncoding e : {SnippetEncoding::Utf8Bom, SnippetEncoding::Utf16LE,
                                  SnippetEncoding::Utf16BE, SnippetEncoding::Ansi}) {
    const std::size_t unitBytes =
        e == SnippetEncoding::Utf16LE || e == SnippetEncoding::Utf16BE ? 2 : 1;
    for (int power = 8; power <= 18; power += 2) {
      for (const std::size_t before : {2u, 1u, 0u}) {
        const std::u16string first((std::size_t{1} << power) / unitBytes - before, u'a');
        bool utf8 = false;
        const std::vector<std::u16string> lines =
            LinesRead(WriteTempFile(first + u"\r\nb\r\n", e), utf8);
        ASSERT_EQ(lines.size(), 2u) << power << " " << before;
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1], u"b");
      }
    }
  }
}

// Past the first piece read, in every encoding: the 8-bit ones end at the NUL byte, UTF-16 at
// the NUL it decodes to. Only padding may follow, however far on: text after the NUL was never
// read, so the file was not read whole.
TEST(ReadTextLines, EndsAtTheFirstNulAndOnlyPaddingMayFollow) {
  struct Case {
    const char* name;
    std::u16string_view after;  // what follows the NUL, then a long tail of padding or text
    char16_t tail;
    bool whole;
  };
  const Case cases[] = {
      {"NothingAfter", u"", u'\0', true},
      {"NulsAndLineEnds", u"\r\n\0\n\r"sv, u'\0', true},
      {"TextRightAfter", u"c"sv, u'\0', false},
      {"TextPiecesLater", u"\n"sv, u'x', false},
  };
  for (const Case& c : cases) {
    std::u16string text(100'000, u'a');
    text += u"\nb\n"sv;
    text += u'\0';
    text += c.after;
    text += std::u16string(200'000, c.tail);
    for (const SnippetEncoding e : {SnippetEncoding::Utf8Bom, SnippetEncoding::Utf16LE,
                                    SnippetEncoding::Utf16BE, SnippetEncoding::Ansi}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(e)));
      bool utf8 = false;
      std::vector<std::u16string> lines;
      const bool whole = ReadTextLines(WriteTempFile(text, e), utf8,
                                       [&](std::u16string_view l) { lines.emplace_back(l); });
      EXPECT_EQ(whole, c.whole);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], u"b");
      EXPECT_EQ(utf8, e == SnippetEncoding::Utf8Bom);
    }
  }
}

TEST(ReadTextLines, RefusesWhatItCannotRead) {
  TempFolder folder;
  bool called = false;
  bool utf8 = true;
  EXPECT_FALSE(ReadTextLines(folder.File(u"missing.txt"), utf8,
                             [&](std::u16string_view) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(utf8);
}

TEST(SaveTextFile, WritesUtf8WithMarkOrAnsi) {
  TempFolder folder;
  const std::u16string name = folder.File(u"JWC_TEMP.TXT");
  EXPECT_TRUE(SaveTextFile(name, u"hd\r\nch 0 0 1 0 \"図\r\n", true));
  EXPECT_EQ(ReadBytes(name),
            "\xEF\xBB\xBF"
            "hd\r\nch 0 0 1 0 \"\xE5\x9B\xB3\r\n");
  EXPECT_TRUE(SaveTextFile(name, u"hq\r\n図€\r\n", false));
  EXPECT_EQ(ReadBytes(name), "hq\r\n\x90\x7D?\r\n");
}

// A large text is encoded in pieces while it is written; a character whose two halves fall on
// either side of where pieces meet must still come out whole, in either encoding.
TEST(SaveTextFile, LargeTextIsWrittenAsTheWholeTextEncoded) {
  TempFolder folder;
  const std::u16string name = folder.File(u"JWC_TEMP.TXT");
  for (const std::size_t before : {65534u, 65535u, 65536u}) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << before << (utf8 ? " utf-8" : " ansi"));
      const std::u16string text = std::u16string(before, u'a') + u"\U0001F600図\r\nhq\r\n";
      ASSERT_TRUE(SaveTextFile(name, text, utf8));
      EXPECT_EQ(ReadBytes(name),
                EncodedText(text, utf8 ? SnippetEncoding::Utf8Bom : SnippetEncoding::Ansi));
    }
  }
}

// The answer is held as the bytes of AppendUnitsAsUtf8; saved, it must be the very file
// SaveTextFile writes for its text, lone surrogates and pieces included.
TEST(SaveUnitsFile, WritesWhatSaveTextFileWrites) {
  TempFolder folder;
  const std::u16string held = folder.File(u"held.txt"), text16 = folder.File(u"text.txt");
  constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;
  // Built by appending: one compiler sees an overlapping copy in literal + string that is not.
  std::u16string lone = u"a";
  lone.append(1, kHigh).append(u"b\r\n").append(1, kLow).append(u"\r\n");
  std::u16string large(1 << 20, u'a');
  large.append(u"図\U0001F600").append(1, kHigh).append(u"\r\n");
  const std::u16string texts[] = {u"", u"hd\r\nch 0 0 1 0 \"図\r\n", lone, large};
  for (const std::u16string& text : texts) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(testing::Message() << text.size() << (utf8 ? " utf-8" : " ansi"));
      std::string units;
      AppendUnitsAsUtf8(text, units);
      ASSERT_TRUE(SaveUnitsFile(held, units, utf8, {}));
      ASSERT_TRUE(SaveTextFile(text16, text, utf8));
      EXPECT_EQ(ReadBytes(held), ReadBytes(text16));
    }
  }
}

TEST(SaveTextFile, NamesThatAreNotAsciiReachTheDisk) {
  TempFolder folder;
  const std::u16string name = folder.File(u"図面 1.txt");
  EXPECT_TRUE(SaveTextFile(name, u"hq\r\n", true));
  EXPECT_EQ(LoadTextFile(name).text, u"hq\r\n");
}

TEST(SaveTextFile, MissingFolderCreatesNothing) {
  TempFolder folder;
  EXPECT_FALSE(SaveTextFile(folder.File(u"no/such/JWC_TEMP.TXT"), u"hd\r\n", true));
  EXPECT_TRUE(FolderNames(folder.Path()).empty());
}

TEST(SaveTextFile, FailureLeavesTheTargetAndNoTemporaryFile) {
  TempFolder folder;
  // A folder in the file's place makes the final rename fail after the data is written.
  const std::u16string name = folder.File(u"JWC_TEMP.TXT");
  std::error_code ec;
  std::filesystem::create_directory(PathOf(name), ec);
  WriteBytes(name + u"/inside", "kept");
  EXPECT_FALSE(SaveTextFile(name, u"hd\r\n", false));
  EXPECT_EQ(ReadBytes(name + u"/inside"), "kept");
  EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::filesystem::path>{"JWC_TEMP.TXT"});
}

TEST(SaveTextFile, WriteFailureLeavesTheOldFileAsItWas) {
  if (!FileSizeLimit::Available()) GTEST_SKIP() << "no file-size limit to make a write fail";
  TempFolder folder;
  const std::u16string name = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(name, "old");
  TSaveResult saved;
  {
    // The write itself fails part way, as on a full disk.
    FileSizeLimit limit(1000);
    saved = SaveTextFile(name, std::u16string(100000, u'x'), false);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.reason, Utf8ToUtf16(std::make_error_code(std::errc::file_too_large).message()));
  EXPECT_EQ(ReadBytes(name), "old");
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
}

TEST(SaveTextFile, ReplacesAnOlderFileWhole) {
  TempFolder folder;
  const std::u16string name = folder.File(u"JWC_TEMP.TXT");
  WriteBytes(name, std::string(10000, 'x'));
  EXPECT_TRUE(SaveTextFile(name, u"hq\r\n", false));
  EXPECT_EQ(ReadBytes(name), "hq\r\n");
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
}

// A name near the 255-byte limit of most file systems; a temporary name built from it would pass
// the limit.
TEST(SaveTextFile, NameAtTheLengthLimitIsSaved) {
  TempFolder folder;
  const std::u16string name = folder.File(std::u16string(250, u'n') + u".dat");
  WriteBytes(name, "old");
  if (ReadBytes(name) != "old") GTEST_SKIP() << "the folder's path leaves no room for the name";
  EXPECT_TRUE(SaveTextFile(name, u"hq\r\n", false));
  EXPECT_EQ(ReadBytes(name), "hq\r\n");
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
}

std::string ErrorWords(std::errc e) { return std::make_error_code(e).message(); }

struct InPlaceCase {
  const char* name;
  std::filesystem::perms fileMode;
  std::uint64_t sizeLimit;  // 0: none
  bool saved;
  std::string reason;  // when not saved
  std::string want;    // the file afterwards
};

const std::filesystem::perms kReadWrite =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
const InPlaceCase kInPlaceCases[] = {
    {"WritableFileIsRewritten", kReadWrite, 0, true, "", "hq\r\nhq\r\n"},
    {"ReadOnlyFileStaysAsItWas", std::filesystem::perms::owner_read, 0, false,
     ErrorWords(std::errc::permission_denied), "old and long"},
    // The new text is written over the old and cut to its length last, so a failure can put
    // the old text back.
    {"FullDiskKeepsTheOldText", kReadWrite, 6, false, ErrorWords(std::errc::file_too_large),
     "old and long"},
};

// The folder takes no new file, so there can be no temporary file beside the target.
TEST(SaveTextFile, FolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
  for (const InPlaceCase& c : kInPlaceCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, "old and long");
    std::filesystem::permissions(PathOf(name), c.fileMode);
    if (c.sizeLimit != 0 && !FileSizeLimit::Available()) continue;
    ReadOnlyFolder readOnly(folder.Dir());
    if (!readOnly.Active()) GTEST_SKIP() << "no folder here refuses new files from this process";
    TSaveResult saved;
    {
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
      saved = SaveTextFile(name, u"hq\r\nhq\r\n", false);
    }
    EXPECT_EQ(static_cast<bool>(saved), c.saved);
    EXPECT_EQ(saved.reason, Utf8ToUtf16(c.reason));
    EXPECT_EQ(ReadBytes(name), c.want);
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::filesystem::path>{"q208.dat"});
  }
}
bool SystemHasPermissionBits() { return std::filesystem::path::preferred_separator == '/'; }

// The settings shared through a link, a chain of two (the first relative, as people make them),
// and a link whose file is not there yet: each is written through, and the links stay links.
TEST(SaveTextFile, WritesThroughSymbolicLinks) {
  TempFolder here, shared;
  namespace fs = std::filesystem;
  WriteBytes(shared.File(u"q208.dat"), "old");
  std::error_code ec;
  fs::create_symlink(shared.Path() / "q208.dat", here.Path() / "chain", ec);
  if (!ec) fs::create_symlink("chain", here.Path() / "q208.dat", ec);
  if (!ec) fs::create_symlink(shared.Path() / "new.txt", here.Path() / "JWC_TEMP.TXT", ec);
  if (ec) GTEST_SKIP() << "no symbolic links can be made here: " << ec.message();

  EXPECT_TRUE(SaveTextFile(here.File(u"q208.dat"), u"hq\r\n", false));
  EXPECT_TRUE(SaveTextFile(here.File(u"JWC_TEMP.TXT"), u"hd\r\n", false));
  EXPECT_EQ(ReadBytes(shared.File(u"q208.dat")), "hq\r\n");
  EXPECT_EQ(ReadBytes(shared.File(u"new.txt")), "hd\r\n");
  EXPECT_EQ(fs::read_symlink(here.Path() / "q208.dat", ec), "chain");
  EXPECT_EQ(fs::read_symlink(here.Path() / "JWC_TEMP.TXT", ec), shared.Path() / "new.txt");
  EXPECT_EQ(FolderNames(here.Path()).size(), 3u);  // no temporary file on either side
  EXPECT_EQ(FolderNames(shared.Path()).size(), 2u);
}

TEST(SaveTextFile, LinkLoopFailsWithTheReasonAndChangesNothing) {
  TempFolder folder;
  std::error_code ec;
  std::filesystem::create_symlink("b", folder.Path() / "a", ec);
  if (!ec) std::filesystem::create_symlink("a", folder.Path() / "b", ec);
  if (ec) GTEST_SKIP() << "no symbolic links can be made here: " << ec.message();
  const TSaveResult saved = SaveTextFile(folder.File(u"a"), u"hq\r\n", false);
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.reason, Utf8ToUtf16(ErrorWords(std::errc::too_many_symbolic_link_levels)));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "a"));
  EXPECT_EQ(FolderNames(folder.Path()).size(), 2u);
}

TEST(SaveTextFile, ReplacedFileKeepsItsPermissionBits) {
  if (!SystemHasPermissionBits()) GTEST_SKIP() << "Windows files have no permission bits";
  using std::filesystem::perms;
  for (const perms mode : {perms::owner_read | perms::owner_write | perms::group_read,
                           perms::owner_read | perms::owner_write, perms::owner_write,
                           perms::owner_all | perms::group_read | perms::others_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, "old");
    std::filesystem::permissions(PathOf(name), mode);
    EXPECT_TRUE(SaveTextFile(name, u"hq\r\n", false));
    EXPECT_EQ(ReadBytes(name), "hq\r\n");
    EXPECT_EQ(std::filesystem::status(PathOf(name)).permissions(), mode);
  }
}

// The user marked the file to keep it: a save neither replaces it nor takes the mark away.
TEST(SaveTextFile, ReadOnlyFileIsLeftAsItWas) {
  if (!SystemHasPermissionBits())
    GTEST_SKIP() << "Windows files have no permission bits; their read-only mark is "
                    "tested by CloseSave/ReadOnlyFile";
  using std::filesystem::perms;
  TempFolder folder;
  const std::u16string name = folder.File(u"q208.dat");
  WriteBytes(name, "old");
  const perms mode = perms::owner_read | perms::group_read;
  std::filesystem::permissions(PathOf(name), mode);
  const TSaveResult saved = SaveTextFile(name, u"hq\r\n", false);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(saved.readOnly);
  EXPECT_EQ(saved.reason, Utf8ToUtf16(ErrorWords(std::errc::permission_denied)));
  EXPECT_EQ(ReadBytes(name), "old");
  EXPECT_EQ(std::filesystem::status(PathOf(name)).permissions(), mode);
  EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
}

TEST(SaveTextFile, ReplacedFileStaysHidden) {
  TempFolder folder;
  const std::u16string name = folder.File(u"q208.dat");
  WriteBytes(name, "old");
  if (!MarkHidden(name)) GTEST_SKIP() << "files here have no hidden mark";
  EXPECT_TRUE(SaveTextFile(name, u"hq\r\n", false));
  EXPECT_EQ(ReadBytes(name), "hq\r\n");
  EXPECT_TRUE(IsMarkedHidden(name));
}

TEST(RemoveStaleTemporaryFiles, TakesOnlyWhatEndedSavesLeft) {
  const std::uint32_t ended = EndedProcessId();
  if (ended == 0) GTEST_SKIP() << "no process could be started";
  const std::u16string dead = IntToText(static_cast<int>(ended));
  const std::u16string live = IntToText(static_cast<int>(CurrentProcessId()));
  TempFolder folder;
  const std::u16string left[] = {u"~q208-" + dead + u"-0.tmp", u"~q208-" + dead + u"-17.tmp"};
  const std::u16string kept[] = {
      u"~q208-" + live + u"-0.tmp",  // a save going on now
      u"~q208-0" + dead + u"-0.tmp",
      u"~q208-" + dead + u"-0.tmp.bak",
      u"~q208-" + dead + u".tmp",
      u"x~q208-" + dead + u"-0.tmp",
      u"~q208--0.tmp",
      u"~q208-" + dead + u"-0.txt",
      u"JWC_TEMP.TXT",
      u"q208.dat",
  };
  for (const std::u16string& name : left) WriteBytes(folder.File(name), "partial");
  for (const std::u16string& name : kept) WriteBytes(folder.File(name), "other");
  // A folder under such a name is nobody's temporary file.
  const std::u16string lookAlikeFolder = u"~q208-" + dead + u"-1.tmp";
  std::filesystem::create_directory(PathOf(folder.File(lookAlikeFolder)));
  WriteBytes(folder.File(lookAlikeFolder + u"/inside"), "other");

  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Dir()), 2);
  for (const std::u16string& name : left) EXPECT_FALSE(FileExistsSafe(folder.File(name)));
  for (const std::u16string& name : kept) EXPECT_EQ(ReadBytes(folder.File(name)), "other");
  EXPECT_EQ(ReadBytes(folder.File(lookAlikeFolder + u"/inside")), "other");
}

// ---- Single file calls that fail ----------------------------------------------------------

// Several pieces long, so that a read can fail after the first ones were handed over.
std::u16string LongText() {
  std::u16string text;
  for (int k = 0; k < 40'000; ++k) text += u"ci 1 2 3\r\n";
  return text;
}

struct ReadFault {
  const char* name;
  FileFault fault;
  bool whole;
};

TEST(ReadTextLines, ReadThatFailsMidwayIsNoRead) {
  const ReadFault cases[] = {
      {"SecondPieceFails", {FileCall::Read, 2, SystemError(TErrorName::Io)}, false},
      {"InterruptedOnceIsReadAgain",
       {FileCall::Read, 2, SystemError(TErrorName::Interrupted)},
       true},
      {"InterruptedForEverEnds",
       {FileCall::Read, 2, SystemError(TErrorName::Interrupted), true},
       false},
      {"CloseFailingAfterTheEnd", {FileCall::Close, 1, SystemError(TErrorName::Io)}, true},
  };
  const std::u16string name = WriteTempFile(LongText());
  for (const ReadFault& c : cases) {
    SCOPED_TRACE(c.name);
    FailingFileCalls calls;
    calls.Inject(c.fault);
    InstalledFileCalls installed(calls);
    bool utf8 = false;
    int lines = 0;
    const bool whole = ReadTextLines(name, utf8, [&lines](std::u16string_view) { ++lines; });
    EXPECT_EQ(whole, c.whole);
    if (c.whole) {
      EXPECT_EQ(lines, 40'000);
    }
    EXPECT_EQ(calls.OpenHandles(), 0u);
  }
}

struct SaveFault {
  const char* name;
  FileFault fault;
  bool saved;
};

// Each call of the save once interrupted is made again and the save goes through; one that is
// interrupted every time ends the save, which leaves the old file as it was.
TEST(SaveTextFile, InterruptedCallsAreMadeAgainButNotForEver) {
  const TSystemError interrupted = SystemError(TErrorName::Interrupted);
  const SaveFault cases[] = {
      {"CreateNewOnce", {FileCall::CreateNew, 1, interrupted}, true},
      {"WriteAtOnce", {FileCall::WriteAt, 1, interrupted}, true},
      {"FlushOnce", {FileCall::Flush, 1, interrupted}, true},
      {"ReplaceOnce", {FileCall::Replace, 1, interrupted}, true},
      {"CloseAfterTheFlush", {FileCall::Close, 1, interrupted}, true},
      {"CloseFailingAfterTheFlush", {FileCall::Close, 1, SystemError(TErrorName::Io)}, true},
      {"WriteAtForEver", {FileCall::WriteAt, 1, interrupted, true}, false},
      {"FlushForEver", {FileCall::Flush, 1, interrupted, true}, false},
      {"ReplaceForEver", {FileCall::Replace, 1, interrupted, true}, false},
  };
  for (const SaveFault& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, "old");
    FailingFileCalls calls;
    calls.Inject(c.fault);
    TSaveResult saved;
    {
      InstalledFileCalls installed(calls);
      saved = SaveTextFile(name, u"hq\r\n", false);
    }
    EXPECT_EQ(static_cast<bool>(saved), c.saved);
    EXPECT_EQ(ReadBytes(name), c.saved ? "hq\r\n" : "old");
    EXPECT_EQ(FolderNames(folder.Path()).size(), 1u);
    EXPECT_EQ(calls.OpenHandles(), 0u);
  }
}

// The disk fails the save, then the removal of its temporary file: the one file the save could
// not take away stays, under a name that tells a later start-up whose it is, and the target is
// as it was.
TEST(SaveTextFile, TemporaryFileThatCannotBeRemovedIsOnlyOneOfOurs) {
  TempFolder folder;
  const std::u16string name = folder.File(u"q208.dat");
  WriteBytes(name, "old");
  FailingFileCalls calls;
  calls.Inject({FileCall::Flush, 1, SystemError(TErrorName::Io)});
  calls.Inject({FileCall::Remove, 1, SystemError(TErrorName::Io), true});
  {
    InstalledFileCalls installed(calls);
    EXPECT_FALSE(SaveTextFile(name, u"hq\r\n", false));
  }
  EXPECT_EQ(ReadBytes(name), "old");
  const std::vector<std::filesystem::path> names = FolderNames(folder.Path());
  ASSERT_EQ(names.size(), 2u);
  const std::u16string left = PathText(names[0] == "q208.dat" ? names[1] : names[0]);
  EXPECT_TRUE(left.starts_with(u"~q208-" + IntToText(static_cast<int>(CurrentProcessId())) + u"-"))
      << Utf16ToUtf8(left);
  EXPECT_EQ(calls.OpenHandles(), 0u);
}

struct InPlaceText {
  const char* name;
  std::string old;
  std::u16string fresh;
};

const InPlaceText kInPlaceTexts[] = {
    {"Shorter", std::string(300'000, 'o'), u"hd\r\n1 2 3 4\r\n"},
    {"Longer", "old", std::u16string(300'000, u'n')},
};

// Without an interim line, as the settings are saved: a crash can come at any call. Up to the one
// write of the new text the file holds the old text whole; from then on it starts with the whole
// new text (the old tail is cut off last), which a reader of a fixed number of lines takes whole.
TEST(SaveTextFile, RewriteInPlaceWithoutInterimLineWritesTheWholeNewTextInOneGo) {
  for (const InPlaceText& c : kInPlaceTexts) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::u16string name = folder.File(u"q208.dat");
    WriteBytes(name, c.old);
    const std::string fresh = Utf16ToAnsi(c.fresh);
    FailingFileCalls calls;
    calls.RefuseNewFiles = true;
    int writesSeen = 0;
    calls.BeforeCall = [&](FileCall kind, int) {
      const std::string now = ReadBytes(name);
      EXPECT_TRUE(now == c.old || now.starts_with(fresh)) << FileCallName(kind);
      if (kind == FileCall::WriteAt) ++writesSeen;
    };
    TSaveResult saved;
    {
      InstalledFileCalls installed(calls);
      saved = SaveTextFile(name, c.fresh, false);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadBytes(name), fresh);
    EXPECT_EQ(writesSeen, 1);
  }
}

// Whatever call of the rewrite fails once, the old text is put back whole: cut to nothing first,
// a full disk would leave the user's twenty patterns at 0 bytes. With an interim line the old
// text goes back the same way, the new text's first bytes first; where that cannot be flushed
// either, the roll-back stops with the file reading as the interim line.
TEST(SaveTextFile, FailedRewriteInPlaceKeepsTheOldText) {
  const TSystemError io = SystemError(TErrorName::Io);
  const TSystemError full = SystemError(TErrorName::NoSpace);
  const FileFault faults[] = {
      {FileCall::OpenToRead, 1, io},
      {FileCall::Read, 1, io},
      {FileCall::OpenToRewrite, 1, io},
      {FileCall::WriteAt, 1, full},
      {FileCall::Truncate, 1, io},
      {FileCall::Flush, 1, io},
      {FileCall::Flush, 1, SystemError(TErrorName::Interrupted), true},
      // Written with the interim line, the text's last write and its flush come after the cut.
      {FileCall::WriteAt, 3, full},
      {FileCall::Flush, 3, io},
      // A write that takes nothing and says nothing: made again, it would never end.
      {FileCall::WriteAt, 1, kNoError, false, ShortWrite::TakesNone},
  };
  for (const std::string_view interimLine : {std::string_view(), std::string_view("hq")}) {
    for (const InPlaceText& c : kInPlaceTexts) {
      for (const FileFault& fault : faults) {
        // A longer text needs no cut, so there is no Truncate to fail; without an interim line
        // the text is one write with one flush.
        if (fault.kind == FileCall::Truncate && c.old.size() < c.fresh.size()) continue;
        if (interimLine.empty() && fault.number > 1) continue;
        SCOPED_TRACE(std::string(c.name) + " " + std::string(FileCallName(fault.kind)) + " " +
                     std::to_string(fault.number) + (fault.fromThenOn ? " from then on" : "") +
                     (interimLine.empty() ? "" : ", interim line"));
        TempFolder folder;
        const std::u16string name = folder.File(u"q208.dat");
        WriteBytes(name, c.old);
        FailingFileCalls calls;
        calls.RefuseNewFiles = true;
        calls.RefuseRemovals = true;
        calls.Inject(fault);
        TSaveResult saved;
        {
          std::string units;
          AppendUnitsAsUtf8(c.fresh, units);
          InstalledFileCalls installed(calls);
          saved = SaveUnitsFile(name, units, false, interimLine);
        }
        EXPECT_FALSE(saved);
        const TSystemError told =
            fault.error != kNoError ? fault.error : SystemError(TErrorName::Io);
        EXPECT_EQ(saved.reason, ErrorReason(told));
        EXPECT_GE(calls.Failed(), 1);  // the fault came
        if (!interimLine.empty() && fault.fromThenOn) {
          EXPECT_TRUE(ReadBytes(name).starts_with("hq\r\n"));
        } else {
          EXPECT_EQ(ReadBytes(name), c.old);
        }
        EXPECT_EQ(calls.OpenHandles(), 0u);
      }
    }
  }
}

}  // namespace
