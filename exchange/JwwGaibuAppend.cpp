// Puts new entities into the store directly, as if they had been read from the exchange file,
// so that the re-emission writes them out with the rest. Nothing here writes an output line.
#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwGaibuRules.h"

namespace {

// Runs a plain appender of kind K and gives back the entry it appended, or null when it
// appended nothing.
template <TJwwEntKind K, class Append>
auto* AppendedBy(TJGdata& jg, Append append) {
  // EntityStore gives two member pointers for kind K, the array and its counter, so one body
  // serves every kind that is passed in.
  const auto [array, countOf] = EntityStore<K>();
  auto& a = jg.*array;
  using TEntity = typename std::remove_reference_t<decltype(a)>::value_type;
  const int before = jg.*countOf;
  append();
  const int count = jg.*countOf;
  // An appender that rejects its input returns before AddEntity and leaves the counter alone.
  // Without this test the entity appended earlier would be handed out and its attributes
  // overwritten. Going from 4 to 5 entries gives a[4]; staying at 4 gives null.
  if (count <= before || count < 1 || static_cast<std::size_t>(count) > a.size()) {
    return static_cast<TEntity*>(nullptr);
  }
  // The pointer holds only until the array next grows, so callers use it at once and don't keep
  // it.
  return &a[static_cast<std::size_t>(count) - 1];
}

// The explicit-attribute form of a plain appender. The copy is taken first because `at` may be
// a field of the store that the append moves.
template <TJwwEntKind K, class Append>
void AppendWithAttributes(TJGdata& jg, const TJwwEntAttr& at, Append append) {
  const TJwwEntAttr copy = at;
  // The whole attribute record is replaced, including a colour the plain appender set itself, such
  // as the point colour in A_Ten.
  if (auto* r = AppendedBy<K>(jg, append)) r->att = copy;
}

}  // namespace

// ---- Setters ----

void TJGdata::A_LGrp(int lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int lay) { w_Lay = lay; }

// With mode 1 the number is translated first, so that w_Col and the display colour aCol both come
// from the translated value.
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
  // Everything below works from the normalised kind, never from the raw arguments, so aCol follows
  // the colour that NormalTextKind settled on.
  const TTextKind kind = NormalTextKind({mjs, mw, mh, md, col}, mode);
  KeepFreeSize(kind);
  w_Mjs = kind.mjs;
  aCol = GetColorDisp(kind.col);
}

void TJGdata::A_Mbs(int mbs) { w_Mbs = NormalTextOption(mbs); }

void TJGdata::A_Font(const std::u16string& fnt) { w_Font = NormalFont(fnt); }

// Points and marks have a colour of their own, which A_Ten and A_Mark read; w_Col stays as it was.
// The display colour aCol is shared with A_Col and A_Mjs, so it shows whichever was set last.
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
  // Bits outside the five known ones are dropped, and 8 survives only without 16: 9 stays 9, 24
  // becomes 16, and 32 becomes 0.
  int bits = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) bits |= 8;
  w_Attr = bits;
}

// ---- Appenders with the current attribute state ----

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  // The test comes before AddEntity, so a dropped line leaves no half-filled entry and no raised
  // counter, which AppendedBy relies on. The other appenders keep the same order.
  if (Coincide({ax1, ay1}, {ax2, ay2})) return;
  TJwwEntLine& r = AddEntity<ekLine>();
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& r = AddEntity<ekPoint>();
  // This has to follow AddEntity, so that the point colour replaces whatever colour the new entry
  // came with.
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  // Both arguments are changed in place before they are stored: a code outside -7..11 becomes -3
  // and a zero scale becomes 1, so code 12 is stored as -3.
  NormalMark(abai, acod);
  TJwwEntMark& r = AddEntity<ekMark>();
  r.att.Col = w_PtCol;
  r.px = ax;
  r.py = ay;
  r.bai = abai;
  r.ang = aang;
  r.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  // Negative radii are dropped too, since NoRadius compares without taking the absolute value.
  if (NoRadius(ar)) return;
  TJwwEntCircle& r = AddEntity<ekCircle>();
  r.cx = ax;
  r.cy = ay;
  r.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (NoRadius(ar)) return;
  // Zero flatness is replaced by 1 here, whereas S_Arc writes nothing for it.
  if (NoFlatness(ah)) ah = 1;
  TJwwEntArc& r = AddEntity<ekArc>();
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
  // The second pair is a direction, not an end point, so (0, 0) means no direction. Spaces are
  // stripped for the test only; the stored text keeps them.
  if (NoDirection(ax2, ay2) || StripSpaces(am).empty()) return;
  if (ano < 0 || ano > 9) ano = 0;
  std::u16string text = am;  // `am` may be a stored text that the growth below moves
  TJwwEntText& r = AddEntity<ekText>();
  SetTextState(r, ano, ax1, ay1, ax2, ay2);
  r.st = std::move(text);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (Coincide({lx1, ly1}, {lx2, ly2}) || NoDirection(tx2, ty2)) return;
  // A blank text becomes the measured length, so a line from (0, 0) to (3, 4) is labelled with 5.
  // Either way the result is a separate string made before AddEntity, so `m` may itself be a
  // stored text.
  std::u16string text = StripSpaces(m).empty() ? DimLengthText({lx1, ly1}, {lx2, ly2}) : m;
  TJwwEntDim& r = AddEntity<ekDim>();
  // The line and the text carry attribute records apart from the dimension's own; S_EntDim takes
  // colour, line type and width from the line's.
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
  if (Coincide({ax1, ay1}, {ax2, ay2})) return;
  TJwwEntSld2& r = AddEntity<ekSolid2>();
  // The RGB value is stored whatever the colour number is; SendSolidColour sends it only when the
  // entry's att.Col is 10.
  r.Color = w_SlCol;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  // Only coinciding corners are rejected; three distinct points on one straight line are still
  // stored.
  if (NoTriangle({ax1, ay1}, {ax2, ay2}, {ax3, ay3})) return;
  TJwwEntSld3& r = AddEntity<ekSolid3>();
  r.Color = w_SlCol;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
  r.x3 = ax3;
  r.y3 = ay3;
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  const std::array<TPoint, 4> p{{{ax1, ay1}, {ax2, ay2}, {ax3, ay3}, {ax4, ay4}}};
  // Equal neighbouring corners leave a triangle: if the second and third coincide, corners 0, 1
  // and 3 are kept. Equal opposite corners give a count of 0 and nothing is stored.
  const TSolidCorners corners = QuadCorners(p);
  if (corners.count == 0) return;
  if (corners.count == 3) {
    const auto [a, b, c] = corners.keep;
    // A_Solid3 tests the remaining corners again, so a quadrilateral with two repeated pairs,
    // first with second and third with fourth, is dropped there.
    A_Solid3(p[a].x, p[a].y, p[b].x, p[b].y, p[c].x, p[c].y);
    return;
  }
  TJwwEntSld4& r = AddEntity<ekSolid4>();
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

