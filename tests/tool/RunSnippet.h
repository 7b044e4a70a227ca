// Runs built from exchange-file snippets, as the start-up would build them, and the output
// lines they leave in the store.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "support/Snippet.h"
#include "tool/Unit1.h"

// Reads the snippet into a fresh store and lists its end points; the curve is not measured.
inline void LoadSnippet(TDashRun& run, std::u16string_view text) {
  run.JG = std::make_unique<TJGdata>();
  run.JG->OpenTempFile(WriteTempFile(text));
  run.JG->S_Init();
  run.ListEndPoints();
}

// Measures from indicated point 1, as the start-up does.
inline double MeasureFromPoint1(TDashRun& run) {
  run.LenA = run.MeasureCurve(run.JG->IPoints[1].x, run.JG->IPoints[1].y);
  return run.LenA;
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

inline std::vector<std::u16string> OutputLines(const TJGdata& jg) {
  std::vector<std::u16string> lines;
  lines.reserve(static_cast<std::size_t>(std::max(jg.t_MemN, 0)));
  for (int k = 0; k < jg.t_MemN; ++k) lines.emplace_back(jg.t_Mem[k]);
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
