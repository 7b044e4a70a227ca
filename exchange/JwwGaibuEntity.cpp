// The entity lines of the exchange file: geometry only, drawn by the host with the attribute
// lines written before them. A degenerate entity is dropped without a word, since the host
// would refuse or misdraw it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwGaibuRules.h"

namespace {

// Coordinates closer than this in x and in y are one point; radii, flatness and direction
// components no larger than it count as zero.
constexpr double kSamePointTolerance = 1e-10;
// A dimension without text shows its length, rounded to this step so that the float noise
// of the distance never reaches the fifteen digits written.
constexpr double kDimLengthStep = 1e-10;
// Mark codes the host draws; any other becomes kPlainMarkCode.
constexpr int kMinMarkCode = -7, kMaxMarkCode = 11, kPlainMarkCode = -3;

// Enough for most numbers as FloatToText writes them, with their separator.
constexpr std::size_t kRoomPerNumber = 20;

bool IsZero(double v) { return std::fabs(v) <= kSamePointTolerance; }

// The keyword (which carries its own trailing space where the line needs one), then the
// numbers separated by single spaces.
void AppendNumbers(std::u16string& line, std::initializer_list<double> numbers) {
  bool first = true;
  for (double v : numbers) {
    if (!first) line += u' ';
    AppendFloatText(line, v);
    first = false;
  }
}

std::u16string NumberLine(std::u16string_view keyword, std::initializer_list<double> numbers) {
  std::u16string line;
  line.reserve(keyword.size() + kRoomPerNumber * numbers.size());
  line += keyword;
  AppendNumbers(line, numbers);
  return line;
}

// Anything outside 1..9 is an ordinary text.
std::u16string_view TextKeyword(int no) { return kTextKeywords[(no >= 1 && no <= 9) ? no : 0]; }

// The text goes after an opening quote mark only: the host takes everything to the end of
// the line, so a quote mark inside or at the end of the text stays as it is.
std::u16string TextLine(std::u16string_view keyword, double x1, double y1, double x2, double y2,
                        std::u16string_view text) {
  std::u16string line;
  line.reserve(keyword.size() + kRoomPerNumber * 4 + 3 + text.size());
  line += keyword;
  line += u' ';
  AppendNumbers(line, {x1, y1, x2, y2});
  line += u" \"";
  line += text;
  return line;
}

}  // namespace

bool Coincide(TPoint a, TPoint b) {
  return SamePoint(a.x, a.y, b.x, b.y, kSamePointTolerance, TBound::Strict);
}

bool NoDirection(double dx, double dy) { return IsZero(dx) && IsZero(dy); }

bool NoRadius(double r) { return r <= kSamePointTolerance; }

bool NoFlatness(double h) { return IsZero(h); }

// The inner radius must leave a band of some width inside the outer edge, or there is nothing
// to fill.
bool NoBand(double r, double h, double ri) {
  return NoRadius(r) || NoFlatness(h) || ri <= kSamePointTolerance || ri >= r - kSamePointTolerance;
}

void NormalMark(double& bai, int& cod) {
  if (cod < kMinMarkCode || cod > kMaxMarkCode) cod = kPlainMarkCode;
  if (IsZero(bai)) bai = 1;
}

bool NoTriangle(TPoint a, TPoint b, TPoint c) {
  return Coincide(a, b) || Coincide(b, c) || Coincide(c, a);
}

// The writer's rule, for the entity command and the appender alike: corners coincide as the
// ends of any entity written do (strictly within kSamePointTolerance), so a solid is cut down
// wherever a line between the same corners would be dropped. The reader (AddCornerSolid) has a
// rule of its own, tighter and in another order, because it takes apart the corners the host
// wrote rather than judging what the host would draw.
TSolidCorners QuadCorners(const std::array<TPoint, 4>& corners) {
  const auto same = [&](int a, int b) { return Coincide(corners[a], corners[b]); };
  // Checked in this order, so a quadrilateral with several repeats keeps the same triangle
  // whoever draws it.
  if (same(0, 1)) return {3, {0, 2, 3}};
  if (same(0, 2)) return {0, {}};
  if (same(0, 3)) return {3, {0, 1, 2}};
  if (same(1, 2)) return {3, {0, 1, 3}};
  if (same(1, 3)) return {0, {}};
  if (same(2, 3)) return {3, {0, 1, 2}};
  return {};
}

