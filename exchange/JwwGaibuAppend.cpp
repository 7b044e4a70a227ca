// Puts new entities into the store directly, as if they had been read from the exchange file,
// so that the re-emission writes them out with the rest. Nothing here writes an output line.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

// Runs a plain appender and gives back the entry it appended, or null when it appended nothing.
template <class T, class Append>
T* AppendedBy(std::vector<T>& a, const int& count, Append append) {
  const int before = count;
  append();
  if (count <= before || count < 1 || static_cast<std::size_t>(count) > a.size()) return nullptr;
  return &a[static_cast<std::size_t>(count) - 1];
}

// The explicit-attribute form of a plain appender. The copy is taken first because `at` may be
// a field of the store that the append moves.
template <class T, class Append>
void AppendWithAttributes(const TJwwEntAttr& at, std::vector<T>& a, const int& count,
                          Append append) {
  const TJwwEntAttr copy = at;
  if (T* r = AppendedBy(a, count, append)) r->att = copy;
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
  TJwwEntLine& r = AddEntity(1, EntLineN, EntLine);
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& r = AddEntity(5, EntPntN, EntPnt);
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  NormalMark(abai, acod);
  TJwwEntMark& r = AddEntity(6, EntMarkN, EntMark);
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
  r.bai = abai;
  r.ang = aang;
  r.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (NoRadius(ar)) return;
  TJwwEntCircle& r = AddEntity(2, EntCircN, EntCirc);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (NoRadius(ar)) return;
  if (NoFlatness(ah)) ah = 1;
  TJwwEntArc& r = AddEntity(3, EntArcN, EntArc);
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
  r.sa = asa;
  r.ea = aea;
  r.he = ah;
  r.ka = aka;
}

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  if (NoDirection(ax2, ay2) || StripSpaces(am).empty()) return;
  if (ano < 0 || ano > 9) ano = 0;
  std::u16string text = am;  // `am` may be a stored text that the growth below moves
  TJwwEntText& r = AddEntity(4, EntTextN, EntText);
  SetTextState(r, ano, ax1, ay1, ax2, ay2);
  r.st = std::move(text);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2) || NoDirection(tx2, ty2)) return;
  std::u16string text = StripSpaces(m).empty() ? DimLengthText(lx1, ly1, lx2, ly2) : m;
  TJwwEntDim& r = AddEntity(7, EntDimN, EntDim);
  SetEntAttr(r.lin.att);
  r.lin.x1 = lx1;
  r.lin.y1 = ly1;
  r.lin.x2 = lx2;
  r.lin.y2 = ly2;
  SetEntAttr(r.txt.att);
  SetTextState(r.txt, 2, tx1, ty1, tx2, ty2);
  r.txt.st = std::move(text);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& r = AddEntity(9, EntSld2N, EntSld2);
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
  TJwwEntSld3& r = AddEntity(10, EntSld3N, EntSld3);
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
  TJwwEntSld4& r = AddEntity(11, EntSld4N, EntSld4);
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

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (NoRadius(ar) || NoFlatness(ah)) return;
  if (acod != 0 && acod != 5 && acod != 100 && acod != -1) return;
  TJwwEntSldC& r = AddEntity(12, EntSldCN, EntSldC);
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (NoRadius(ar) || NoFlatness(ah)) return;
  if (acod != 0 && acod != 100) return;
  TJwwEntSldC& r = AddEntity(13, EntSldEN, EntSldE);
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (NoBand(ar, ah, ari)) return;
  TJwwEntSldD& r = AddEntity(14, EntSldON, EntSldO);
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (NoBand(ar, ah, ari)) return;
  TJwwEntSldD& r = AddEntity(15, EntSldGN, EntSldG);
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

// ---- Appenders with explicit attributes ----
// Each runs the plain form, then gives the explicit attributes to the entity it appended.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AppendWithAttributes(at, EntLine, EntLineN, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  AppendWithAttributes(at, EntPnt, EntPntN, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int acod) {
  AppendWithAttributes(at, EntMark, EntMarkN, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  AppendWithAttributes(at, EntCirc, EntCircN, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  AppendWithAttributes(at, EntArc, EntArcN, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  AppendWithAttributes(at, EntText, EntTextN, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// A dimension's text keeps its text kind's colour even under explicit attributes.
void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  const TJwwEntAttr copy = at;
  TJwwEntDim* r =
      AppendedBy(EntDim, EntDimN, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
  if (r == nullptr) return;
  r->att = copy;
  r->lin.att = copy;
  r->txt.att = copy;
  if (r->txt.cn >= 1 && r->txt.cn <= 10) {
    r->txt.att.Col = Mojisyu[static_cast<std::size_t>(r->txt.cn)].MjsC;
  }
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AppendWithAttributes(at, EntSld2, EntSld2N, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  AppendWithAttributes(at, EntSld3, EntSld3N, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// A repeated corner turns the quadrilateral into a triangle, which lands among the triangles.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  const TJwwEntAttr copy = at;
  AppendWithAttributes(copy, EntSld3, EntSld3N, [&] {
    AppendWithAttributes(copy, EntSld4, EntSld4N,
                         [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
  });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  AppendWithAttributes(at, EntSldC, EntSldCN,
                       [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  AppendWithAttributes(at, EntSldE, EntSldEN,
                       [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AppendWithAttributes(at, EntSldO, EntSldON,
                       [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AppendWithAttributes(at, EntSldG, EntSldGN,
                       [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
