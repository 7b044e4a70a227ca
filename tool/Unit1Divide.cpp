// The run's own part of the division: what both of its divisions check and leave behind, and
// DivideCurve, which walks the curve again.
#include <utility>
#include <vector>

#include "tool/Unit1.h"

bool TDashRun::CanDivide() const { return pn != 0 && JG && PatternUsable(pt); }

// A division that stopped short never reached the rest of the chain, which stays usable and so
// goes back to the host as it was. Only a pattern that no OK accepts gets here, so the end
// points are found again rather than kept for every walk.
void TDashRun::EndDivision(const TWalk& walk, std::size_t walked) {
  if (walked < walk.steps.size()) {
    const TWalkedElements unwalked = WalkedElements(walk, *JG, walked);
    for (TPntField& e : pnt) {
      if (unwalked.Has(e.t1, e.n)) e.fl = true;
    }
  }
  SetStatus(u"");
}

void TDashRun::DivideCurve(double x, double y, double offset, int& count,
                           std::vector<TPntField2>& list, double& ex, double& ey) {
  ex = 0;
  ey = 0;
  count = 0;
  list.clear();
  if (!CanDivide()) return;
  SetStatus(u"分割開始点を検索中です");
  const TWalk walk = WalkCurve({x, y});
  if (walk.steps.empty()) return;
  TDashes d = DivideWalk(walk, *JG, pt, offset);
  count = static_cast<int>(d.list.size());
  list = std::move(d.list);
  ex = d.end.x;
  ey = d.end.y;
  EndDivision(walk, d.walked);
}
