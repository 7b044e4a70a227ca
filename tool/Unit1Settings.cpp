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
  std::u16string text;
  bool wasUtf8 = false;
  // People edit this file by hand, and their editors save UTF-8 without a mark.
  if (!LoadTextFile(DatFile, text, wasUtf8, TUnmarkedText::Utf8WhenValid, &datUnread_)) return;
  std::vector<std::u16string_view> lines;
  SplitLines(text, lines);

  const int n = std::min<int>(static_cast<int>(lines.size()), kSettingsLines);
  for (int number = 1; number <= n; ++number) {
    const std::u16string_view line = lines[static_cast<std::size_t>(number - 1)];
    if (number == 1) {
      Fmx = StrToIntZ(line);
    } else if (number == 2) {
      Fmy = StrToIntZ(line);
    } else if (number == 3) {
      selN = StrToIntZ(line);
      if (selN < 1 || selN > kPatternRows) selN = 1;
    } else if (number == 4) {
      selA = StrToIntZ(line);
    } else if (number == kSettingsLines) {
      hosei = StrToIntZ(line);
    } else {
      const int offset = number - kSettingsFirstRowLine;
      TPitchRow& row = Rows[static_cast<std::size_t>(offset / kSettingsLinesPerRow) + 1];
      const int k = offset % kSettingsLinesPerRow;
      if (k == 0) {
        row.CntIdx = StrToIntZ(line);
        if (row.CntIdx < 0 || row.CntIdx > 3) row.CntIdx = 0;
      } else if (k <= kPitchesPerRow) {
        row.PitchText[static_cast<std::size_t>(k)] = StripSpaces(line);
      } else {
        row.Comment = StripQuotes(line);
      }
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
  add(IntToText(Fmx));
  add(IntToText(Fmy));
  add(IntToText(selN));
  add(IntToText(selA));
  for (int r = 1; r <= kPatternRows; ++r) {
    const TPitchRow& row = Rows[static_cast<std::size_t>(r)];
    add(IntToText(row.CntIdx));
    for (int k = 1; k <= kPitchesPerRow; ++k)
      add(StripSpaces(row.PitchText[static_cast<std::size_t>(k)]));
    add(WithoutControls(row.Comment));
  }
  add(IntToText(hosei));
  // Replaced atomically: when the save fails the previous settings stay, with the user's
  // twenty patterns in them, and the user learns that this run's are not kept.
  const TSaveResult saved = SaveTextFile(DatFile, text, true);
  if (!saved) ReportSaveFailure(u"設定を保存できませんでした。", DatFile, saved);
}
