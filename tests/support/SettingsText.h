// The settings file q208.dat as tests write it for the run to read and read back what the run
// saved: every line by its number, in the layout the run keeps. Free of GoogleTest and of the
// support library, so that the fuzz target may use it too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "tool/Unit1.h"

class SettingsText {
 public:
  static constexpr int kLeft = 1, kTop = 2, kRow = 3, kAttributes = 4, kBothEnds = kSettingsLines;
  // Each row takes its count, its pitches and its comment.
  static constexpr int CountLine(int row) {
    return kSettingsFirstRowLine + kSettingsLinesPerRow * (row - 1);
  }
  static constexpr int PitchLine(int row, int k) { return CountLine(row) + k; }
  static constexpr int CommentLine(int row) { return CountLine(row) + kPitchesPerRow + 1; }

  // `count` empty lines: a file that ends early when count is under kSettingsLines.
  explicit SettingsText(int count = kSettingsLines) : lines_(static_cast<std::size_t>(count)) {}

  // What the run saves when nothing was ever changed.
  static SettingsText Defaults() {
    SettingsText s;
    // Whole strings moved in: assigning the short literals in place made one compiler see an
    // overlapping copy that cannot happen.
    const auto set = [&s](int number, const char16_t* value) { s[number] = std::u16string(value); };
    set(kLeft, u"50");
    set(kTop, u"50");
    set(kRow, u"1");
    set(kAttributes, u"0");
    for (int r = 1; r <= kPatternRows; ++r) set(CountLine(r), u"0");
    set(kBothEnds, u"0");
    return s;
  }

  // The lines of a saved file, split at CR LF, without the UTF-8 mark. A last line without its
  // line end is left out, as a file cut short would show.
  static SettingsText Saved(std::string_view bytes) {
    SettingsText s(0);
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string_view::npos; at = end + 2) {
      s.lines_.push_back(Utf8ToUtf16(bytes.substr(at, end - at)));
    }
    return s;
  }

  // Line `number`, counted from 1 as the file's layout is.
  std::u16string& operator[](int number) { return lines_[static_cast<std::size_t>(number - 1)]; }
  const std::u16string& operator[](int number) const {
    return lines_[static_cast<std::size_t>(number - 1)];
  }
  int Count() const { return static_cast<int>(lines_.size()); }

  // Every line ended with CR LF.
  std::u16string Text() const {
    std::u16string text;
    for (const std::u16string& line : lines_) text += line + u"\r\n";
    return text;
  }
  // The bytes the run saves: UTF-8 with its mark.
  std::string Utf8Bytes() const { return "\xEF\xBB\xBF" + Utf16ToUtf8(Text()); }

 private:
  std::vector<std::u16string> lines_;
};
