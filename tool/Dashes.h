// The values the run and the preview make of a curve, with no state behind them: the pattern,
// the walk, its division into dashes and their pieces, what the dialog shows, and OK's check of
// it. Free functions that take values and return values; the engine (Unit1.h) is built on them.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "common/MyFunc.h"

// The store that holds a walk's elements, and an arc of it (exchange/JwwGaibu.h).
class TJGdata;
struct TJwwEntArc;

// The shape of the pattern table, which both windows show and the settings file keeps.
inline constexpr int kPatternRows = 20;   // rows of the pattern table: RB1..RB20
inline constexpr int kPitchesPerRow = 8;  // pitch boxes of one row: Edit{r}_1..Edit{r}_8

// Every blank of an accepted pattern is longer than this; the OK check refuses any other, and
// the division relies on it to make progress.
inline constexpr double kLeastBlank = 1e-10;
// More periods than this would not fit in memory, nor ever finish: OK refuses such a pattern,
// and the division makes room ahead for at most this many.
inline constexpr double kMostPeriods = 1e6;

// What the t1 of an element's entries names: a line of EntLine or an arc of EntArc.
inline constexpr std::uint8_t kT1Line = 0;
inline constexpr std::uint8_t kT1Arc = 1;

// One dash point.
struct TPntField2 {
  double x = 0, y = 0;
};

// The accepted pattern: p[k] for odd k is a solid piece, for even k a blank.
struct TLinePitch {
  int n = 0;
  std::array<double, kPitchesPerRow + 1> p{};  // p[1]..p[8]; p[0] unused so indices match
  double ptn = 0;                              // one period: p[1] + ... + p[n]
};

// ---- The curve as a value ----------------------------------------------------------------
// The chain from the indicated point, walked once: what the length, every division and a
// picture of the curve are made from, any number of times and in any order.

// One element of the chain, entered by one end and left by the other.
struct TWalkStep {
  TPoint end;                 // the far end, where the walk leaves the element
  double length = 0;          // from where the walk entered the element to its far end
  int n = 0;                  // index in EntLine or EntArc
  std::uint8_t t1 = kT1Line;  // kT1Line or kT1Arc
  std::uint8_t t2 = 0;        // the end it is entered by; 1 walks an arc clockwise, from its end
};

struct TWalk {
  std::vector<TWalkStep> steps;  // in walk order; none when the selection has no curve
  TPoint start;                  // the indicated point on the first element
  TPoint end;                    // the far end of the last element; (0, 0) without one
  double length = 0;             // the steps' lengths added in walk order
  // The steps at whose far end another way of the curve's attributes was still usable when the
  // walk went on: the only joints that can be forks, unless the walk came back for that way.
  std::vector<std::size_t> crowdedJoints;
};

// The points of one division: point 0 is the start, and the gap from point i - 1 to point i is
// solid when i is odd; two equal points bound a dot.
struct TDashes {
  std::vector<TPntField2> list;
  TPoint end;  // the far end of the last element divided
  // How many elements the division went through; fewer than the walk's when a pattern that no
  // OK accepts stopped making progress, or when the budget ran out.
  std::size_t walked = 0;
  bool overBudget = false;  // the points cover only the start of the curve
};

// How much one division may compute, for a picture that must come quickly however long the
// curve: the dash points, and the steps along ellipses, each point on an ellipse arc counted as
// the most it may take.
struct TDivisionBudget {
  std::size_t points = 0;
  std::size_t ellipseSteps = 0;
  // Set from elsewhere to end the division early, as over its budget: its answer is no longer
  // wanted. None: it runs to its end.
  const std::atomic<bool>* stop = nullptr;
};
inline constexpr std::size_t kStepsPerEllipsePoint = 3600;

// The walk divided by the pattern, the first pitch value lengthened by `offset`; `jg` holds the
// walk's elements. No points for a pattern that no OK accepts. With a budget, the division stops
// where it would pass it.
TDashes DivideWalk(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt, double offset,
                   const TDivisionBudget* budget = nullptr);

// Where a division hands its points, one at a time as it makes them, in the order of
// TDashes::list.
class TDashPointSink {
 public:
  virtual void Point(double x, double y) = 0;

 protected:
  TDashPointSink() = default;
  TDashPointSink(const TDashPointSink&) = default;
  TDashPointSink& operator=(const TDashPointSink&) = default;
  ~TDashPointSink() = default;
};
// What a division tells besides its points: TDashes without the list.
struct TDivisionEnd {
  TPoint end;
  std::size_t walked = 0;
  bool overBudget = false;
};
// DivideWalk with each point handed to `sink` as it is made and none kept: an answer of millions
// of dashes needs no list of them.
TDivisionEnd DivideWalkInto(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt,
                            double offset, TDashPointSink& sink,
                            const TDivisionBudget* budget = nullptr);
// How many elements DivideWalk goes through without a budget, worked out without making a point:
// what must be known of a division before its points are wanted.
std::size_t WalkedByDivision(const TWalk& walk, const TJGdata& jg, const TLinePitch& pt,
                             double offset);
// The both-ends offset: half of what whole periods leave of the curve, or 0 without the option.
double BothEndsOffset(double length, const TLinePitch& pt, bool bothEnds);
// Which lines and arcs of the store the walk goes over from step `from` on, by their index in
// EntLine and EntArc.
struct TWalkedElements {
  std::vector<bool> lines, arcs;
  bool Has(std::uint8_t t1, int n) const {
    const std::vector<bool>& of = t1 == kT1Line ? lines : arcs;
    return n >= 0 && static_cast<std::size_t>(n) < of.size() && of[static_cast<std::size_t>(n)];
  }
};
TWalkedElements WalkedElements(const TWalk& walk, const TJGdata& jg, std::size_t from = 0);

