// Puts new entities into the store directly, as if they had been read from the exchange file,
// so that the re-emission writes them out with the rest. Nothing here writes an output line.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

// Points this close are one point, and lengths this small are no length.
constexpr double kCoincide = 1e-10;
// A dimension's own length is written to this step, so the digits do not show the last-bit
// noise of the distance.
constexpr double kDimTextStep = 1e-10;

bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x2 - x1) < kCoincide && std::fabs(y2 - y1) < kCoincide;
}

bool NoDirection(double dx, double dy) {
  return std::fabs(dx) <= kCoincide && std::fabs(dy) <= kCoincide;
}

bool NoRadius(double r) { return r <= kCoincide; }
bool NoFlatness(double h) { return std::fabs(h) <= kCoincide; }

// Records the new entity in the reading order, takes the next entry of its array by the
// growth rule and clears it, since room beyond the count may hold what an earlier run of the
// store left there. A count set below zero from outside starts the array again, as a file
// read into the store would.
template <class T>
T& NewEntry(TJGdata& jg, int yn, std::vector<T>& a, int& count) {
  if (count < 0) count = 0;
  jg.SetEntNo(yn, count);
  ++count;
  GrowByRule(a, count);
  if (a.size() < static_cast<std::size_t>(count)) {
    // A count set by hand can outrun the array; keep the length on the rule's steps.
    a.resize((static_cast<std::size_t>(count) + 999) / 1000 * 1000);
  }
  T& r = a[static_cast<std::size_t>(count) - 1];
  r = T{};
  return r;
}

// Gives the explicit attributes to whatever the plain form appended, if anything.
template <class T>
void OverrideIfAppended(std::vector<T>& a, int before, int after, const TJwwEntAttr& at) {
  if (after > before && after >= 1 && static_cast<std::size_t>(after) <= a.size()) {
    a[static_cast<std::size_t>(after) - 1].att = at;
  }
}

}  // namespace

// ---- Setters ----

void TJGdata::A_LGrp(int lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int lay) { w_Lay = lay; }

void TJGdata::A_Col(int col, int mode) {
  if (mode == 1) col = GetColCode(col);
  w_Col = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int ltp, int mode) {
  if (mode == 1) ltp = GetLtpCode(ltp);
  w_Ltp = ltp;
}

void TJGdata::A_Wid(int wid) { w_Wid = NormalWidth(wid); }

// The free size and colour are kept for every kind, so a later switch to kind 0 finds them.
void TJGdata::A_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  NormalTextKind(mjs, mw, mh, md, col, mode);
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int mbs) { w_Mbs = NormalTextOption(mbs); }

void TJGdata::A_Font(const std::u16string& fnt) { w_Font = NormalFont(fnt); }

void TJGdata::A_PCol(int col, int mode) {
  if (mode == 1) col = GetColCode(col);
  w_PtCol = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_SCol(int col) {
  w_SlCol = NormalRgb(col);
  aSCol = w_SlCol;
}

void TJGdata::A_SColRGB(int r, int g, int b) {
  w_SlCol = RgbOf(r, g, b);
  aSCol = w_SlCol;
}

// Attribute 5 excludes attribute 4, as the host never takes both.
void TJGdata::A_Attr(int att) {
  int bits = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) bits |= 8;
  w_Attr = bits;
}

// ---- Appenders with the current attribute state ----

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntLine& r = NewEntry(*this, 1, EntLine, EntLineN);
  SetEntAttr(r.att);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& r = NewEntry(*this, 5, EntPnt, EntPntN);
  SetEntAttr(r.att);
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  if (acod < -7 || acod > 11) acod = -3;
  if (std::fabs(abai) <= kCoincide) abai = 1;
  TJwwEntMark& r = NewEntry(*this, 6, EntMark, EntMarkN);
  SetEntAttr(r.att);
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
  r.bai = abai;
  r.ang = aang;
  r.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (NoRadius(ar)) return;
  TJwwEntCircle& r = NewEntry(*this, 2, EntCirc, EntCircN);
  SetEntAttr(r.att);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (NoRadius(ar)) return;
  if (NoFlatness(ah)) ah = 1;
  TJwwEntArc& r = NewEntry(*this, 3, EntArc, EntArcN);
  SetEntAttr(r.att);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.sa = asa;
  r.ea = aea;
  r.he = ah;
  r.ka = aka;
}

