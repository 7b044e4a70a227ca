// Gives the stored entities back to the host: each one as the attribute lines it needs and its
// entity line, in the order the entities were read, optionally with attributes imposed on all.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

namespace {

// Polling the key costs a system call; every hundredth entity is often enough for a user who
// holds it down.
constexpr int kEscapePollStep = 100;

// -1 keeps the entity's own value for every override except layer group and layer, which only
// a real group or layer number replaces.
constexpr int kOwnValue = -1;

bool IsLayerNumber(int v) { return v >= 0 && v <= 15; }

template <class T>
const T* StoredAt(const std::vector<T>& a, int count, int k) {
  // A reading-order entry names an index; one that the array does not hold writes nothing.
  if (k < 0 || k >= count || static_cast<std::size_t>(k) >= a.size()) return nullptr;
  return &a[static_cast<std::size_t>(k)];
}

// Looks entity k of a kind up and writes its layer lines; null, with nothing written, when the
// array does not hold it.
template <class T>
const T* StartEntity(TJGdata& jg, const std::vector<T>& a, int count, int k, int a1, int a2) {
  const T* r = StoredAt(a, count, k);
  if (r == nullptr) return nullptr;
  jg.S_LGrp(IsLayerNumber(a1) ? a1 : r->att.LGrp);
  jg.S_Lay(IsLayerNumber(a2) ? a2 : r->att.Lay);
  return r;
}

int OrOwn(int override, int own) { return override != kOwnValue ? override : own; }

// Colour, line type and width of a line, a circle, an arc or a dimension's line.
void SendLineStyle(TJGdata& jg, const TJwwEntAttr& at, int a3, int a4, int a5) {
  jg.S_Col(OrOwn(a3, at.Col), 0);
  jg.S_Ltp(OrOwn(a4, at.Ltp), 0);
  jg.S_Wid(OrOwn(a5, at.Wid));
}

// A solid's own colour 10 travels with its RGB value; any other colour number stands alone.
template <class T>
void SendSolidColour(TJGdata& jg, const T& solid, int a3, int a8) {
  if (a3 == kOwnValue) {
    if (solid.att.Col == 10) {
      jg.S_SCol(solid.Color);
    } else {
      jg.S_Col(solid.att.Col, 0);
    }
  } else if (a3 == 10) {
    jg.S_SCol(a8);
  } else {
    jg.S_Col(a3, 0);
  }
}

// A new text colour only exists for free-size texts, so the text keeps its size and becomes
// one.
void SendTextLines(TJGdata& jg, const TJwwEntText& t, int a6, int a7) {
  if (a6 == kOwnValue) {
    jg.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    jg.S_Mjs(0, t.mw, t.mh, t.md, a6, 0);
  }
  jg.S_Mbs(OrOwn(a7, t.cc));
  jg.S_Font(t.fo);
}

// The reader splits a line's head at spaces and tabs and drops a double quote there, so a
// name holding any of them, or an equals sign, goes after a quote, where it is kept whole. An
// empty name is quoted too, so that the line does not end in a bare separator.
std::u16string BlockLine(const TJwwEntBlk& b) {
  const bool quote = b.nam.empty() || b.nam.find_first_of(u" \t\"=") != std::u16string::npos;
  std::u16string line = u"BL ";
  line += FloatToText(b.px);
  line += u' ';
  line += FloatToText(b.py);
  line += quote ? u" \"" : u" ";
  line += b.nam;
  return line;
}

}  // namespace

