// A synthetic selection as the host would send it, for benchmarks that need a drawing of a
// given size: settings lines, attribute changes and a realistic mix of entity kinds.
#pragma once

#include <string>

// The text of an exchange file (lines ended by CR LF) holding `entities` entities: mostly
// straight lines, some in curve groups, and circles, arcs, texts, points, marks, blocks,
// solids and dimensions, with an indicated point at the start of the first line. With a
// `chain`, they follow a chain of that many elements in a colour of its own, lines with a
// circular arc every tenth element, that starts at the indicated point: the selection of a user
// who dashes one long curve in a big drawing. With a `reach` other than 1, the chain's elements
// are that many times as long (3 for a line, radius 2 for an arc) and its lines slant, so that
// the dashes' ends have all their digits: the curve of a fine pattern whose dashes make the
// answer about twice the file.
std::u16string MakeBigDrawing(int entities, int chain = 0, double reach = 1);