namespace {

// A numbered text kind brings its own size and colour; kind 0 (or anything unknown) uses the
// free size set last.
void TakeTextKind(TJwwEntText& t, int kind, const std::array<TJwwMojisyu, 11>& kinds, double mw,
                  double mh, double md, int col) {
  t.cn = kind;
  if (kind >= 1 && kind <= 10) {
    const TJwwMojisyu& m = kinds[static_cast<std::size_t>(kind)];
    t.mw = m.MjsW;
    t.mh = m.MjsH;
    t.md = m.MjsD;
    t.att.Col = m.MjsC;
  } else {
    t.mw = mw;
    t.mh = mh;
    t.md = md;
    t.att.Col = col;
  }
}

}  // namespace

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  if (NoDirection(ax2, ay2) || StripSpaces(am).empty()) return;
  if (ano < 0 || ano > 9) ano = 0;
  std::u16string text = am;  // `am` may be a stored text that the growth below moves
  TJwwEntText& r = NewEntry(*this, 4, EntText, EntTextN);
  SetEntAttr(r.att);
  TakeTextKind(r, w_Mjs, Mojisyu, w_MjsW, w_MjsH, w_MjsD, w_MjsC);
  r.no = ano;
  r.cc = w_Mbs;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.fo = w_Font;
  r.st = std::move(text);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2) || NoDirection(tx2, ty2)) return;
  std::u16string text = m;
  if (StripSpaces(m).empty()) {
    // Beyond 2^53 steps the rounding changes nothing, and the step count would overflow.
    const double d = Distance(lx1, ly1, lx2, ly2);
    const double steps = d / kDimTextStep;
    text = FloatToText(steps < 9e15 ? std::trunc(steps + 0.5) * kDimTextStep : d);
  }
  TJwwEntDim& r = NewEntry(*this, 7, EntDim, EntDimN);
  SetEntAttr(r.att);
  SetEntAttr(r.lin.att);
  r.lin.CrvNo = 0;
  r.lin.x1 = lx1;
  r.lin.y1 = ly1;
  r.lin.x2 = lx2;
  r.lin.y2 = ly2;
  SetEntAttr(r.txt.att);
  TakeTextKind(r.txt, w_Mjs, Mojisyu, w_MjsW, w_MjsH, w_MjsD, w_MjsC);
  r.txt.no = 2;
  r.txt.cc = w_Mbs;
  r.txt.x1 = tx1;
  r.txt.y1 = ty1;
  r.txt.x2 = tx2;
  r.txt.y2 = ty2;
  r.txt.fo = w_Font;
  r.txt.st = std::move(text);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& r = NewEntry(*this, 9, EntSld2, EntSld2N);
  SetEntAttr(r.att);
  r.Color = w_SlCol;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (Coincide(ax1, ay1, ax2, ay2) || Coincide(ax2, ay2, ax3, ay3) ||
      Coincide(ax3, ay3, ax1, ay1)) {
    return;
  }
  TJwwEntSld3& r = NewEntry(*this, 10, EntSld3, EntSld3N);
  SetEntAttr(r.att);
  r.Color = w_SlCol;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.x3 = ax3;
  r.y3 = ay3;
}

// A quadrilateral with a repeated corner is a triangle, or nothing when the repeat folds it
// onto a diagonal.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  if (Coincide(ax2, ay2, ax1, ay1)) {
    A_Solid3(ax1, ay1, ax3, ay3, ax4, ay4);
    return;
  }
  if (Coincide(ax3, ay3, ax1, ay1)) return;
  if (Coincide(ax4, ay4, ax1, ay1)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    return;
  }
  if (Coincide(ax3, ay3, ax2, ay2)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax4, ay4);
    return;
  }
  if (Coincide(ax4, ay4, ax2, ay2)) return;
  if (Coincide(ax4, ay4, ax3, ay3)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    return;
  }
  TJwwEntSld4& r = NewEntry(*this, 11, EntSld4, EntSld4N);
  SetEntAttr(r.att);
  r.Color = w_SlCol;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.x3 = ax3;
  r.y3 = ay3;
  r.x4 = ax4;
  r.y4 = ay4;
}