// An end of an arc at `angleDeg` of its own frame, as the end-point list computes it.
TPoint ArcEndPoint(const TJwwEntArc& arc, double angleDeg);

// One solid piece that OK writes: a line, or a dot where both ends are one point.
struct TDashPiece {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool dot = false;
};
inline constexpr double kSamePoint = 1e-10;  // dash ends this close in x and in y are one point
// The pieces of a division in the order OK writes them, made from its points as they come. With
// both ends drawn, the last solid part is stretched to the curve's end, or a dot is put there:
// a solid part's piece is held back until the next point shows it is not the last. A division
// that stopped over its budget has not reached that end, and is given as it stands.
template <class OnPiece>
class TDashPieces final : public TDashPointSink {
 public:
  TDashPieces(bool bothEnds, OnPiece& onPiece) : bothEnds_(bothEnds), onPiece_(onPiece) {}

  void Point(double x, double y) override {
    if (held_) {
      onPiece_(TDashPiece{prev_.x, prev_.y, heldEnd_.x, heldEnd_.y, false});
      prev_ = heldEnd_;
      held_ = false;
    }
    const TPntField2 p{x, y};
    if (count_++ % 2 == 1) {
      if (SamePoint(p.x, p.y, prev_.x, prev_.y, kSamePoint)) {
        onPiece_(TDashPiece{prev_.x, prev_.y, prev_.x, prev_.y, true});
      } else if (bothEnds_) {
        held_ = true;
        heldEnd_ = p;
        return;
      } else {
        onPiece_(TDashPiece{prev_.x, prev_.y, p.x, p.y, false});
      }
    }
    prev_ = p;
  }

  // The division is over: `end` is the far end of the last element it divided.
  void End(TPoint end, bool overBudget) {
    const bool bothEnds = bothEnds_ && !overBudget;
    if (held_) {
      const TPntField2 to = bothEnds ? TPntField2{end.x, end.y} : heldEnd_;
      onPiece_(TDashPiece{prev_.x, prev_.y, to.x, to.y, false});
      prev_ = to;
      held_ = false;
    }
    if (count_ > 0 && bothEnds && !SamePoint(prev_.x, prev_.y, end.x, end.y, kSamePoint)) {
      onPiece_(TDashPiece{end.x, end.y, end.x, end.y, true});
    }
  }

 private:
  bool bothEnds_;
  OnPiece& onPiece_;
  std::size_t count_ = 0;  // points so far
  TPntField2 prev_;        // where the next gap begins
  bool held_ = false;      // a solid piece from prev_ to heldEnd_ waits for the next point
  TPntField2 heldEnd_;
};
// Hands each piece of a division already made to `onPiece`, as TDashPieces makes them.
template <class OnPiece>
void VisitDashPieces(const TDashes& dashes, bool bothEnds, OnPiece&& onPiece) {
  TDashPieces<std::remove_reference_t<OnPiece>> pieces(bothEnds, onPiece);
  for (const TPntField2& p : dashes.list) pieces.Point(p.x, p.y);
  pieces.End(dashes.end, dashes.overBudget);
}

// One row of the pattern table as the user typed it.
struct TPitchRow {
  int CntIdx = 0;  // 0..3 for 2, 4, 6, 8 values; -1 no choice
  std::array<std::u16string, kPitchesPerRow + 1> PitchText;  // [1]..[8]; [0] unused
  std::u16string Comment;
};

// What the dialog shows of the run and gives back to it: the pattern table, the chosen row and
// the two options.
struct TDialogValues {
  std::array<TPitchRow, kPatternRows + 1> Rows{};  // [1]..[20]; [0] unused
  int ChosenRow = 1;                               // RB1..RB20; 0 when none is chosen
  bool AttrOfFirstElement = false;                 // RadioButton2 chosen
  bool BothEnds = false;                           // CheckBox1 ticked
};

// ---- The OK check --------------------------------------------------------------------------

// What OK makes of what the dialog shows, changing nothing: the refusal, with what the run keeps
// of it, or the accepted pattern.
// The verdict and the reads that came before it stay one value: a refused OK still takes the
// row, the option and the pattern that its checks read before the refusal, so which of them
// were read is part of the answer. Apart, the run would have to know the checks' order again.
struct TOkCheck {
  std::u16string refusal;    // the message; empty when accepted
  bool choiceRead = false;   // the row and the attributes option were taken from the dialog
  int row = 1;               // the chosen row, 1..20
  bool attrOfFirst = false;  // RadioButton2 chosen
  bool patternRead = false;  // `pattern` holds the row's values, checked or not
  TLinePitch pattern;
  bool Accepted() const { return refusal.empty(); }
};
// The checks of OK in their order, on a curve of `pn` end points and `length`.
TOkCheck CheckOk(const TDialogValues& shown, int pn, double length);
// Whether a blank of the pattern is kLeastBlank or shorter, which OK refuses.
bool HasBlankOfNoLength(const TLinePitch& pt);
// Whether the division can walk the pattern to an end: 2, 4, 6 or 8 finite values of none or
// more, and no blank of no length. Every pattern OK accepts is one; the division trusts no other.
bool PatternUsable(const TLinePitch& pt);
