// The run's own part of the division: DivideCurve, which walks the curve again, and the
// elements a division did not reach made usable again.
#include <utility>
#include <vector>

#include "tool/Unit1.h"

// A division that stopped short never reached the rest of the chain, which stays usable and so
// goes back to the host as it was. Only a pattern that no OK accepts gets here, so the end
// points are found again rather than kept for every walk.
void TDashRun::GiveBackUnwalked(const TWalk& walk, std::size_t walked) {
  const TWalkedElements unwalked = WalkedElements(walk, *JG, walked);
  for (TPntField& e : pnt) {
    if (unwalked.Has(e.t1, e.n)) e.fl = true;
  }
}

void TDashRun::DivideCurve(double x, double y, double offset, int& count,
                           std::vector<TPntField2>& list, double& ex, double& ey) {
  ex = 0;
  ey = 0;
  count = 0;
  list.clear();
  if (pn == 0 || !JG || !PatternUsable(pt)) return;
  SetStatus(u"分割開始点を検索中です");
  const TWalk walk = WalkCurve(x, y);
  if (walk.steps.empty()) return;
  TDashes d = DivideWalk(walk, *JG, pt, offset);
  if (d.walked < walk.steps.size()) GiveBackUnwalked(walk, d.walked);
  count = static_cast<int>(d.list.size());
  list = std::move(d.list);
  ex = d.end.x;
  ey = d.end.y;
  SetStatus(u"");
}