namespace {

void FillCurvedSolid(TJwwEntSldC& r, int rgb, double ax, double ay, double ar, double ah,
                     double aka, double asa, double ada, int acod) {
  r.Color = rgb;
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.he = ah;
  r.ka = aka;
  r.sa = asa;
  r.da = ada;
  r.fl = acod;
}

void FillRingSolid(TJwwEntSldD& r, int rgb, double ax, double ay, double ar, double ah, double aka,
                   double asa, double ada, double ari) {
  r.Color = rgb;
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.he = ah;
  r.ka = aka;
  r.sa = asa;
  r.da = ada;
  r.ri = ari;
}

// The inner radius must leave a ring of some width inside the outer one.
bool NoRing(double ar, double ari) { return ari <= kCoincide || ari >= ar - kCoincide; }

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (NoRadius(ar) || NoFlatness(ah)) return;
  if (acod != 0 && acod != 5 && acod != 100 && acod != -1) return;
  TJwwEntSldC& r = NewEntry(*this, 12, EntSldC, EntSldCN);
  SetEntAttr(r.att);
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (NoRadius(ar) || NoFlatness(ah)) return;
  if (acod != 0 && acod != 100) return;
  TJwwEntSldC& r = NewEntry(*this, 13, EntSldE, EntSldEN);
  SetEntAttr(r.att);
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (NoRadius(ar) || NoRing(ar, ari) || NoFlatness(ah)) return;
  TJwwEntSldD& r = NewEntry(*this, 14, EntSldO, EntSldON);
  SetEntAttr(r.att);
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (NoRadius(ar) || NoRing(ar, ari) || NoFlatness(ah)) return;
  TJwwEntSldD& r = NewEntry(*this, 15, EntSldG, EntSldGN);
  SetEntAttr(r.att);
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

// ---- Appenders with explicit attributes ----
// Each runs the plain form, then gives the explicit attributes to the entity it appended; the
// copy is taken first because `at` may be a field of the store itself.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  const TJwwEntAttr copy = at;
  const int before = EntLineN;
  A_Line(ax1, ay1, ax2, ay2);
  OverrideIfAppended(EntLine, before, EntLineN, copy);
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  const TJwwEntAttr copy = at;
  const int before = EntPntN;
  A_Ten(ax, ay);
  OverrideIfAppended(EntPnt, before, EntPntN, copy);
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int acod) {
  const TJwwEntAttr copy = at;
  const int before = EntMarkN;
  A_Mark(ax, ay, abai, aang, acod);
  OverrideIfAppended(EntMark, before, EntMarkN, copy);
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  const TJwwEntAttr copy = at;
  const int before = EntCircN;
  A_Circle(ax, ay, ar);
  OverrideIfAppended(EntCirc, before, EntCircN, copy);
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  const TJwwEntAttr copy = at;
  const int before = EntArcN;
  A_Arc(ax, ay, ar, asa, aea, ah, aka);
  OverrideIfAppended(EntArc, before, EntArcN, copy);
}

void TJGdata::A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  const TJwwEntAttr copy = at;
  const int before = EntTextN;
  A_Text(ano, ax1, ay1, ax2, ay2, am);
  OverrideIfAppended(EntText, before, EntTextN, copy);
}

// A dimension's text keeps its text kind's colour even under explicit attributes.
void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  const TJwwEntAttr copy = at;
  const int before = EntDimN;
  A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
  if (EntDimN <= before || EntDimN < 1 || static_cast<std::size_t>(EntDimN) > EntDim.size()) {
    return;
  }
  TJwwEntDim& r = EntDim[static_cast<std::size_t>(EntDimN) - 1];
  r.att = copy;
  r.lin.att = copy;
  r.txt.att = copy;
  if (r.txt.cn >= 1 && r.txt.cn <= 10) {
    r.txt.att.Col = Mojisyu[static_cast<std::size_t>(r.txt.cn)].MjsC;
  }
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  const TJwwEntAttr copy = at;
  const int before = EntSld2N;
  A_Solid2(ax1, ay1, ax2, ay2);
  OverrideIfAppended(EntSld2, before, EntSld2N, copy);
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  const TJwwEntAttr copy = at;
  const int before = EntSld3N;
  A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
  OverrideIfAppended(EntSld3, before, EntSld3N, copy);
}

void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  const TJwwEntAttr copy = at;
  const int before3 = EntSld3N;
  const int before4 = EntSld4N;
  A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  OverrideIfAppended(EntSld3, before3, EntSld3N, copy);
  OverrideIfAppended(EntSld4, before4, EntSld4N, copy);
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  const TJwwEntAttr copy = at;
  const int before = EntSldCN;
  A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod);
  OverrideIfAppended(EntSldC, before, EntSldCN, copy);
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  const TJwwEntAttr copy = at;
  const int before = EntSldEN;
  A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod);
  OverrideIfAppended(EntSldE, before, EntSldEN, copy);
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  const TJwwEntAttr copy = at;
  const int before = EntSldON;
  A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari);
  OverrideIfAppended(EntSldO, before, EntSldON, copy);
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  const TJwwEntAttr copy = at;
  const int before = EntSldGN;
  A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari);
  OverrideIfAppended(EntSldG, before, EntSldGN, copy);
}
