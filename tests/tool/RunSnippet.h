// Runs built from exchange-file snippets, as the start-up would build them, and the output
// lines they leave in the store.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
