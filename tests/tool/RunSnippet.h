// Runs built from exchange-file snippets, as the start-up would build them, and the answer
// lines they leave in the exchange file.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "tests/support/RunAccess.h"
#include "tests/support/Snippet.h"
#include "tool/Unit1.h"

inline std::unique_ptr<TJGdata> ReadSnippet(std::u16string_view text) {
  auto jg = std::make_unique<TJGdata>();
  jg->OpenTempFile(WriteTempFile(text));
  jg->S_Init();
  return jg;
}

// The run as the start-up leaves it on the snippet: its curve measured, with its findings.
inline double StartSnippet(TDashRun& run, std::u16string_view text) {
  run.TakeSelection(ReadSnippet(text));
  return TDashRunTestAccess::LenA(run);
}

// Not the start-up: the snippet in a fresh store with every end point listed, whatever its
// attributes, and no curve measured, for tests that walk it from points of their own.
inline void LoadSnippet(TDashRun& run, std::u16string_view text) {
  TDashRunTestAccess::JG(run) = ReadSnippet(text);
  run.ListEndPoints();
}

// Measures from indicated point 1, as the start-up does.
inline double MeasureFromPoint1(TDashRun& run) {
  TDashRunTestAccess::LenA(run) = run.MeasureCurve(TDashRunTestAccess::JG(run)->IPoints[1].x,
                                                   TDashRunTestAccess::JG(run)->IPoints[1].y);
  return TDashRunTestAccess::LenA(run);
}

inline TLinePitch Pattern(std::initializer_list<double> values) {
  TLinePitch pt;
  for (double v : values) {
    ++pt.n;
    pt.p[static_cast<std::size_t>(pt.n)] = v;
    pt.ptn += v;
  }
  return pt;
}

// The answer the close wrote into the exchange file of `folder`, line by line.
inline std::vector<std::u16string> AnswerLines(const TempFolder& folder) {
  const TLoadedText answer = LoadTextFile(folder.File(u"JWC_TEMP.TXT"));
  std::vector<std::u16string> lines;
  for (std::size_t at = 0; at < answer.text.size();) {
    const std::size_t end = std::min(answer.text.find(u"\r\n", at), answer.text.size());
    lines.push_back(answer.text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A tangle of short lines and arcs on a coarse grid: many joints shared by several ends, and
// ends just inside and just outside the tolerance, so that branches and refusals are
// everywhere.
inline std::u16string Tangle(unsigned seed, int elements, int colours) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> cell(0, 6), colour(1, colours), nudge(0, 3);
  const double nudges[] = {0, 1e-10, -0.9e-10, 3e-10};
  std::u16string text = u"hp1 0 0\n";
  for (int i = 0; i < elements; ++i) {
    text += u"lc" + IntToText(colour(random)) + u"\n";
    const double x1 = cell(random) + nudges[nudge(random)], y1 = cell(random);
    const double x2 = cell(random), y2 = cell(random) + nudges[nudge(random)];
    if (i % 5 == 4) {
      text += u"ci " + FloatToText(x1) + u" " + FloatToText(y1) + u" 1 " + IntToText(90 * (i % 4)) +
              u" " + IntToText(90 * (i % 4) + 90) + u" 1 0\n";
    } else {
      text += FloatToText(x1) + u" " + FloatToText(y1) + u" " + FloatToText(x2) + u" " +
              FloatToText(y2) + u"\n";
    }
  }
  return text;
}
