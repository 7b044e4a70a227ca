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
// holds it down. A group of curve lines may be long, so each group is asked about.
constexpr int kEscapePollStep = 100;
constexpr int kEscapePollEveryGroup = 1;

// Whether the user holds Escape, asked at every `every`-th step of a loop only.
bool EscapeHeldAt(std::size_t step, int every) {
  return step % static_cast<std::size_t>(every) == 0 && EscapePressed();
}

// -1 keeps the entity's own value for every override except layer group and layer, which only
// a real group or layer number replaces.
constexpr int kOwnValue = -1;

bool IsLayerNumber(int v) { return v >= 0 && v <= 15; }

int OrOwn(int override, int own) { return override != kOwnValue ? override : own; }

// The layer group and layer lines that every stored entity starts with.
void SendLayer(TJGdata& jg, const TJwwEntAttr& at, int a1, int a2) {
  jg.S_LGrp(IsLayerNumber(a1) ? a1 : at.LGrp);
  jg.S_Lay(IsLayerNumber(a2) ? a2 : at.Lay);
}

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
  jg.S_Font(t.fo.str());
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

// The "hd" line removes the selected block references with everything else, so they are
// written back in the form the reader takes them.
void SendBlock(TJGdata& jg, const TJwwEntBlk& b, int a1, int a2) {
  SendLayer(jg, b.att, a1, a2);
  jg.SendMem(BlockLine(b));
}

}  // namespace

