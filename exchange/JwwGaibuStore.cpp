// The store's own operations: its reset, its release, the reading order and the mappings
// between the host's colour and line-type numbers and what they mean.
#include <climits>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"

// The initialisers are the defaults, so a new store already holds what DataInit gives.
TJGdata::TJGdata() = default;

TJGdata::~TJGdata() { DataFree(); }

// Each part that holds defaults goes back to its initialisers; the stores are emptied.
void TJGdata::DataInit() {
  S_Init();
  static_cast<TJwwReadMarks&>(*this) = TJwwReadMarks{};
  static_cast<TJwwDrawingState&>(*this) = TJwwDrawingState{};
  EntN = 0;
  EntNo.clear();
  ForEachEntityKind([this]<TJwwEntKind K>() {
    const auto [array, count] = EntityStore<K>();
    (this->*array).clear();
    this->*count = 0;
  });
  t_MemN = 0;
  t_Mem.Clear();
  t_PLineN = 0;
  t_PLine.clear();
}

void TJGdata::DataFree() {
  // An answer never finished leaves its file as it was.
  t_Mem.HandOnTo(nullptr);
  answerFile_.Abandon(TErrorName::Io);
  answerAttached_ = false;
  ReleaseStorage(LGrpStat);
  ReleaseStorage(LGrpName);
  ReleaseStorage(LayStat);
  ReleaseStorage(LayName);
  ReleaseStorage(IPoints);
  ReleaseEntities();
  t_Mem.Clear();
  ReleaseStorage(t_PLine);
  t_MemN = t_PLineN = 0;
}

void TJGdata::ReleaseEntities() {
  ReleaseStorage(EntNo);
  EntN = 0;
  ForEachEntityKind([this]<TJwwEntKind K>() {
    const auto [array, count] = EntityStore<K>();
    ReleaseStorage(this->*array);
    // A count that outlived its array would send the next reader past the end of it.
    this->*count = 0;
  });
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  t_Mem.Clear();
}

void TJGdata::SetEntNo(int a_yn, int a_no) {
  if (EntN < 0) EntN = 0;
  ++EntN;
  GrowByRule(EntNo, EntN);
  EntNo[static_cast<std::size_t>(EntN) - 1] = TJwwEntNo{a_yn, a_no};
}

void TJGdata::SetTextState(TJwwEntText& t, int no, double x1, double y1, double x2, double y2) {
  t.no = no;
  t.cc = w_Mbs;
  t.cn = w_Mjs;
  if (t.cn >= 1 && t.cn <= 10) {
    const TJwwMojisyu& m = Mojisyu[static_cast<std::size_t>(t.cn)];
    t.mw = m.MjsW;
    t.mh = m.MjsH;
    t.md = m.MjsD;
    t.att.Col = m.MjsC;
  } else {
    t.mw = w_MjsW;
    t.mh = w_MjsH;
    t.md = w_MjsD;
    t.att.Col = w_MjsC;
  }
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  // Texts stored one after the other under the same font share one copy of its name.
  if (!(w_FontShared == w_Font)) w_FontShared = TSharedText(w_Font);
  t.fo = w_FontShared;
}

void TJGdata::SetEntAttr(TJwwEntAttr& at) {
  at.IPNo = w_IPNo;
  at.LGrp = w_LGrp;
  at.Lay = w_Lay;
  at.Col = w_Col;
  at.Ltp = w_Ltp;
  at.Wid = w_Wid;
  at.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }

int TJGdata::GetColorDisp(int col) {
  switch (col) {
    case 1:
      return MakeRGB(0, 192, 192);
    case 2:
      return MakeRGB(0, 0, 0);
    case 3:
      return MakeRGB(0, 192, 0);
    case 4:
      return MakeRGB(192, 192, 0);
    case 5:
      return MakeRGB(192, 0, 192);
    case 6:
      return MakeRGB(0, 0, 255);
    case 7:
      return MakeRGB(0, 128, 128);
    case 8:
      return MakeRGB(255, 0, 128);
    case 9:
      return MakeRGB(255, 128, 255);
    case 101:
      return MakeRGB(0, 0, 0);
    case 102:
      return MakeRGB(255, 0, 0);
    case 103:
      return MakeRGB(0, 255, 0);
    case 104:
      return MakeRGB(0, 0, 255);
    case 105:
      return MakeRGB(255, 255, 0);
    case 106:
      return MakeRGB(255, 0, 255);
    case 107:
      return MakeRGB(0, 255, 255);
    case 108:
      return MakeRGB(0, 0, 0);
    case 109:
      return MakeRGB(192, 0, 128);
    case 110:
      return MakeRGB(192, 128, 64);
    case 111:
      return MakeRGB(255, 128, 0);
    case 112:
      return MakeRGB(128, 192, 128);
    case 113:
      return MakeRGB(0, 128, 255);
    case 114:
      return MakeRGB(128, 64, 255);
    case 115:
      return MakeRGB(192, 192, 192);
    case 116:
      return MakeRGB(128, 128, 128);
    default:
      return 0;
  }
}

// The host numbers its extra colours from 101 and its extra line types from 11 and 31; the
// caller's numbers run on from 10 and 19. Huge numbers stop at the top instead of wrapping.
int TJGdata::GetColCode(int a) {
  if (a <= 0) return CurCol;
  if (a <= 9) return a;
  return a > INT_MAX - 91 ? INT_MAX : a + 91;
}

int TJGdata::GetLtpCode(int a) {
  if (a <= 0) return CurLtp;
  if (a <= 9) return a;
  if (a <= 18) return a + 1;
  return a > INT_MAX - 12 ? INT_MAX : a + 12;
}