void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  if (Zusun) SendMem(u"bz");
  for (int i = 0; i < EntN && static_cast<std::size_t>(i) < EntNo.size(); ++i) {
    if (i % kEscapePollStep == 0 && EscapePressed()) {
      StopJwwGaibu();
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
    S_EntByKind(e.yn, e.no, a1, a2, a3, a4, a5, a6, a7, a8);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  if (Zusun) SendMem(u"bz");
  const int entries = std::min(EntN, static_cast<int>(EntNo.size()));
  bool escaped = false;
  // (curve number, reading-order index) of every grouped line, kept for the second pass.
  std::vector<std::pair<int, int>> grouped;
  for (int i = 0; i < entries; ++i) {
    if (i % kEscapePollStep == 0 && EscapePressed()) {
      escaped = true;
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
    if (e.yn != 1) {
      S_EntByKind(e.yn, e.no, a1, a2, a3, a4, a5, a6, a7, a8);
      continue;
    }
    const TJwwEntLine* r = StoredAt(EntLine, EntLineN, e.no);
    if (r == nullptr) continue;
    if (r->CrvNo > 0) {
      grouped.emplace_back(r->CrvNo, i);
    } else {
      int noGroup = 0;
      S_EntLineP(e.no, a1, a2, a3, a4, a5, entries + 1, noGroup);
    }
  }

  if (!escaped) {
    // Sorting by curve number alone keeps each group's lines in reading order, and visits
    // only the groups that exist, however large their numbers.
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t p = 0;
    while (p < grouped.size()) {
      if (EscapePressed()) {
        escaped = true;
        break;
      }
      const int crv = grouped[p].first;
      int open = 0;
      for (; p < grouped.size() && grouped[p].first == crv; ++p) {
        const bool last = p + 1 == grouped.size() || grouped[p + 1].first != crv;
        const int next = last ? entries + 1 : grouped[p + 1].second - 1;
        S_EntLineP(EntNo[static_cast<std::size_t>(grouped[p].second)].no, a1, a2, a3, a4, a5, next,
                   open);
      }
    }
  }
  if (escaped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntByKind(int yn, int no, int a1, int a2, int a3, int a4, int a5, int a6, int a7,
                          int a8) {
  switch (yn) {
    case 1:
      S_EntLine(no, a1, a2, a3, a4, a5);
      break;
    case 2:
      S_EntCirc(no, a1, a2, a3, a4, a5);
      break;
    case 3:
      S_EntArc(no, a1, a2, a3, a4, a5);
      break;
    case 4:
      S_EntText(no, a1, a2, a6, a7);
      break;
    case 5:
      S_EntPnt(no, a1, a2, a3, a5);
      break;
    case 6:
      S_EntMark(no, a1, a2, a3, a5);
      break;
    case 7:
      S_EntDim(no, a1, a2, a3, a4, a5, a6, a7);
      break;
    case 8:
      S_EntBlk(no, a1, a2);
      break;
    case 9:
      S_EntSld2(no, a1, a2, a3, a8, a5);
      break;
    case 10:
      S_EntSld3(no, a1, a2, a3, a8);
      break;
    case 11:
      S_EntSld4(no, a1, a2, a3, a8);
      break;
    case 12:
      S_EntSldC(no, a1, a2, a3, a8);
      break;
    case 13:
      S_EntSldE(no, a1, a2, a3, a8, a5);
      break;
    case 14:
      S_EntSldO(no, a1, a2, a3, a8);
      break;
    case 15:
      S_EntSldG(no, a1, a2, a3, a8);
      break;
    default:
      break;  // 0 marks an entity the caller replaces
  }
}

void TJGdata::S_EntLine(int k, int a1, int a2, int a3, int a4, int a5) {
  const TJwwEntLine* r = StartEntity(*this, EntLine, EntLineN, k, a1, a2);
  if (r == nullptr) return;
  SendLineStyle(*this, r->att, a3, a4, a5);
  S_Attr(r->att.Attr);
  S_Line(r->x1, r->y1, r->x2, r->y2);
}

// `next` is the reading-order index just before the group's next line; the block stays open
// only when that entry is a line of the same group.
void TJGdata::S_EntLineP(int k, int a1, int a2, int a3, int a4, int a5, int next, int& grp) {
  const TJwwEntLine* r = StartEntity(*this, EntLine, EntLineN, k, a1, a2);
  if (r == nullptr) return;
  SendLineStyle(*this, r->att, a3, a4, a5);
  if (r->CrvNo > 0 && r->CrvNo != grp) {
    S_PLineStart();
    grp = r->CrvNo;
  }
  S_Attr(r->att.Attr);
  S_Line(r->x1, r->y1, r->x2, r->y2);

  const long long after = static_cast<long long>(next) + 1;
  bool stayOpen = false;
  if (grp > 0 && after >= 0 && after < EntN && static_cast<std::size_t>(after) < EntNo.size()) {
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(after)];
    const TJwwEntLine* n = e.yn == 1 ? StoredAt(EntLine, EntLineN, e.no) : nullptr;
    stayOpen = n != nullptr && n->CrvNo == grp;
  }
  if (!stayOpen && grp > 0) {
    S_PLineEnd();
    grp = 0;
  }
}

void TJGdata::S_EntCirc(int k, int a1, int a2, int a3, int a4, int a5) {
  const TJwwEntCircle* r = StartEntity(*this, EntCirc, EntCircN, k, a1, a2);
  if (r == nullptr) return;
  SendLineStyle(*this, r->att, a3, a4, a5);
  S_Attr(r->att.Attr);
  S_Circle(r->cx, r->cy, r->cr);
}

void TJGdata::S_EntArc(int k, int a1, int a2, int a3, int a4, int a5) {
  const TJwwEntArc* r = StartEntity(*this, EntArc, EntArcN, k, a1, a2);
  if (r == nullptr) return;
  SendLineStyle(*this, r->att, a3, a4, a5);
  S_Attr(r->att.Attr);
  S_Arc(r->cx, r->cy, r->cr, r->sa, r->ea, r->he, r->ka);
}

// A text's colour rides on its text kind line, so it writes no colour, line type or width.
void TJGdata::S_EntText(int k, int a1, int a2, int a6, int a7) {
  const TJwwEntText* r = StartEntity(*this, EntText, EntTextN, k, a1, a2);
  if (r == nullptr) return;
  SendTextLines(*this, *r, a6, a7);
  S_Attr(r->att.Attr);
  S_Text(r->no, r->x1, r->y1, r->x2, r->y2, r->st);
}

void TJGdata::S_EntPnt(int k, int a1, int a2, int a3, int a5) {
  const TJwwEntPnt* r = StartEntity(*this, EntPnt, EntPntN, k, a1, a2);
  if (r == nullptr) return;
  S_PCol(OrOwn(a3, r->att.Col), 0);
  S_Wid(OrOwn(a5, r->att.Wid));
  S_Attr(r->att.Attr);
  S_Ten(r->px, r->py);
}

void TJGdata::S_EntMark(int k, int a1, int a2, int a3, int a5) {
  const TJwwEntMark* r = StartEntity(*this, EntMark, EntMarkN, k, a1, a2);
  if (r == nullptr) return;
  S_PCol(OrOwn(a3, r->att.Col), 0);
  S_Wid(OrOwn(a5, r->att.Wid));
  S_Attr(r->att.Attr);
  S_Mark(r->px, r->py, r->bai, r->ang, r->cod);
}

// The dimension as a whole owns the layer and the flags; its line owns the drawing attributes.
void TJGdata::S_EntDim(int k, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
  const TJwwEntDim* r = StartEntity(*this, EntDim, EntDimN, k, a1, a2);
  if (r == nullptr) return;
  SendLineStyle(*this, r->lin.att, a3, a4, a5);
  SendTextLines(*this, r->txt, a6, a7);
  S_Attr(r->att.Attr);
  S_Dim(r->lin.x1, r->lin.y1, r->lin.x2, r->lin.y2, r->txt.x1, r->txt.y1, r->txt.x2, r->txt.y2,
        r->txt.st);
}

// The "hd" line removes the selected block references with everything else, so they are
// written back in the form the reader takes them.
void TJGdata::S_EntBlk(int k, int a1, int a2) {
  const TJwwEntBlk* r = StartEntity(*this, EntBlk, EntBlkN, k, a1, a2);
  if (r == nullptr) return;
  SendMem(BlockLine(*r));
}

void TJGdata::S_EntSld2(int k, int a1, int a2, int a3, int a8, int a5) {
  const TJwwEntSld2* r = StartEntity(*this, EntSld2, EntSld2N, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Wid(OrOwn(a5, r->att.Wid));
  S_Attr(r->att.Attr);
  S_Solid2(r->x1, r->y1, r->x2, r->y2);
}

void TJGdata::S_EntSld3(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSld3* r = StartEntity(*this, EntSld3, EntSld3N, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Attr(r->att.Attr);
  S_Solid3(r->x1, r->y1, r->x2, r->y2, r->x3, r->y3);
}

void TJGdata::S_EntSld4(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSld4* r = StartEntity(*this, EntSld4, EntSld4N, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Attr(r->att.Attr);
  S_Solid4(r->x1, r->y1, r->x2, r->y2, r->x3, r->y3, r->x4, r->y4);
}

void TJGdata::S_EntSldC(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldC* r = StartEntity(*this, EntSldC, EntSldCN, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidC(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
}

void TJGdata::S_EntSldE(int k, int a1, int a2, int a3, int a8, int a5) {
  const TJwwEntSldC* r = StartEntity(*this, EntSldE, EntSldEN, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Wid(OrOwn(a5, r->att.Wid));
  S_Attr(r->att.Attr);
  S_SolidD(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
}

void TJGdata::S_EntSldO(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldD* r = StartEntity(*this, EntSldO, EntSldON, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidO(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
}

void TJGdata::S_EntSldG(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldD* r = StartEntity(*this, EntSldG, EntSldGN, k, a1, a2);
  if (r == nullptr) return;
  SendSolidColour(*this, *r, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidG(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
}
