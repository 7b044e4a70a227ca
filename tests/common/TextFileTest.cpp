// Text files as the host and the tool exchange them: encodings in both directions, loading
// with the byte-order mark, splitting into lines, and saving without ever leaving half a file.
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
#include "support/FolderNames.h"
#include "support/Snippet.h"
#include "support/TestSystem.h"

namespace {

using namespace std::string_view_literals;

struct Utf8Case {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
};

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "ci 1 2", u"ci 1 2"},
    {"TwoThreeAndFourBytes", "\xC3\xA9\xE5\x9B\xB3\xF0\x9F\x98\x80", u"é図😀"},
    {"StrayContinuationByte", "a\x80z", u"a\uFFFDz"},
    {"ImpossibleBytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"TruncatedSequenceThenAscii",
     "\xE5\x9B"
     "a",
     u"\uFFFDa"},
    {"TruncatedAtTheEnd", "a\xF0\x9F\x98", u"a\uFFFD"},
    {"OverlongSlash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"NulPassesThrough", "a\0b"sv, u"a\0b"sv},
};

TEST(Utf8ToUtf16, DecodesAndReplacesEachBrokenSequenceOnce) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
  }
}

TEST(Utf16ToUtf8, EncodesAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"é図😀 ci"), "\xC3\xA9\xE5\x9B\xB3\xF0\x9F\x98\x80 ci");
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        u"b\xDC00"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDBFF"), "\xEF\xBF\xBD");
}

struct AnsiCase {
  const char* name;
  std::string_view bytes;
  std::u16string_view text;
};

// Both directions: these bytes and this text are each other's image in cp932.
const AnsiCase kAnsiCases[] = {
    {"Ascii", "lc10 255\\~", u"lc10 255\\~"},
    {"Hiragana", "\x82\xA0\x82\xA2", u"あい"},
    {"HalfWidthKatakana", "\xB1\xDF", u"ｱﾟ"},
    {"TrailByteInTheAsciiRange", "\x83\x5C\x95\x5C", u"ソ表"},
    {"MicrosoftExtensions", "\x87\x40\xFA\x5C", u"①纊"},
    {"FullWidthSpace", "\x81\x40", u"　"},
};

TEST(AnsiCodePage, IsCp932BothWays) {
  for (const AnsiCase& c : kAnsiCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnsiToUtf16(c.bytes), c.text);
    EXPECT_EQ(Utf16ToAnsi(c.text), c.bytes);
  }
}

TEST(AnsiCodePage, UndecodableBytesBecomeReplacement) {
  EXPECT_EQ(AnsiToUtf16("a\x80"
                        "b\xA0\xFD"),
            u"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(AnsiToUtf16("\x81\x20"
                        "x"),
            u"\uFFFD x");                       // a lead byte with no trail byte
  EXPECT_EQ(AnsiToUtf16("x\x82"), u"x\uFFFD");  // cut off after a lead byte
  // Each byte that does not decode is one U+FFFD, and the next byte starts afresh.
  EXPECT_EQ(AnsiToUtf16("\xA0\x82\xA0\x85\x82\xA0"), u"\uFFFDあ\uFFFDあ");
}

TEST(AnsiCodePage, UnencodableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToAnsi(u"a€b"), "a?b");
  EXPECT_EQ(Utf16ToAnsi(u"éあ"), "?\x82\xA0");  // no "e" that merely looks alike
  EXPECT_EQ(Utf16ToAnsi(u"😀あ"), "?\x82\xA0");  // one mark for the whole pair
  EXPECT_EQ(Utf16ToAnsi(u"\xD800x\xDC00"), "?x?");
}

struct SplitCase {
  const char* name;
  std::u16string_view text;
  std::vector<std::u16string_view> lines;
};

const SplitCase kSplitCases[] = {
    {"Empty", u"", {}},
    {"LastLineWithoutEnd", u"a\r\nb", {u"a", u"b"}},
    {"FinalEndAddsNothing", u"a\n", {u"a"}},
    {"EveryKindOfEnd", u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
    {"LfCrIsTwoEnds", u"a\n\rb", {u"a", u"", u"b"}},
    {"EmptyLinesCount", u"\n\n", {u"", u""}},
};

TEST(SplitLines, EndsLinesAtCrLfCrAndLf) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string_view> lines = {u"stale"};
    SplitLines(c.text, lines);
    EXPECT_EQ(lines, c.lines);
  }
}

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
  if (!SystemHasPermissionBits()) GTEST_SKIP() << "the read-only mark is tested under Wine";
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

}  // namespace
