// A plain baseline for the whole run, written as directly as C++ allows: the exchange file loaded
// whole, the ends of its lines and arcs listed, the chain from the indicated point walked through
// a grid, divided into dashes along each element's chord and written with to_chars after the rest
// of the selection. It keeps none of the tool's rules (attributes, text kinds, exact arcs); it is
// the floor that the tool's own run is measured against.
#pragma once

#include <string>

// Rewrites FOLDER/JWC_TEMP.TXT with dashes of `solid`, gaps of `blank`. False when it cannot.
bool PlainRun(const std::string& folder, double solid, double blank);
