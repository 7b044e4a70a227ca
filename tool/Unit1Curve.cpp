// The curve's end points, the choice of its start, the walk along the chain of joints and the
// curve's length.
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include "common/MyFunc.h"
#include "tool/Preview.h"
#include "tool/Unit1.h"

namespace {

constexpr double kJoinTolerance = 1e-10;  // end points this close in x and in y are one joint
constexpr double kDegenerateArc = 1e-10;  // a radius or flatness at most this has no curve
constexpr double kCellsPerUnit = 1024.0;  // a power of two, so scaling a coordinate is exact
// Keys stay well inside a 64-bit integer. Past this (about 3.9e15 units) neighbouring numbers
// lie 0.5 or more apart, so only an equal coordinate is within the tolerance.
constexpr double kCellLimit = 4.0e18;
constexpr double kQueryMargin = 2 * kJoinTolerance;  // covers the rounding of the joint test

bool SameJoint(TPoint a, TPoint b) { return SamePoint(a.x, a.y, b.x, b.y, kJoinTolerance); }

TPoint PointOf(const TPntField& e) { return {e.x, e.y}; }

TJoinKey KeyOf(const TPntField& e) { return {e.lgrp, e.lay, e.col, e.ltp}; }

bool SameKey(const TPntField& e, const TJoinKey& key) { return KeyOf(e) == key; }

// False when the coordinate has no cell: too far out for the key, or not a number.
bool CellOf(double v, std::int64_t& cell) {
  const double scaled = std::floor(v * kCellsPerUnit);
  if (!(std::fabs(scaled) < kCellLimit)) return false;
  cell = static_cast<std::int64_t>(scaled);
  return true;
}

// Where a coordinate is filed along one axis: its cell, or where the cells stop its own bit
// pattern, marked exact.
struct TAxisKey {
  std::int64_t key = 0;
  bool exact = false;
};
// None for infinities and NaN: their difference from anything is never within the tolerance, so
// they can never be a joint.
std::optional<TAxisKey> AxisKey(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  TAxisKey k;
  k.exact = !CellOf(v, k.key);
  if (k.exact) k.key = std::bit_cast<std::int64_t>(v);
  return k;
}

std::uint64_t Spread(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBULL;
  h ^= h >> 31;
  return h;
}

std::uint64_t Pack(int high, int low) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 |
         static_cast<std::uint32_t>(low);
}

// Every field reaches every bit, since the table keeps only the low ones.
std::uint64_t KeyHash(std::int64_t kx, std::int64_t ky, bool exactX, bool exactY,
                      const TJoinKey& key) {
  return Spread(static_cast<std::uint64_t>(kx) * 0x9E3779B97F4A7C15ULL +
                static_cast<std::uint64_t>(ky) * 0xC2B2AE3D27D4EB4FULL +
                Pack(key.lgrp, key.lay) * 0x165667B19E3779F9ULL +
                Pack(key.col, key.ltp) * 0xD6E8FEB86659FD93ULL + (exactX ? 1U : 0U) +
                (exactY ? 2U : 0U));
}

// Where the walk is on an arc, as an angle of the arc's own unflattened and untilted frame.
double FrameAngleDeg(const TJwwEntArc& arc, TPoint at) {
  const TPoint q = Rotated(at, {arc.cx, arc.cy}, -arc.ka);
  return AngleOfDeg(q.x - arc.cx, (q.y - arc.cy) / arc.he);
}

std::size_t Index(int i) { return static_cast<std::size_t>(i); }
int LinesOf(const TJGdata& jg) {
  return std::max(std::min<int>(jg.EntLineN, static_cast<int>(jg.EntLine.size())), 0);
}
int ArcsOf(const TJGdata& jg) {
  return std::max(std::min<int>(jg.EntArcN, static_cast<int>(jg.EntArc.size())), 0);
}

// One end of a line or arc as the list holds it, usable.
TPntField UsableEnd(TPoint at, std::uint8_t t1, std::uint8_t t2, int n, const TJwwEntAttr& att) {
  TPntField e;
  e.x = at.x;
  e.y = at.y;
  e.t1 = t1;
  e.t2 = t2;
  e.n = n;
  e.lgrp = att.LGrp;
  e.lay = att.Lay;
  e.col = att.Col;
  e.ltp = att.Ltp;
  e.wid = att.Wid;
  e.fl = true;
  return e;
}