// Shared by A_SolidC and A_SolidD, whose records have the same type. The attributes are left as
// AddEntity made them.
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
  // The kind decides which codes pass: -1, 0, 5 and 100 here, but only 0 and 100 in A_SolidD.
  if (!DrawsCurvedSolid(ekSolidC, ar, ah, acod)) return;
  TJwwEntSldC& r = AddEntity<ekSolidC>();
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (!DrawsCurvedSolid(ekSolidE, ar, ah, acod)) return;
  // The kind is ekSolidE despite the method's letter; S_EntSldC goes by it to write "se" with a
  // width instead of "sc".
  TJwwEntSldC& r = AddEntity<ekSolidE>();
  FillCurvedSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  // The inner radius must be above zero and below the outer one by more than the tolerance: with
  // ar 5, ari 3 is stored and ari 5 is dropped.
  if (NoBand(ar, ah, ari)) return;
  TJwwEntSldD& r = AddEntity<ekSolidO>();
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (NoBand(ar, ah, ari)) return;
  // Same record and same test as A_SolidO; the kind alone makes S_EntSldD write "sg" instead of
  // "so".
  TJwwEntSldD& r = AddEntity<ekSolidG>();
  FillRingSolid(r, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
}

// ---- Appenders with explicit attributes ----
// Each runs the plain form, then gives the explicit attributes to the entity it appended.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  AppendWithAttributes<ekLine>(*this, at, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
  AppendWithAttributes<ekPoint>(*this, at, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
                     int acod) {
  AppendWithAttributes<ekMark>(*this, at, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
  AppendWithAttributes<ekCircle>(*this, at, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
  AppendWithAttributes<ekArc>(*this, at, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  AppendWithAttributes<ekText>(*this, at, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// A dimension's text keeps its text kind's colour even under explicit attributes.
void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  // AppendWithAttributes would set only the outer record, but a dimension has three, so the copy
  // and the null test are done here.
  const TJwwEntAttr copy = at;
  TJwwEntDim* r =
      AppendedBy<ekDim>(*this, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
  if (r == nullptr) return;
  r->att = copy;
  r->lin.att = copy;
  r->txt.att = copy;
  // Kinds 1 to 10 have an entry in Mojisyu, so kind 3 takes Mojisyu[3].MjsC. Any other kind, such
  // as the free size 0, keeps the explicit colour.
  if (r->txt.cn >= 1 && r->txt.cn <= 10) {
    r->txt.att.Col = Mojisyu[static_cast<std::size_t>(r->txt.cn)].MjsC;
  }
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // The RGB value is not part of the attributes, so it still comes from w_SlCol, even if `at` asks
  // for colour 10.
  AppendWithAttributes<ekSolid2>(*this, at, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  AppendWithAttributes<ekSolid3>(*this, at, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// A repeated corner turns the quadrilateral into a triangle, which lands among the triangles.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  const TJwwEntAttr copy = at;
  // Each level watches the counter of its own kind. A true quadrilateral raises only the inner
  // one, a reduced one only the outer one, and a dropped one neither, so at most one entry gets
  // the attributes.
  AppendWithAttributes<ekSolid3>(*this, copy, [&] {
    AppendWithAttributes<ekSolid4>(*this, copy,
                                   [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
  });
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  AppendWithAttributes<ekSolidC>(*this, at, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  // The kind must be the one the plain form appends under. With ekSolidC the watched counter would
  // not move and the attributes would be lost.
  AppendWithAttributes<ekSolidE>(*this, at, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AppendWithAttributes<ekSolidO>(*this, at, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  AppendWithAttributes<ekSolidG>(*this, at, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
