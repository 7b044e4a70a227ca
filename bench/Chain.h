// The long chain that the curve benchmarks walk: lines and circular arcs stored in shuffled
// order, so that a joint's partner lies anywhere in the end-point list.
#pragma once

#include <memory>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "tool/PreviewPane.h"
#include "tool/Unit1.h"

// A chain of `elements` lines and circular arcs, every fourth an arc turning left or right,
// half the lines stored backwards, all stored in shuffled order together with `others`.
// Indicated point 1 is the chain's start.
std::unique_ptr<TJGdata> Chain(int elements, std::vector<TJwwEntLine> others = {});
// A chain of `arcs` circular arcs alone, turning left or right at random, stored as Chain's.
std::unique_ptr<TJGdata> ArcChain(int arcs);

// `run` holds the chain of `elements`, from the origin, as the start-up leaves a run.
void MeasureChain(TDashRun& run, int elements);
// The same for a chain made already.
void MeasureChain(TDashRun& run, std::unique_ptr<TJGdata> chain);
// The pattern the curve benchmarks divide by, as the dialog shows it: row 1, solid 1, blank 0.5.
TDialogValues ChainPattern();
// The pane's picture of the measured chain in `run` for ChainPattern, fitted into a pane of
// `width` x `height` window pixels at `scale`, as the binding hands it to a window.
TPaneImage ChainPaneImage(const TDashRun& run, int width, int height, double scale);
