// The tool's folder as the host leaves it for a whole run: a small curve or a selection as large as
// a user's drawing, with one curve to dash among many entities that are only carried over, and the
// settings an earlier run saved; and the messages a close may show. For the tests of the close
// and of what a failing disk leaves.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "tests/support/SettingsText.h"
#include "tests/support/Snippet.h"
#include "tool/Unit1.h"

// The messages a run may show, by their first line.
inline const std::u16string kNotMeasured =
    u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
inline const std::u16string kAnswerNotWritten = u"結果を書き込めませんでした。";
inline const std::u16string kSettingsNotSaved = u"設定を保存できませんでした。";

// A message's lines: for a failed save, the heading, the file and the system's reason.
inline std::vector<std::u16string> MessageLines(const std::u16string& message) {
  std::vector<std::u16string> lines(1);
  for (const char16_t c : message) {
    if (c == u'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// The first line of each message, in the order they were shown.
inline std::vector<std::u16string> Headings(const std::vector<std::u16string>& messages) {
  std::vector<std::u16string> headings;
  headings.reserve(messages.size());
  for (const std::u16string& m : messages) headings.push_back(MessageLines(m).front());
  return headings;
}

// A curve 10 long; the pattern 3, 2 draws it as two lines and a point.
inline const std::u16string kShortCurve = u"hp1 0 0\r\n0 0 10 0\r\n";
// An earlier run's settings that only place the window: a block holds them with room to spare.
inline const std::string kPlacingSettings = [] {
  SettingsText s(2);
  s[SettingsText::kLeft] = u"120";
  s[SettingsText::kTop] = u"130";
  return s.Utf8Bytes();
}();

// The exchange file's text: indicated point 1 at the start of a staircase of `curveLines` lines,
// each 10 long, in colour 6; then `others` lines, circles, arcs, texts and points in colour 2,
// which no end of the curve joins, each text `noteLength` characters longer than its number. The
// curve comes first, so that a selection read only in part still has it and is told apart from
// the whole by what follows.
inline std::u16string MakeSelection(int curveLines, int others, int noteLength = 0) {
  const std::u16string note(static_cast<std::size_t>(noteLength), u'字');
  std::u16string text;
  const auto line = [&text](std::initializer_list<std::u16string_view> pieces) {
    for (const std::u16string_view piece : pieces) text += piece;
    text += u"\r\n";
  };
  for (const char16_t* attribute : {u"hp1 0 0", u"lg0", u"ly0", u"lc6", u"lt1"}) line({attribute});
  int x = 0, y = 0;
  for (int k = 0; k < curveLines; ++k) {
    const int nx = k % 2 == 0 ? x + 10 : x, ny = k % 2 == 0 ? y : y + 10;
    line({IntToText(x), u" ", IntToText(y), u" ", IntToText(nx), u" ", IntToText(ny)});
    x = nx;
    y = ny;
  }
  line({u"lc2"});
  for (int k = 0; k < others; ++k) {
    // Below the curve, which only climbs from the origin.
    const std::u16string ax = IntToText(k * 37 % 5000), ay = IntToText(-100 - k * 53 % 4000);
    switch (k % 5) {
      case 0:
        line({ax, u" ", ay, u" ", IntToText(k * 37 % 5000 + 25), u" -50"});
        break;
      case 1:
        line({u"ci ", ax, u" ", ay, u" 12.5"});
        break;
      case 2:
        line({u"ci ", ax, u" ", ay, u" 20 30 150 1 0"});
        break;
      case 3:
        line({u"ch ", ax, u" ", ay, u" 1 0 \"注記", IntToText(k), note});
        break;
      default:
        line({u"pt ", ax, u" ", ay});
        break;
    }
  }
  return text;
}

// An earlier run's settings: the window at 120, 130, and a pattern the user keeps in row 2 and
// chose last time. Row 1 holds longer pitches than StartAndAccept types there, so that the new
// settings are shorter than the old and a rewrite in place has to cut the file.
inline std::string OldSettingsBytes() {
  SettingsText s = SettingsText::Defaults();
  s[SettingsText::kLeft] = u"120";
  s[SettingsText::kTop] = u"130";
  s[SettingsText::kRow] = u"2";
  s[SettingsText::CountLine(1)] = u"3";
  for (int k = 1; k <= 8; ++k) s[SettingsText::PitchLine(1, k)] = u"12.500";
  s[SettingsText::CountLine(2)] = u"1";
  for (int k = 1; k <= 4; ++k) s[SettingsText::PitchLine(2, k)] = k % 2 == 1 ? u"4" : u"1.5";
  s[SettingsText::CommentLine(2)] = u"一点鎖線";
  return s.Utf8Bytes();
}

struct HostFolder {
  TempFolder folder;
  std::u16string exePath = folder.File(u"q208");
  std::u16string exchange = folder.File(u"JWC_TEMP.TXT");
  std::u16string settings = folder.File(u"q208.dat");

  HostFolder(const std::string& selection, const std::string& oldSettings) {
    Refill(selection, oldSettings);
  }
  void Refill(const std::string& selection, const std::string& oldSettings) const {
    WriteBytes(exchange, selection);
    WriteBytes(settings, oldSettings);
  }
};

// What the window shows after the user chose row 1 and typed it as 3, 2.
inline TDialogValues Row1As3And2(const TDashRun& run) {
  TDialogValues shown = run.DialogValues();
  shown.ChosenRow = 1;
  shown.Rows[1].CntIdx = 0;
  shown.Rows[1].PitchText = {u"", u"3", u"2"};
  return shown;
}

// The start-up, then OK on row 1 typed as 3, 2: what Button1Click answers.
inline bool StartAndAccept(TDashRun& run, const std::u16string& exePath) {
  run.FormShow(exePath);
  return run.Button1Click(Row1As3And2(run));
}

// A file's bytes, none when it is not there (or is no file).
inline std::optional<std::string> BytesIfThere(const std::u16string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(fileName), ec)) return std::nullopt;
  return ReadBytes(fileName);
}