bool DrawsCurvedSolid(TJwwEntKind kind, double r, double h, int cod) {
  if (NoRadius(r) || NoFlatness(h)) return false;
  if (kind == ekSolidC) return cod == -1 || cod == 0 || cod == 5 || cod == 100;
  return cod == 0 || cod == 100;
}

std::u16string DimLengthText(TPoint a, TPoint b) {
  // Rounded in doubles, so no length is too long for it.
  const double length = Distance(a.x, a.y, b.x, b.y);
  return FloatToText(std::trunc(length / kDimLengthStep + 0.5) * kDimLengthStep);
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (Coincide({x1, y1}, {x2, y2})) return;
  SendMem(NumberLine(u"", {x1, y1, x2, y2}));
}

void TJGdata::S_PLineStart() { SendMem(u"pl"); }

void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLine() {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(t_PLineN, 0)), t_PLine.size());
  if (n == 0) return;
  if (n == 1) {
    const TJwwPLine& s = t_PLine[0];
    S_Line(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  S_PLineStart();
  for (std::size_t k = 0; k < n; ++k) {
    const TJwwPLine& s = t_PLine[k];
    S_Line(s.x1, s.y1, s.x2, s.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  t_PLine.clear();
  t_PLine.shrink_to_fit();
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  if (t_PLineN < 0) t_PLineN = 0;
  ++t_PLineN;
  t_PLine.resize(static_cast<std::size_t>(t_PLineN));
  t_PLine.back() = TJwwPLine{px1, py1, px2, py2};
}

void TJGdata::S_Ten(double x, double y) { SendMem(NumberLine(u"pt ", {x, y})); }

void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) {
  NormalMark(bai, cod);
  SendMem(NumberLine(u"pt ", {x, y, bai, ang}) + u' ' + IntToText(cod));
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (NoRadius(r)) return;
  SendMem(NumberLine(u"ci ", {x, y, r}));
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (NoRadius(r) || NoFlatness(h)) return;
  SendMem(NumberLine(u"ci ", {x, y, r, sa, ea, h, ka}));
}

void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  if (NoDirection(x2, y2) || StripSpaces(m).empty()) return;
  SendMem(TextLine(TextKeyword(no), x1, y1, x2, y2, m));
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide({lx1, ly1}, {lx2, ly2}) || NoDirection(tx2, ty2)) return;
  const std::u16string text = StripSpaces(m).empty() ? DimLengthText({lx1, ly1}, {lx2, ly2}) : m;
  SendMem(u"msg");
  SendMem(NumberLine(u"", {lx1, ly1, lx2, ly2}));
  SendMem(TextLine(kTextKeywords[kDimensionTextNo], tx1, ty1, tx2, ty2, text));
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (Coincide({x1, y1}, {x2, y2})) return;
  SendMem(NumberLine(u"sl ", {x1, y1, x2, y2}));
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (NoTriangle({x1, y1}, {x2, y2}, {x3, y3})) return;
  SendMem(NumberLine(u"sl ", {x1, y1, x2, y2, x3, y3}));
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  const std::array<TPoint, 4> p{{{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}};
  const TSolidCorners corners = QuadCorners(p);
  if (corners.count == 0) return;
  if (corners.count == 3) {
    const auto [a, b, c] = corners.keep;
    return S_Solid3(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
  }
  SendMem(NumberLine(u"sl ", {x1, y1, x2, y2, x3, y3, x4, y4}));
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!DrawsCurvedSolid(ekSolidC, r, h, cod)) return;
  SendMem(NumberLine(u"sc ", {x, y, r, h, ka, sa, da}) + u' ' + IntToText(cod));
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!DrawsCurvedSolid(ekSolidE, r, h, cod)) return;
  SendMem(NumberLine(u"se ", {x, y, r, h, ka, sa, da}) + u' ' + IntToText(cod));
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (NoBand(r, h, ri)) return;
  SendMem(NumberLine(u"so ", {x, y, r, h, ka, sa, da, ri}));
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (NoBand(r, h, ri)) return;
  SendMem(NumberLine(u"sg ", {x, y, r, h, ka, sa, da, ri}));
}
