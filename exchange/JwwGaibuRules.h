// The rules that the store's own files share and nobody outside them needs: the text keywords,
// which the reader reads and the writer writes, and the values the entity commands and the
// appenders drop or normalise alike, so that an entity means the same whether written or stored.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

// The text keywords, each at the number a text keeps of the keyword it was read with and is
// written back with; 0, "ch", is the ordinary text.
inline constexpr std::u16string_view kTextKeywords[] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                        u"cp", u"ct", u"ck", u"cz", u"c2"};
// "cs": a dimension's text is read only under it, and always written back with it.
inline constexpr int kDimensionTextNo = 2;

// The argument rules of the attribute commands that need no state (JwwGaibuWrite.cpp).
int NormalTextOption(int mbs);
int NormalRgb(int col);
int RgbOf(int r, int g, int b);

// The geometry that the entity commands and the appenders drop or normalise
// (JwwGaibuEntity.cpp).
bool Coincide(TPoint a, TPoint b);
bool NoDirection(double dx, double dy);
bool NoRadius(double r);
bool NoFlatness(double h);
bool NoBand(double r, double h, double ri);
void NormalMark(double& bai, int& cod);
// A triangle with two coinciding corners has no area.
bool NoTriangle(TPoint a, TPoint b, TPoint c);
// A quadrilateral with one coinciding pair of neighbours is the triangle of the other three
// corners (`keep`, indices 0..3); with a diagonal pair it has no area (no corners kept).
struct TSolidCorners {
  int count = 4;
  std::array<int, 3> keep{};
};
TSolidCorners QuadCorners(const std::array<TPoint, 4>& corners);
// A curved solid's radius, flatness and code: "sc" takes the codes -1, 0, 5 and 100, "se"
// 0 and 100.
bool DrawsCurvedSolid(TJwwEntKind kind, double r, double h, int cod);
// The length of a dimension's line from a to b, as a dimension without text shows it.
std::u16string DimLengthText(TPoint a, TPoint b);
