// A synthetic selection as the host would send it, for benchmarks that need a drawing of a
// given size: settings lines, attribute changes and a realistic mix of entity kinds.
#pragma once

#include <string>

// The text of an exchange file (lines ended by CR LF) holding `entities` entities: mostly
// straight lines, some in curve groups, and circles, arcs, texts, points, marks, blocks,
// solids and dimensions, with an indicated point at the start of the first line. With a
// `chain`, they follow a chain of that many elements in a colour of its own, lines with a
// circular arc every tenth element, that starts at the indicated point: the selection of a user
// who dashes one long curve in a big drawing. With `meander`, the chain instead runs to and fro
// in rows across the others' square, in lines 45 long whose ends have all their digits, turning
// by quarter circles, and the others' walk of lines stays in that square: a curve whose fine
// dashes make an answer of about twice the file, in a drawing whose lines the fitted pane shows a
// pixel long or more.
std::u16string MakeBigDrawing(int entities, int chain = 0, bool meander = false);