// Every usable end point of the store in the order of the list: both ends of each line, then of
// each arc that has a curve to walk. Only elements whose attributes `wanted` takes are looked at,
// so that a search for one key pays nothing for the ends of the others.
template <class Wanted, class OnEnd>
void ForEachEndPoint(const TJGdata& jg, const Wanted& wanted, const OnEnd& onEnd) {
  const auto end = [&onEnd](TPoint p, std::uint8_t t1, std::uint8_t t2, int n,
                            const TJwwEntAttr& at) { onEnd(UsableEnd(p, t1, t2, n, at)); };
  for (int i = 0; i < LinesOf(jg); ++i) {
    const TJwwEntLine& l = jg.EntLine[Index(i)];
    if (!wanted(l.att)) continue;
    end({l.x1, l.y1}, kT1Line, 0, i, l.att);
    end({l.x2, l.y2}, kT1Line, 1, i, l.att);
  }
  for (int i = 0; i < ArcsOf(jg); ++i) {
    const TJwwEntArc& a = jg.EntArc[Index(i)];
    if (!wanted(a.att)) continue;
    // Without a radius or a positive flatness the arc has no length to walk: the frame angles
    // would divide by zero, and a negative flatness turns the measured sweep around.
    if (!(a.cr > kDegenerateArc) || !(a.he > kDegenerateArc)) continue;
    const TPoint s = ArcEndPoint(a, a.sa), e = ArcEndPoint(a, a.ea);
    if (SameJoint(s, e)) continue;
    end(s, kT1Arc, 0, i, a.att);
    end(e, kT1Arc, 1, i, a.att);
  }
}

// Whether an end point at distance d is nearer than the best so far. A distance that is not a
// number never wins over one that is.
bool Nearer(double d, double best) { return d < best || (std::isnan(best) && !std::isnan(d)); }

}  // namespace

// ---- Joint search ------------------------------------------------------------------------

std::size_t TJointIndex::SlotOf(std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  std::size_t s = static_cast<std::size_t>(hash) & mask;
  while (slots_[s].head != kFree && slots_[s].tag != tag) s = (s + 1) & mask;
  return s;
}

void TJointIndex::Build(const std::vector<TPntField>& pnt, int pn) {
  oneKey_ = false;
  BuildFrom(pnt, pn);
}

void TJointIndex::Build(const std::vector<TPntField>& pnt, int pn, const TJoinKey& key) {
  oneKey_ = true;
  key_ = key;
  BuildFrom(pnt, pn);
}

bool TJointIndex::Holds(const TPntField& e) const { return e.fl && (!oneKey_ || SameKey(e, key_)); }

void TJointIndex::BuildFrom(const std::vector<TPntField>& pnt, int pn) {
  pn_ = pn > 0 ? pn : 0;
  // Sized from a count of what is indexed, so the table stays at most half full without
  // growing, and a filtered index is as small as its chain.
  std::size_t held = 0;
  for (int i = 0; i < pn_; ++i) held += Holds(pnt[static_cast<std::size_t>(i)]) ? 1 : 0;
  std::size_t size = 16;
  while (size < 2 * held) size *= 2;
  slots_.assign(size, TSlot{});
  nodes_.clear();
  nodes_.reserve(held);
  // Backwards, so that pushing each entry in front leaves every list in ascending order.
  for (int i = pn_ - 1; i >= 0; --i) {
    const TPntField& e = pnt[static_cast<std::size_t>(i)];
    if (!Holds(e)) continue;
    const std::optional<TAxisKey> kx = AxisKey(e.x), ky = AxisKey(e.y);
    if (!kx || !ky) continue;
    const std::uint64_t hash = KeyHash(kx->key, ky->key, kx->exact, ky->exact, KeyOf(e));
    TSlot& slot = slots_[SlotOf(hash)];
    if (slot.head == kFree) {
      slot.tag = static_cast<std::uint32_t>(hash >> 32);
      slot.head = -1;
    }
    nodes_.push_back(TNode{i, slot.head});
    slot.head = static_cast<int>(nodes_.size() - 1);
  }
}

