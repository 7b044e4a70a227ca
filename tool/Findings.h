// Why the curve ends where it ends, and what the walk left on the way: the findings the start-up
// works out once after the walk, for the pane to mark and its band to say. Plain data without a
// toolkit; the band's texts are made here, once for both windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/MyFunc.h"
#include "tool/Dashes.h"

// In the band's order, the most important first: what the user loses of the drawing, then
// what most likely should have joined and did not, then what the walk chose, then how the
// curve closes.
enum class TFindingKind {
  StartInside,      // the part of the first element before the start is deleted, not redrawn
  OtherAttributes,  // an element meets the far end but has other attributes
  NearGap,          // an end point outside the curve lies near the far end
  Fork,             // the walk took one way at one or more joints and left others
  StartInnerJoint,  // the start is a joint: the curve goes on beyond it, undashed
  StartBeyond,      // the start lies past the first element's end, which grows to it
  RunsIntoItself,   // the far end meets an inner joint of the curve
  Closed,           // the far end meets the start element's own end
};

// One line or arc of the store.
struct TElementRef {
  std::uint8_t t1 = kT1Line;  // kT1Line or kT1Arc
  int n = -1;                 // its index there
  friend bool operator==(const TElementRef&, const TElementRef&) = default;
};

// What the join compares besides the points, as the drawing writes them.
struct TJoinKey {
  int lgrp = 0, lay = 0, col = 0, ltp = 0;
  friend bool operator==(const TJoinKey&, const TJoinKey&) = default;
};
// Which of them differ, as bits.
enum TKeyDiff : unsigned { kDiffGroup = 1, kDiffLayer = 2, kDiffColour = 4, kDiffLineType = 8 };
unsigned KeyDiffs(const TJoinKey& a, const TJoinKey& b);

// One joint where the walk had a choice: the element it took there and the first element of
// each way it left, in the order of the end-point list.
struct TFork {
  TPoint at;
  std::size_t step = 0;  // the walk step that leaves the joint
  std::vector<TElementRef> left;
};

struct TFinding {
  TFindingKind kind = TFindingKind::Closed;
  // Where the pane marks it: the far end, or the start point for the start's findings.
  TPoint at;
  // The other point: the gap's far side; the first element's own end for StartInside and
  // StartBeyond (the part that goes, or the growth, lies between the two points); the joint of
  // RunsIntoItself and Closed.
  TPoint to;
  // The element that does not join, the near one, the first element of the walk, or the first
  // of the ways left at the first fork.
  TElementRef element;
  TElementRef taken;  // Fork: the element the walk took at the first fork
  // StartInnerJoint: the elements beyond the start, in their order from it.
  std::vector<TElementRef> elements;
  std::vector<TFork> forks;  // Fork: each joint with a choice, in walk order
  // OtherAttributes: how many more elements meet the far end with other attributes. Fork: the
  // ways left over all joints. StartInnerJoint: the elements beyond the start.
  std::size_t count = 0;
  // In millimetres: the gap; the part that goes; the growth; the length beyond the start.
  double length = 0;
  TJoinKey curve, other;  // the curve's attributes; those of `element` where it is outside
  unsigned diffs = 0;     // TKeyDiff bits of curve against other
};

struct TFindings {
  std::vector<TFinding> list;  // most important first
  // The greatest gap the findings call near, in millimetres: four pixels of the fitted pane.
  double nearWithin = 0;
};

// The band's line for one finding, in the dialog's voice; lengths as the length line gives them,
// with its unit.
std::u16string FindingText(const TFinding& finding, bool zusun);
// The band's second line: finding `shown` of the list, counted round, after its place in the
// list where there are several; or, with none, that nothing goes on from the far end.
std::u16string FindingLine(const TFindings& findings, std::size_t shown, bool zusun);