void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  const TEntOverrides ov{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  for (int i = 0; i < EntN && static_cast<std::size_t>(i) < EntNo.size(); ++i) {
    if (EscapeHeldAt(static_cast<std::size_t>(i), kEscapePollStep)) {
      StopJwwGaibu();
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
    S_EntByKind(e.yn, e.no, ov);
  }
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  const TEntOverrides ov{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  const int entries = std::min(EntN, static_cast<int>(EntNo.size()));
  bool escaped = false;
  // (curve number, reading-order index) of every grouped line, kept for the second pass.
  std::vector<std::pair<int, int>> grouped;
  for (int i = 0; i < entries; ++i) {
    if (EscapeHeldAt(static_cast<std::size_t>(i), kEscapePollStep)) {
      escaped = true;
      break;
    }
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
    if (e.yn != ekLine) {
      S_EntByKind(e.yn, e.no, ov);
      continue;
    }
    const TJwwEntLine* r = EntityAt<ekLine>(e.no);
    if (r == nullptr) continue;
    if (r->CrvNo > 0) {
      grouped.emplace_back(r->CrvNo, i);
    } else {
      int noGroup = 0;
      S_EntLineP(*r, ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid, entries + 1, noGroup);
    }
  }

  if (!escaped) {
    // Sorting by curve number alone keeps each group's lines in reading order, and visits
    // only the groups that exist, however large their numbers.
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t p = 0;
    for (std::size_t group = 0; p < grouped.size(); ++group) {
      if (EscapeHeldAt(group, kEscapePollEveryGroup)) {
        escaped = true;
        break;
      }
      const int crv = grouped[p].first;
      int open = 0;
      for (; p < grouped.size() && grouped[p].first == crv; ++p) {
        const bool last = p + 1 == grouped.size() || grouped[p + 1].first != crv;
        const int next = last ? entries + 1 : grouped[p + 1].second - 1;
        // Only lines the array holds were grouped.
        const int k = EntNo[static_cast<std::size_t>(grouped[p].second)].no;
        S_EntLineP(*EntityAt<ekLine>(k), ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid, next, open);
      }
    }
  }
  if (escaped) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntByKind(int yn, int no, const TEntOverrides& ov) {
  // The skip mark and codes that name no kind write nothing; so does an index the array does
  // not hold.
  VisitEntity(
      yn, no,
      TOverloaded{
          [&](const TJwwEntLine& r, TJwwEntKind) {
            S_EntLine(r, ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid);
          },
          [&](const TJwwEntCircle& r, TJwwEntKind) {
            S_EntCirc(r, ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid);
          },
          [&](const TJwwEntArc& r, TJwwEntKind) {
            S_EntArc(r, ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid);
          },
          [&](const TJwwEntText& r, TJwwEntKind) {
            S_EntText(r, ov.lgrp, ov.lay, ov.textCol, ov.textOption);
          },
          [&](const TJwwEntPnt& r, TJwwEntKind) { S_EntPnt(r, ov.lgrp, ov.lay, ov.col, ov.wid); },
          [&](const TJwwEntMark& r, TJwwEntKind) { S_EntMark(r, ov.lgrp, ov.lay, ov.col, ov.wid); },
          [&](const TJwwEntDim& r, TJwwEntKind) {
            S_EntDim(r, ov.lgrp, ov.lay, ov.col, ov.ltp, ov.wid, ov.textCol, ov.textOption);
          },
          [&](const TJwwEntBlk& r, TJwwEntKind) { SendBlock(*this, r, ov.lgrp, ov.lay); },
          [&](const TJwwEntSld2& r, TJwwEntKind) {
            S_EntSld2(r, ov.lgrp, ov.lay, ov.col, ov.solidRgb, ov.wid);
          },
          [&](const TJwwEntSld3& r, TJwwEntKind) {
            S_EntSld3(r, ov.lgrp, ov.lay, ov.col, ov.solidRgb);
          },
          [&](const TJwwEntSld4& r, TJwwEntKind) {
            S_EntSld4(r, ov.lgrp, ov.lay, ov.col, ov.solidRgb);
          },
          [&](const TJwwEntSldC& r, TJwwEntKind kind) {
            S_EntSldC(r, kind, ov.lgrp, ov.lay, ov.col, ov.solidRgb, ov.wid);
          },
          [&](const TJwwEntSldD& r, TJwwEntKind kind) {
            S_EntSldD(r, kind, ov.lgrp, ov.lay, ov.col, ov.solidRgb);
          },
      });
}

void TJGdata::S_EntLine(const TJwwEntLine& r, int a1, int a2, int a3, int a4, int a5) {
  SendLayer(*this, r.att, a1, a2);
  SendLineStyle(*this, r.att, a3, a4, a5);
  S_Attr(r.att.Attr);
  S_Line(r.x1, r.y1, r.x2, r.y2);
}

// The block stays open only when the entry after `next` is a line of the same group.
void TJGdata::S_EntLineP(const TJwwEntLine& r, int a1, int a2, int a3, int a4, int a5, int next,
                         int& grp) {
  SendLayer(*this, r.att, a1, a2);
  SendLineStyle(*this, r.att, a3, a4, a5);
  if (r.CrvNo > 0 && r.CrvNo != grp) {
    S_PLineStart();
    grp = r.CrvNo;
  }
  S_Attr(r.att.Attr);
  S_Line(r.x1, r.y1, r.x2, r.y2);

  const long long after = static_cast<long long>(next) + 1;
  bool stayOpen = false;
  if (grp > 0 && after >= 0 && after < EntN && static_cast<std::size_t>(after) < EntNo.size()) {
    const TJwwEntNo e = EntNo[static_cast<std::size_t>(after)];
    const TJwwEntLine* n = e.yn == ekLine ? EntityAt<ekLine>(e.no) : nullptr;
    stayOpen = n != nullptr && n->CrvNo == grp;
  }
  if (!stayOpen && grp > 0) {
    S_PLineEnd();
    grp = 0;
  }
}

void TJGdata::S_EntCirc(const TJwwEntCircle& r, int a1, int a2, int a3, int a4, int a5) {
  SendLayer(*this, r.att, a1, a2);
  SendLineStyle(*this, r.att, a3, a4, a5);
  S_Attr(r.att.Attr);
  S_Circle(r.cx, r.cy, r.cr);
}

void TJGdata::S_EntArc(const TJwwEntArc& r, int a1, int a2, int a3, int a4, int a5) {
  SendLayer(*this, r.att, a1, a2);
  SendLineStyle(*this, r.att, a3, a4, a5);
  S_Attr(r.att.Attr);
  S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka);
}

// A text's colour rides on its text kind line, so it writes no colour, line type or width.
void TJGdata::S_EntText(const TJwwEntText& r, int a1, int a2, int a6, int a7) {
  SendLayer(*this, r.att, a1, a2);
  SendTextLines(*this, r, a6, a7);
  S_Attr(r.att.Attr);
  S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st);
}

void TJGdata::S_EntPnt(const TJwwEntPnt& r, int a1, int a2, int a3, int a5) {
  SendLayer(*this, r.att, a1, a2);
  S_PCol(OrOwn(a3, r.att.Col), 0);
  S_Wid(OrOwn(a5, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Ten(r.px, r.py);
}

void TJGdata::S_EntMark(const TJwwEntMark& r, int a1, int a2, int a3, int a5) {
  SendLayer(*this, r.att, a1, a2);
  S_PCol(OrOwn(a3, r.att.Col), 0);
  S_Wid(OrOwn(a5, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Mark(r.px, r.py, r.bai, r.ang, r.cod);
}

// The dimension as a whole owns the layer and the flags; its line owns the drawing attributes.
void TJGdata::S_EntDim(const TJwwEntDim& r, int a1, int a2, int a3, int a4, int a5, int a6,
                       int a7) {
  SendLayer(*this, r.att, a1, a2);
  SendLineStyle(*this, r.lin.att, a3, a4, a5);
  SendTextLines(*this, r.txt, a6, a7);
  S_Attr(r.att.Attr);
  S_Dim(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2, r.txt.st);
}

void TJGdata::S_EntSld2(const TJwwEntSld2& r, int a1, int a2, int a3, int a8, int a5) {
  SendLayer(*this, r.att, a1, a2);
  SendSolidColour(*this, r, a3, a8);
  S_Wid(OrOwn(a5, r.att.Wid));
  S_Attr(r.att.Attr);
  S_Solid2(r.x1, r.y1, r.x2, r.y2);
}

void TJGdata::S_EntSld3(const TJwwEntSld3& r, int a1, int a2, int a3, int a8) {
  SendLayer(*this, r.att, a1, a2);
  SendSolidColour(*this, r, a3, a8);
  S_Attr(r.att.Attr);
  S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
}

void TJGdata::S_EntSld4(const TJwwEntSld4& r, int a1, int a2, int a3, int a8) {
  SendLayer(*this, r.att, a1, a2);
  SendSolidColour(*this, r, a3, a8);
  S_Attr(r.att.Attr);
  S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
}

// "sc" and "se" share their record; only "se" carries a width.
void TJGdata::S_EntSldC(const TJwwEntSldC& r, TJwwEntKind kind, int a1, int a2, int a3, int a8,
                        int a5) {
  SendLayer(*this, r.att, a1, a2);
  SendSolidColour(*this, r, a3, a8);
  if (kind == ekSolidE) S_Wid(OrOwn(a5, r.att.Wid));
  S_Attr(r.att.Attr);
  if (kind == ekSolidE) {
    S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
  } else {
    S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl);
  }
}

// "so" and "sg" share their record and differ only in their keyword.
void TJGdata::S_EntSldD(const TJwwEntSldD& r, TJwwEntKind kind, int a1, int a2, int a3, int a8) {
  SendLayer(*this, r.att, a1, a2);
  SendSolidColour(*this, r, a3, a8);
  S_Attr(r.att.Attr);
  if (kind == ekSolidO) {
    S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
  } else {
    S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri);
  }
}