int TJointIndex::Find(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key) {
  // The keys a joint of `at` can have along each axis: the cells the tolerance reaches, or
  // the point's own coordinate where the cells stop.
  if (slots_.empty()) return -1;
  const std::optional<TAxisKey> ax = AxisKey(at.x), ay = AxisKey(at.y);
  if (!ax || !ay) return -1;
  const bool exactX = ax->exact, exactY = ay->exact;
  std::int64_t x0 = ax->key, x1 = 0, y0 = ay->key, y1 = 0;
  if (oneKey_ && key != key_) {
    return Scan(pnt, pn_, at, key);
  }
  x1 = x0;
  y1 = y0;
  // A coordinate with a cell stays one when widened by the margin, so the scan never runs.
  if ((!exactX && (!CellOf(at.x - kQueryMargin, x0) || !CellOf(at.x + kQueryMargin, x1))) ||
      (!exactY && (!CellOf(at.y - kQueryMargin, y0) || !CellOf(at.y + kQueryMargin, y1)))) {
    return Scan(pnt, pn_, at, key);
  }
  int best = -1;
  for (std::int64_t kx = x0; kx <= x1; ++kx) {
    for (std::int64_t ky = y0; ky <= y1; ++ky) {
      TSlot& slot = slots_[SlotOf(KeyHash(kx, ky, exactX, exactY, key))];
      // Consumed entries never come back within a walk, so they leave the list for good; the
      // list is in ascending order, so its first joint is its answer, and entries from the
      // best answer on need no look.
      int* link = &slot.head;
      while (*link >= 0) {
        TNode& node = nodes_[static_cast<std::size_t>(*link)];
        const int i = node.entry;
        if (best >= 0 && i >= best) break;
        const TPntField& e = pnt[static_cast<std::size_t>(i)];
        if (!e.fl) {
          *link = node.next;
        } else if (SameKey(e, key) && SameJoint(PointOf(e), at)) {
          best = i;
        } else {
          link = &node.next;
        }
      }
    }
  }
  return best;
}

int TJointIndex::NextAt(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key,
                        int after) const {
  // Find's search of the same cells, reading the lists as they stand.
  if (slots_.empty()) return -1;
  const std::optional<TAxisKey> ax = AxisKey(at.x), ay = AxisKey(at.y);
  if (!ax || !ay) return -1;
  const bool exactX = ax->exact, exactY = ay->exact;
  std::int64_t x0 = ax->key, x1 = ax->key, y0 = ay->key, y1 = ay->key;
  if ((oneKey_ && key != key_) ||
      (!exactX && (!CellOf(at.x - kQueryMargin, x0) || !CellOf(at.x + kQueryMargin, x1))) ||
      (!exactY && (!CellOf(at.y - kQueryMargin, y0) || !CellOf(at.y + kQueryMargin, y1)))) {
    return Scan(pnt, pn_, at, key, after + 1);
  }
  int best = -1;
  for (std::int64_t kx = x0; kx <= x1; ++kx) {
    for (std::int64_t ky = y0; ky <= y1; ++ky) {
      const TSlot& slot = slots_[SlotOf(KeyHash(kx, ky, exactX, exactY, key))];
      for (int link = slot.head; link >= 0; link = nodes_[static_cast<std::size_t>(link)].next) {
        const int i = nodes_[static_cast<std::size_t>(link)].entry;
        if (best >= 0 && i >= best) break;
        const TPntField& e = pnt[static_cast<std::size_t>(i)];
        if (i > after && e.fl && SameKey(e, key) && SameJoint(PointOf(e), at)) {
          best = i;
        }
      }
    }
  }
  return best;
}

int TJointIndex::Scan(const std::vector<TPntField>& pnt, int pn, TPoint at, const TJoinKey& key,
                      int from) {
  for (int i = std::max(from, 0); i < pn; ++i) {
    const TPntField& e = pnt[static_cast<std::size_t>(i)];
    if (e.fl && SameKey(e, key) && SameJoint(PointOf(e), at)) return i;
  }
  return -1;
}

// ---- End points, start and walk ----------------------------------------------------------

void TDashRun::ListEndPoints() {
  SetStatus(u"端点を検索中です");
  pn = 0;
  pnt.clear();
  if (JG) {
    pnt.reserve(2 * static_cast<std::size_t>(LinesOf(*JG) + ArcsOf(*JG)));
    ForEachEndPoint(
        *JG, [](const TJwwEntAttr&) { return true; },
        [this](const TPntField& e) { pnt.push_back(e); });
    pn = static_cast<int>(pnt.size());
  }
  SetStatus(u"");
}

