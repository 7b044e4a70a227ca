/*
 * Turns test text into the exact bytes of a file and carries bytes to and from the disk.
 * WriteTempFile picks an unused name and passes it to WriteTextAs, which encodes through
 * EncodedText and leaves the writing to WriteBytes; ReadBytes returns the bytes undecoded.
 */
#include "tests/support/Snippet.h"

#include <atomic>
#include <fstream>
#include <random>
#include <system_error>

#include "common/MyFunc.h"

namespace {

std::filesystem::path NewUniqueFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  for (;;) {
    auto p = base / ("q208-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    // True only when this call made the folder. A name that already exists gives false and the
    // loop draws another, so two test processes never share a folder.
    if (std::filesystem::create_directory(p, ec)) return p;
  }
}

}  // namespace

std::string EncodedText(std::u16string_view text, SnippetEncoding encoding) {
  switch (encoding) {
    case SnippetEncoding::Utf8Bom:
      return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
    case SnippetEncoding::Ansi:
      return Utf16ToAnsi(text);
    case SnippetEncoding::Utf16LE:
    case SnippetEncoding::Utf16BE: {
      const bool le = encoding == SnippetEncoding::Utf16LE;
      std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        // U+3042 becomes 42 30 in little-endian order and 30 42 in big-endian. Surrogates are
        // swapped unit by unit, so their order within a pair stays.
        out += le ? lo : hi;
        out += le ? hi : lo;
      }
      return out;
    }
  }
  return {};
}

TempFolder::TempFolder() : path_(NewUniqueFolder()) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempFolder::Dir() const { return path_.u16string() + u"/"; }

std::u16string TempFolder::File(std::u16string_view name) const {
  return Dir() + std::u16string(name);
}

std::u16string WriteTempFile(std::u16string_view text, SnippetEncoding encoding) {
  // Made at the first call and removed at normal process exit, so returned names stay usable
  // throughout the tests.
  static TempFolder folder;
  static std::atomic<unsigned> counter{0};
  std::u16string name = folder.File(u"snippet" + IntToText(static_cast<int>(counter++)) + u".txt");
  WriteTextAs(name, text, encoding);
  return name;
}

void WriteTextAs(const std::u16string& fileName, std::u16string_view text,
                 SnippetEncoding encoding) {
  WriteBytes(fileName, EncodedText(text, encoding));
}

void WriteBytes(const std::u16string& fileName, std::string_view bytes) {
  std::ofstream out(std::filesystem::path(fileName), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::u16string& fileName) { return ReadBytes(PathOf(fileName)); }

// Straight from the disk, never through a double of the file calls that a test has put in place:
// a test's own look at a file is not one of the run's calls.
std::string ReadBytes(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  std::string bytes;
  char buffer[1 << 16];
  // The last block is usually short: read then fails, yet gcount still tells what arrived. With
  // 70000 bytes the passes take 65536 and 4464, and a third finds 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}
