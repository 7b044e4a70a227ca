// The long chain that the curve benchmarks walk: lines and circular arcs stored in shuffled
// order, so that a joint's partner lies anywhere in the end-point list.
#pragma once

#include <memory>
#include <vector>

#include "exchange/JwwGaibu.h"

// A chain of `elements` lines and circular arcs, every fourth an arc turning left or right,
// half the lines stored backwards, all stored in shuffled order together with `others`.
// Indicated point 1 is the chain's start.
std::unique_ptr<TJGdata> Chain(int elements, std::vector<TJwwEntLine> others = {});