void TDashRun::ListEndPointsNear(double x, double y) {
  SetStatus(u"端点を検索中です");
  pn = 0;
  pnt.clear();
  if (JG) {
    // The start ChooseStart would take from the whole list, found without keeping the list.
    bool found = false;
    TPntField best;
    double bestDistance = 0;
    ForEachEndPoint(
        *JG, [](const TJwwEntAttr&) { return true; },
        [&](const TPntField& e) {
          const double d = Distance(x, y, e.x, e.y);
          if (!found || Nearer(d, bestDistance)) {
            found = true;
            best = e;
            bestDistance = d;
          }
        });
    if (found) {
      const auto ofKey = [&best](const TJwwEntAttr& at) {
        return at.LGrp == best.lgrp && at.Lay == best.lay && at.Col == best.col &&
               at.Ltp == best.ltp;
      };
      // Room for every line and arc of the key; arcs without a curve make the only slack.
      std::size_t room = 0;
      for (int i = 0; i < LinesOf(*JG); ++i) room += ofKey(JG->EntLine[Index(i)].att) ? 2 : 0;
      for (int i = 0; i < ArcsOf(*JG); ++i) room += ofKey(JG->EntArc[Index(i)].att) ? 2 : 0;
      pnt.reserve(room);
      ForEachEndPoint(*JG, ofKey, [this](const TPntField& e) { pnt.push_back(e); });
      pn = static_cast<int>(pnt.size());
    }
  }
  SetStatus(u"");
}

void TDashRun::ResetEndPointFlags() {
  for (int i = 0; i < pn; ++i) pnt[static_cast<std::size_t>(i)].fl = true;
}

TDashRun::TStart TDashRun::ChooseStart(TPoint indicated) {
  const double x = indicated.x, y = indicated.y;
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < pn; ++i) {
    const TPntField& e = pnt[static_cast<std::size_t>(i)];
    if (!e.fl) continue;
    const double d = Distance(x, y, e.x, e.y);
    if (best < 0 || Nearer(d, bestDistance)) {
      best = i;
      bestDistance = d;
    }
  }
  if (best < 0) return {};
  const TPntField& s = pnt[static_cast<std::size_t>(best)];
  if (s.t1 == kT1Line) {
    const TJwwEntLine& l = JG->EntLine[static_cast<std::size_t>(s.n)];
    const double phi = AngleOf(l.x2 - l.x1, l.y2 - l.y1);
    const double u = RotateX(x, y, l.x1, l.y1, -phi);
    return {best, {RotateX(u, l.y1, l.x1, l.y1, phi), RotateY(u, l.y1, l.x1, l.y1, phi)}};
  }
  const TJwwEntArc& a = JG->EntArc[static_cast<std::size_t>(s.n)];
  const TPoint q = Rotated(indicated, {a.cx, a.cy}, -a.ka);
  const double u = q.x;
  const double v = (q.y - a.cy) / a.he + a.cy;
  const double theta = AngleOf(u - a.cx, v - a.cy);
  return {best, PointOnEllipse({a.cx, a.cy}, a.cr, a.he, a.ka, theta)};
}

double TDashRun::PieceLength(int a, TPoint p, TPoint q) const {
  const TPntField& e = pnt[static_cast<std::size_t>(a)];
  if (e.t1 == kT1Line) return Distance(p.x, p.y, q.x, q.y);
  const TJwwEntArc& arc = JG->EntArc[static_cast<std::size_t>(e.n)];
  double a1 = FrameAngleDeg(arc, p);
  double a2 = FrameAngleDeg(arc, q);
  // Entered at its end, the walk runs the arc backwards; the length is the same stretch
  // measured in the arc's own direction.
  if (e.t2 == 1) SwapReal(a1, a2);
  return EllipseArcLength(arc.cx, arc.cy, arc.cr, arc.he, a1, a2, arc.ka);
}

