// The settings file beside the executable: the window position, the chosen row, the two options
// and the twenty pitch patterns, one value per line in a fixed order.
#include <algorithm>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "tool/Unit1.h"

namespace {

// A line break inside a comment would shift every later line of the file.
std::u16string WithoutControls(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c >= u' ') out.push_back(c);
  }
  return out;
}

// What one line of the settings file holds; its number alone says which.
struct TSettingsLine {
  enum class TValue { Left, Top, Row, Attributes, Count, Pitch, Comment, BothEnds };
  TValue value = TValue::Left;
  int row = 0, pitch = 0;  // the pattern row 1..20 and the pitch 1..8 it belongs to
};

// The file's lines in their order, written once for the reader and the writer: left, top, row,
// attributes option; then each row as its count, its pitches and its comment; last the
// both-ends option.
const std::vector<TSettingsLine>& SettingsLines() {
  using enum TSettingsLine::TValue;
  static const std::vector<TSettingsLine> lines = [] {
    std::vector<TSettingsLine> l = {{Left}, {Top}, {Row}, {Attributes}};
    for (int r = 1; r <= kPatternRows; ++r) {
      l.push_back({Count, r});
      for (int k = 1; k <= kPitchesPerRow; ++k) l.push_back({Pitch, r, k});
      l.push_back({Comment, r});
    }
    l.push_back({BothEnds});
    return l;
  }();
  return lines;
}

}  // namespace

void TDashRun::OpenDatFile() {
  Fmx = 50;
  Fmy = 50;
  selN = 1;
  selA = 0;
  hosei = 0;
  Rows = {};
  datUnread_.clear();

  if (!FileExistsSafe(DatFile)) return;
  // People edit this file by hand, and their editors save UTF-8 without a mark.
  const TLoadedText loaded = LoadTextFile(DatFile, TUnmarkedText::Utf8WhenValid);
  if (!loaded) {
    datUnread_ = loaded.whyNot;
    return;
  }
  const std::u16string& text = loaded.text;
  std::vector<std::u16string_view> lines;
  SplitLines(text, lines);

  // Lines past the last the table knows change nothing; a short file leaves the rest as they were.
  const std::vector<TSettingsLine>& table = SettingsLines();
  const std::size_t n = std::min(lines.size(), table.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::u16string_view line = lines[i];
    const TSettingsLine& at = table[i];
    TPitchRow& row = Rows[static_cast<std::size_t>(at.row)];
    switch (at.value) {
      using enum TSettingsLine::TValue;
      case Left:
        Fmx = StrToIntZ(line);
        break;
      case Top:
        Fmy = StrToIntZ(line);
        break;
      case Row:
        selN = StrToIntZ(line);
        if (selN < 1 || selN > kPatternRows) selN = 1;
        break;
      case Attributes:
        selA = StrToIntZ(line);
        break;
      case Count:
        row.CntIdx = StrToIntZ(line);
        if (row.CntIdx < 0 || row.CntIdx > 3) row.CntIdx = 0;
        break;
      case Pitch:
        row.PitchText[static_cast<std::size_t>(at.pitch)] = StripSpaces(line);
        break;
      case Comment:
        row.Comment = StripQuotes(line);
        break;
      case BothEnds:
        hosei = StrToIntZ(line);
        break;
    }
  }
}

void TDashRun::SaveDatFile() {
  // The run started from the defaults because the file could not be read (a failing disk, say),
  // not because there was none: saved over it, the defaults would take the user's twenty
  // patterns with them.
  if (!datUnread_.empty()) {
    ReportSaveFailure(u"設定を保存できませんでした。", DatFile, TSaveResult{false, datUnread_});
    return;
  }
  std::u16string text;
  const auto add = [&text](std::u16string_view line) {
    text += line;
    text += u"\r\n";
  };
  for (const TSettingsLine& at : SettingsLines()) {
    const TPitchRow& row = Rows[static_cast<std::size_t>(at.row)];
    switch (at.value) {
      using enum TSettingsLine::TValue;
      case Left:
        add(IntToText(Fmx));
        break;
      case Top:
        add(IntToText(Fmy));
        break;
      case Row:
        add(IntToText(selN));
        break;
      case Attributes:
        add(IntToText(selA));
        break;
      case Count:
        add(IntToText(row.CntIdx));
        break;
      case Pitch:
        add(StripSpaces(row.PitchText[static_cast<std::size_t>(at.pitch)]));
        break;
      case Comment:
        add(WithoutControls(row.Comment));
        break;
      case BothEnds:
        add(IntToText(hosei));
        break;
    }
  }
  // Replaced atomically: when the save fails the previous settings stay, with the user's
  // twenty patterns in them, and the user learns that this run's are not kept.
  const TSaveResult saved = SaveTextFile(DatFile, text, true);
  if (!saved) ReportSaveFailure(u"設定を保存できませんでした。", DatFile, saved);
}
