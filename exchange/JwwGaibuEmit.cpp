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

void SendLayer(TJGdata& jg, const TJwwEntAttr& at, int a1, int a2) {
  jg.S_LGrp(IsLayerNumber(a1) ? a1 : at.LGrp);
  jg.S_Lay(IsLayerNumber(a2) ? a2 : at.Lay);
}

void SendLineColour(TJGdata& jg, int ownCol, int a3) { jg.S_Col(a3 != kOwnValue ? a3 : ownCol, 0); }

void SendPointColour(TJGdata& jg, int ownCol, int a3) {
  jg.S_PCol(a3 != kOwnValue ? a3 : ownCol, 0);
}

// A solid's own colour 10 travels with its RGB value; any other colour number stands alone.
void SendSolidColour(TJGdata& jg, const TJwwEntAttr& at, int rgb, int a3, int a8) {
  if (a3 == kOwnValue) {
    if (at.Col == 10) {
      jg.S_SCol(rgb);
    } else {
      jg.S_Col(at.Col, 0);
    }
  } else if (a3 == 10) {
    jg.S_SCol(a8);
  } else {
    jg.S_Col(a3, 0);
  }
}

void SendLineType(TJGdata& jg, int ownLtp, int a4) { jg.S_Ltp(a4 != kOwnValue ? a4 : ownLtp, 0); }

void SendWidth(TJGdata& jg, int ownWid, int a5) { jg.S_Wid(a5 != kOwnValue ? a5 : ownWid); }

// A new text colour only exists for free-size texts, so the text keeps its size and becomes
// one.
void SendTextLines(TJGdata& jg, const TJwwEntText& t, int a6, int a7) {
  if (a6 == kOwnValue) {
    jg.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    jg.S_Mjs(0, t.mw, t.mh, t.md, a6, 0);
  }
  jg.S_Mbs(a7 != kOwnValue ? a7 : t.cc);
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
  const TJwwEntLine* r = StoredAt(EntLine, EntLineN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendLineColour(*this, r->att.Col, a3);
  SendLineType(*this, r->att.Ltp, a4);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Line(r->x1, r->y1, r->x2, r->y2);
}

// `next` is the reading-order index just before the group's next line; the block stays open
// only when that entry is a line of the same group.
void TJGdata::S_EntLineP(int k, int a1, int a2, int a3, int a4, int a5, int next, int& grp) {
  const TJwwEntLine* r = StoredAt(EntLine, EntLineN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendLineColour(*this, r->att.Col, a3);
  SendLineType(*this, r->att.Ltp, a4);
  SendWidth(*this, r->att.Wid, a5);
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
  const TJwwEntCircle* r = StoredAt(EntCirc, EntCircN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendLineColour(*this, r->att.Col, a3);
  SendLineType(*this, r->att.Ltp, a4);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Circle(r->cx, r->cy, r->cr);
}

void TJGdata::S_EntArc(int k, int a1, int a2, int a3, int a4, int a5) {
  const TJwwEntArc* r = StoredAt(EntArc, EntArcN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendLineColour(*this, r->att.Col, a3);
  SendLineType(*this, r->att.Ltp, a4);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Arc(r->cx, r->cy, r->cr, r->sa, r->ea, r->he, r->ka);
}

// A text's colour rides on its text kind line, so it writes no colour, line type or width.
void TJGdata::S_EntText(int k, int a1, int a2, int a6, int a7) {
  const TJwwEntText* r = StoredAt(EntText, EntTextN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendTextLines(*this, *r, a6, a7);
  S_Attr(r->att.Attr);
  S_Text(r->no, r->x1, r->y1, r->x2, r->y2, r->st);
}

void TJGdata::S_EntPnt(int k, int a1, int a2, int a3, int a5) {
  const TJwwEntPnt* r = StoredAt(EntPnt, EntPntN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendPointColour(*this, r->att.Col, a3);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Ten(r->px, r->py);
}

void TJGdata::S_EntMark(int k, int a1, int a2, int a3, int a5) {
  const TJwwEntMark* r = StoredAt(EntMark, EntMarkN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendPointColour(*this, r->att.Col, a3);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Mark(r->px, r->py, r->bai, r->ang, r->cod);
}

// The dimension as a whole owns the layer and the flags; its line owns the drawing attributes.
void TJGdata::S_EntDim(int k, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
  const TJwwEntDim* r = StoredAt(EntDim, EntDimN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendLineColour(*this, r->lin.att.Col, a3);
  SendLineType(*this, r->lin.att.Ltp, a4);
  SendWidth(*this, r->lin.att.Wid, a5);
  SendTextLines(*this, r->txt, a6, a7);
  S_Attr(r->att.Attr);
  S_Dim(r->lin.x1, r->lin.y1, r->lin.x2, r->lin.y2, r->txt.x1, r->txt.y1, r->txt.x2, r->txt.y2,
        r->txt.st);
}

// The "hd" line removes the selected block references with everything else, so they are
// written back in the form the reader takes them.
void TJGdata::S_EntBlk(int k, int a1, int a2) {
  const TJwwEntBlk* r = StoredAt(EntBlk, EntBlkN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendMem(BlockLine(*r));
}

void TJGdata::S_EntSld2(int k, int a1, int a2, int a3, int a8, int a5) {
  const TJwwEntSld2* r = StoredAt(EntSld2, EntSld2N, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_Solid2(r->x1, r->y1, r->x2, r->y2);
}

void TJGdata::S_EntSld3(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSld3* r = StoredAt(EntSld3, EntSld3N, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  S_Attr(r->att.Attr);
  S_Solid3(r->x1, r->y1, r->x2, r->y2, r->x3, r->y3);
}

void TJGdata::S_EntSld4(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSld4* r = StoredAt(EntSld4, EntSld4N, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  S_Attr(r->att.Attr);
  S_Solid4(r->x1, r->y1, r->x2, r->y2, r->x3, r->y3, r->x4, r->y4);
}

void TJGdata::S_EntSldC(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldC* r = StoredAt(EntSldC, EntSldCN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidC(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
}

void TJGdata::S_EntSldE(int k, int a1, int a2, int a3, int a8, int a5) {
  const TJwwEntSldC* r = StoredAt(EntSldE, EntSldEN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  SendWidth(*this, r->att.Wid, a5);
  S_Attr(r->att.Attr);
  S_SolidD(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
}

void TJGdata::S_EntSldO(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldD* r = StoredAt(EntSldO, EntSldON, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidO(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
}

void TJGdata::S_EntSldG(int k, int a1, int a2, int a3, int a8) {
  const TJwwEntSldD* r = StoredAt(EntSldG, EntSldGN, k);
  if (r == nullptr) return;
  SendLayer(*this, r->att, a1, a2);
  SendSolidColour(*this, r->att, r->Color, a3, a8);
  S_Attr(r->att.Attr);
  S_SolidG(r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
}