TWalk TDashRun::WalkCurve(TPoint indicated) {
  TWalk walk;
  const TStart start = ChooseStart(indicated);
  int a = start.index;
  if (a < 0) return walk;
  TPoint at = start.point;
  const TPntField& s = pnt[static_cast<std::size_t>(a)];
  // The one place the run takes the start element's attributes, and the one copy of them: the
  // joint search keys on them, the findings compare with them, and the answer may take them.
  at1 = s.lgrp;
  at2 = s.lay;
  at3 = s.col;
  at4 = s.ltp;
  at5 = s.wid;
  walk.start = at;
  SetStatus(u"連続線を検索中です");
  // The walk keeps to the attributes of its start.
  const TJoinKey key{at1, at2, at3, at4};
  if (finder_ != nullptr) {
    finder_->Start(pnt, pn, key);
  } else {
    joints_.Build(pnt, pn, key);
  }
  while (a >= 0) {
    const TPntField& e = pnt[static_cast<std::size_t>(a)];
    const int partner = e.t2 == 0 ? a + 1 : a - 1;
    TWalkStep step;
    step.end = PointOf(pnt[static_cast<std::size_t>(partner)]);
    step.length = PieceLength(a, at, step.end);
    step.n = e.n;
    step.t1 = e.t1;
    step.t2 = e.t2;
    walk.steps.push_back(step);
    walk.length += step.length;
    pnt[static_cast<std::size_t>(a)].fl = false;
    pnt[static_cast<std::size_t>(partner)].fl = false;
    at = step.end;
    walk.end = at;
    a = finder_ != nullptr ? finder_->Next(pnt, at, key) : joints_.Find(pnt, at, key);
    // Asked while the joint's cells are still in the cache, a second way costs the walk little;
    // asked of every joint once the walk is over, it cost a fifth of the walk again.
    if (a >= 0) {
      const int other =
          finder_ != nullptr ? finder_->NextAt(pnt, at, key, a) : joints_.NextAt(pnt, at, key, a);
      if (other >= 0) walk.crowdedJoints.push_back(walk.steps.size() - 1);
    }
  }
  return walk;
}

double TDashRun::MeasureCurve(double x, double y) {
  walk_ = TWalk{};
  if (pn == 0 || !JG) return 0;
  walk_ = WalkCurve({x, y});
  if (walk_.steps.empty()) return 0;
  SetStatus(u"");
  return walk_.length;
}

// ---- Findings ------------------------------------------------------------------------------

namespace {

// Gaps under this many pixels of the pane, fitted round the curve at its layout size, cannot be
// told from a joint there.
constexpr double kNearPixels = 4;

TFinding Finding(TFindingKind kind, TPoint to = {}) {
  TFinding f;
  f.kind = kind;
  f.to = to;
  return f;
}

// The end an element is entered by, as the end-point list computes it.
TPoint OwnEnd(const TJGdata& jg, const TWalkStep& step) {
  if (step.t1 == kT1Line) {
    const TJwwEntLine& l = jg.EntLine[Index(step.n)];
    return step.t2 == 0 ? TPoint{l.x1, l.y1} : TPoint{l.x2, l.y2};
  }
  const TJwwEntArc& a = jg.EntArc[Index(step.n)];
  return ArcEndPoint(a, step.t2 == 0 ? a.sa : a.ea);
}

// The whole element's length, as the walk measures an element entered at its own end.
double FullLength(const TJGdata& jg, const TWalkStep& step) {
  if (step.t1 == kT1Line) {
    const TJwwEntLine& l = jg.EntLine[Index(step.n)];
    return Distance(l.x1, l.y1, l.x2, l.y2);
  }
  const TJwwEntArc& a = jg.EntArc[Index(step.n)];
  const TPoint s = ArcEndPoint(a, a.sa), e = ArcEndPoint(a, a.ea);
  return EllipseArcLength(a.cx, a.cy, a.cr, a.he, FrameAngleDeg(a, s), FrameAngleDeg(a, e), a.ka);
}

// The end points of ForEachEndPoint that lie within `reach` of `at` in x and in y, in the list's
// order: one pass over the store that looks no closer at the others than at their coordinates,
// and at an arc's ends only where its ellipse comes that near.
template <class OnEnd>
void ForEachEndPointWithin(const TJGdata& jg, TPoint at, double reach, const OnEnd& onEnd) {
  const auto within = [&](double x, double y) {
    return std::fabs(x - at.x) <= reach && std::fabs(y - at.y) <= reach;
  };
  const auto end = [&](TPoint p, std::uint8_t t1, std::uint8_t t2, int n, const TJwwEntAttr& att) {
    if (within(p.x, p.y)) onEnd(UsableEnd(p, t1, t2, n, att));
  };
  for (int i = 0; i < LinesOf(jg); ++i) {
    const TJwwEntLine& l = jg.EntLine[Index(i)];
    if (!within(l.x1, l.y1) && !within(l.x2, l.y2)) continue;
    end({l.x1, l.y1}, kT1Line, 0, i, l.att);
    end({l.x2, l.y2}, kT1Line, 1, i, l.att);
  }
  for (int i = 0; i < ArcsOf(jg); ++i) {
    const TJwwEntArc& a = jg.EntArc[Index(i)];
    if (!(a.cr > kDegenerateArc) || !(a.he > kDegenerateArc)) continue;
    // Every point of the ellipse lies within its larger radius of the centre.
    const double out = a.cr * std::max(1.0, a.he) * (1 + 1e-9) + reach;
    if (!(std::fabs(a.cx - at.x) <= out && std::fabs(a.cy - at.y) <= out)) continue;
    const TPoint s = ArcEndPoint(a, a.sa), e = ArcEndPoint(a, a.ea);
    if (SameJoint(s, e)) continue;
    end(s, kT1Arc, 0, i, a.att);
    end(e, kT1Arc, 1, i, a.att);
  }
}

}  // namespace

