// Test fixtures as small exchange-file snippets: written to a private temporary folder in the
// encoding a test asks for, and read back as bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

enum class SnippetEncoding { Utf8Bom, Utf16LE, Utf16BE, Ansi };

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The folder with a trailing separator, as the tool keeps its own folder.
  std::u16string Dir() const;
  std::u16string File(std::u16string_view name) const;

 private:
  std::filesystem::path path_;
};

// `text` as the bytes of a file in that encoding, with its byte-order mark.
std::string EncodedText(std::u16string_view text,
                        SnippetEncoding encoding = SnippetEncoding::Utf8Bom);
// Writes `text` into a new file of a process-wide temporary folder and returns its name.
// Line ends are written as they stand in `text`.
std::u16string WriteTempFile(std::u16string_view text,
                             SnippetEncoding encoding = SnippetEncoding::Utf8Bom);
// The same, into a named file.
void WriteTextAs(const std::u16string& fileName, std::u16string_view text,
                 SnippetEncoding encoding = SnippetEncoding::Utf8Bom);
void WriteBytes(const std::u16string& fileName, std::string_view bytes);
std::string ReadBytes(const std::u16string& fileName);
std::string ReadBytes(const std::filesystem::path& file);