TFindings TDashRun::FindFindings() const {
  TFindings found;
  if (!JG || walk_.steps.empty()) return found;
  const TJGdata& jg = *JG;
  // The start-up's walk took them last.
  const TJoinKey curve{at1, at2, at3, at4};
  const TPoint far = walk_.end;
  const TWalkStep& first = walk_.steps.front();
  const TPoint ownStart = OwnEnd(jg, first);
  // The fitted pane's scale over a box that holds the curve: an arc's whole ellipse where FitView
  // takes only its walked part, which would cost a good part of the walk again. A larger box can
  // only make more gaps near.
  TExtent extent;
  extent.Add(walk_.start.x, walk_.start.y);
  for (const TWalkStep& step : walk_.steps) {
    extent.Add(step.end.x, step.end.y);
    if (step.t1 == kT1Line) continue;
    const TJwwEntArc& a = jg.EntArc[Index(step.n)];
    const double r = a.cr * std::max(1.0, a.he);
    extent.Add(a.cx - r, a.cy - r);
    extent.Add(a.cx + r, a.cy + r);
  }
  found.nearWithin =
      kNearPixels / FittedScale(extent, {kPreviewPaneWidth, kPreviewPictureHeight, 1});

  // The far end against every end point outside the curve, in one pass: the first that joins
  // with other attributes, and the nearest of the rest.
  const TWalkedElements walked = WalkedElements(walk_, jg);
  TFinding joined = Finding(TFindingKind::OtherAttributes);
  bool joins = false;
  TElementRef lastJoined;
  TFinding nearest = Finding(TFindingKind::NearGap);
  double nearestGap = 0;
  bool anyNear = false;
  ForEachEndPointWithin(jg, far, std::max(found.nearWithin, kQueryMargin), [&](const TPntField& e) {
    if (walked.Has(e.t1, e.n)) return;
    const TElementRef ref{e.t1, e.n};
    if (SameJoint(PointOf(e), far)) {
      if (!joins) {
        joins = true;
        joined.element = ref;
        joined.other = KeyOf(e);
        joined.to = {e.x, e.y};
      } else if (!(ref == joined.element) && !(ref == lastJoined)) {
        ++joined.count;
      }
      lastJoined = ref;
      return;
    }
    const double gap = Distance(far.x, far.y, e.x, e.y);
    if (!anyNear || Nearer(gap, nearestGap)) {
      anyNear = true;
      nearestGap = gap;
      nearest.element = ref;
      nearest.other = KeyOf(e);
      nearest.to = {e.x, e.y};
    }
  });

  std::optional<TFinding> atFar;
  if (joins) {
    atFar = joined;
  } else if (walk_.steps.size() > 1 && SameJoint(far, ownStart)) {
    atFar = Finding(TFindingKind::Closed, ownStart);
  } else {
    // An inner joint the far end meets, with some length walked since: zero-length lines at the
    // end bring the walk back to where it was, which is no loop.
    double since = 0;
    for (std::size_t s = walk_.steps.size() - 1; s-- > 0 && !atFar;) {
      since += walk_.steps[s + 1].length;
      const TPoint j = walk_.steps[s].end;
      if (since > kJoinTolerance && SameJoint(far, j)) {
        atFar = Finding(TFindingKind::RunsIntoItself, j);
      }
    }
    if (!atFar && anyNear && nearestGap < found.nearWithin) {
      nearest.length = nearestGap;
      atFar = nearest;
    }
  }
  if (atFar) {
    atFar->at = far;
    atFar->curve = curve;
    if (atFar->element.n < 0) atFar->other = curve;
    atFar->diffs = KeyDiffs(curve, atFar->other);
  }

  // Every joint of the walk where other usable ways of the curve's attributes met, and are
  // still unwalked: the index holds them, and the walk consumed the one it took.
  TFinding forks = Finding(TFindingKind::Fork);
  // Where the walk took every end point of its attributes, no joint has a way left: a read of
  // the flags in their order spares a look-up at every joint.
  const bool anyLeft =
      std::any_of(pnt.begin(), pnt.begin() + pn, [](const TPntField& e) { return e.fl; });
  const auto waysAt = [&](TPoint at, const auto& onWay) {
    for (int i = joints_.NextAt(pnt, at, curve, -1); i >= 0;
         i = joints_.NextAt(pnt, at, curve, i)) {
      const int partner = pnt[Index(i)].t2 == 0 ? i + 1 : i - 1;
      onWay(i, partner);
    }
  };
  for (const std::size_t s : walk_.crowdedJoints) {
    if (!anyLeft || s + 1 >= walk_.steps.size()) break;
    const TPoint at = walk_.steps[s].end;
    TFork fork;
    fork.at = at;
    fork.step = s + 1;
    waysAt(at, [&](int i, int partner) {
      const TPntField& p = pnt[Index(partner)];
      // A line of no length at the joint leads nowhere else.
      if (SameJoint(PointOf(p), at)) return;
      fork.left.push_back({pnt[Index(i)].t1, pnt[Index(i)].n});
    });
    if (!fork.left.empty()) {
      forks.count += fork.left.size();
      forks.forks.push_back(std::move(fork));
    }
  }
  if (!forks.forks.empty()) {
    forks.at = forks.forks.front().at;
    forks.element = forks.forks.front().left.front();
    const TWalkStep& taken = walk_.steps[forks.forks.front().step];
    forks.taken = {taken.t1, taken.n};
  }

  // The start: where the start point lies on the first element, and what goes on beyond the
  // element's own end, walked with flags of its own.
  std::vector<TFinding> atStart;
  const TElementRef firstRef{first.t1, first.n};
  if (!SameJoint(walk_.start, ownStart)) {
    const double grows = first.length - FullLength(jg, first);
    if (grows != 0) {
      TFinding f =
          Finding(grows < 0 ? TFindingKind::StartInside : TFindingKind::StartBeyond, ownStart);
      f.element = firstRef;
      f.length = std::fabs(grows);
      atStart.push_back(f);
    }
  }
  TFinding beyond = Finding(TFindingKind::StartInnerJoint, ownStart);
  beyond.element = firstRef;
  std::vector<bool> own;
  TPoint at = ownStart;
  for (bool more = anyLeft; more;) {
    more = false;
    waysAt(at, [&](int i, int partner) {
      if (more) return;
      if (own.empty()) own.assign(Index(pn), false);
      if (own[Index(i)]) return;
      own[Index(i)] = own[Index(partner)] = true;
      const TPntField& e = pnt[Index(i)];
      const TPntField& p = pnt[Index(partner)];
      beyond.elements.push_back({e.t1, e.n});
      beyond.length += PieceLength(i, PointOf(e), PointOf(p));
      at = {p.x, p.y};
      more = true;
    });
  }
  if (!beyond.elements.empty()) {
    beyond.count = beyond.elements.size();
    atStart.push_back(std::move(beyond));
  }

  if (atFar) found.list.push_back(*atFar);
  if (!forks.forks.empty()) found.list.push_back(std::move(forks));
  for (TFinding& f : atStart) {
    f.at = walk_.start;
    f.curve = f.other = curve;
    found.list.push_back(std::move(f));
  }
  std::stable_sort(found.list.begin(), found.list.end(),
                   [](const TFinding& a, const TFinding& b) { return a.kind < b.kind; });
  return found;
}
