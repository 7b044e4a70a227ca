// The output buffer, the attribute commands with their cache, and saving the buffer into the
// exchange file. An attribute line is left out when it would repeat what the host already has.
#include <cstdint>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwGaibuRules.h"

namespace {

constexpr int kMaxWidth = 30000;
constexpr int kMaxTextOption = 8;
constexpr int kMaxTextKind = 10;
constexpr int kMaxRgbValue = 0xFFFFFF;
constexpr int kMaxRgbComponent = 255;
// The colour number that means "the RGB value of the last lc10 line".
constexpr int kRgbColour = 10;

// Upper-case, no leading zeros; a negative number shows its 32-bit pattern, as the host
// would read it back.
std::u16string HexText(int v) {
  auto u = static_cast<std::uint32_t>(v);
  char16_t digits[8];
  int n = 0;
  do {
    digits[n++] = u"0123456789ABCDEF"[u & 0xF];
    u >>= 4;
  } while (u != 0);
  std::u16string out;
  while (n > 0) out += digits[--n];
  return out;
}

// True when a cached command must write `v`: its first call since the reset, or a value other
// than the one written last. The cache then holds `v`.
template <class T>
bool MustWrite(bool& first, T& written, const T& v) {
  if (!first && v == written) return false;
  written = v;
  first = false;
  return true;
}

}  // namespace

int TJGdata::NormalWidth(int wid) const {
  if (wid == -1) wid = CurWid;
  return (wid < 0 || wid > kMaxWidth) ? 0 : wid;
}

TJGdata::TTextKind TJGdata::NormalTextKind(TTextKind kind, int mode) {
  if (mode == 1) kind.col = GetColCode(kind.col);
  if (kind.mjs >= 0 && kind.mjs <= kMaxTextKind) return kind;
  kind.mjs = CurMjs;
  if (CurMjs == 0) kind = {CurMjs, CurMjsW, CurMjsH, CurMjsD, CurMjsC};
  return kind;
}

const std::u16string& TJGdata::NormalFont(const std::u16string& fnt) const {
  return (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
}

int NormalTextOption(int mbs) { return (mbs < 0 || mbs > kMaxTextOption) ? 0 : mbs; }

int NormalRgb(int col) { return (col < 0 || col > kMaxRgbValue) ? 0 : col; }

int RgbOf(int r, int g, int b) {
  const auto component = [](int c) { return (c < 0 || c > kMaxRgbComponent) ? 0 : c; };
  return MakeRGB(component(r), component(g), component(b));
}

void TJGdata::S_Init() { static_cast<TJwwWriterCache&>(*this) = TJwwWriterCache{}; }

void TJGdata::SendMem(std::u16string_view s) {
  if (t_MemN < 0) t_MemN = 0;
  ++t_MemN;
  t_Mem.Append(s, t_MemN);
}

void TJGdata::S_Comment(std::u16string_view s) {
  std::u16string line = u"h#";
  line += s;
  SendMem(line);
}

void TJGdata::S_Area() {
  SendMem(u"hn " + FloatToText(AreaX1) + u' ' + FloatToText(AreaY1) + u' ' + FloatToText(AreaX2) +
          u' ' + FloatToText(AreaY2));
}

void TJGdata::S_LGrp(int lgrp) {
  if (!MustWrite(w_FlgLGrp, w_LGrp, lgrp)) return;
  SendMem(u"lg" + HexText(lgrp));
  // The host takes a layer number relative to the group, so a new group needs its layer again.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int lay) {
  if (MustWrite(w_FlgLay, w_Lay, lay)) SendMem(u"ly" + HexText(lay));
}

void TJGdata::S_Col(int col, int mode) {
  if (mode == 1) col = GetColCode(col);
  if (!MustWrite(w_FlgCol, w_Col, col)) return;
  SendMem(u"lc" + IntToText(col));
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int ltp, int mode) {
  if (mode == 1) ltp = GetLtpCode(ltp);
  if (MustWrite(w_FlgLtp, w_Ltp, ltp)) SendMem(u"lt" + IntToText(ltp));
}

void TJGdata::S_Wid(int wid) {
  // A host that sent no widths does not expect any back.
  if (!WidF) return;
  wid = NormalWidth(wid);
  if (MustWrite(w_FlgWid, w_Wid, wid)) SendMem(u"lw" + IntToText(wid));
}

void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  const TTextKind k = NormalTextKind({mjs, mw, mh, md, col}, mode);
  // Only a free size (kind 0) carries its size and colour in the line; a numbered kind's
  // size is the host's own, so it alone decides.
  const bool sizeChanged =
      k.mjs == 0 && (k.mw != w_MjsW || k.mh != w_MjsH || k.md != w_MjsD || k.col != w_MjsC);
  if (!w_FlgMjs && k.mjs == w_Mjs && !sizeChanged) return;
  if (k.mjs != 0) {
    SendMem(u"cn" + IntToText(k.mjs));
  } else {
    SendMem(u"cn0 " + FloatToText(k.mw) + u' ' + FloatToText(k.mh) + u' ' + FloatToText(k.md) +
            u' ' + FloatToText(static_cast<double>(k.col)));
    KeepFreeSize(k);
  }
  w_Mjs = k.mjs;
  w_FlgMjs = false;
}

void TJGdata::KeepFreeSize(const TTextKind& kind) {
  w_MjsW = kind.mw;
  w_MjsH = kind.mh;
  w_MjsD = kind.md;
  w_MjsC = kind.col;
}

void TJGdata::S_Mbs(int mbs) {
  mbs = NormalTextOption(mbs);
  if (MustWrite(w_FlgMbs, w_Mbs, mbs)) SendMem(u"cc" + IntToText(mbs));
}

void TJGdata::S_Font(const std::u16string& fnt) {
  if (MustWrite(w_FlgFont, w_Font, NormalFont(fnt))) SendMem(u"cn\"$" + w_Font);
}

void TJGdata::S_PCol(int col, int mode) {
  if (mode == 1) col = GetColCode(col);
  if (MustWrite(w_FlgPCol, w_PtCol, col)) SendMem(u"pn" + IntToText(col));
}

void TJGdata::S_SCol(int col) {
  col = NormalRgb(col);
  // The RGB value only means something while colour 10 is in force, so a different colour
  // since the last lc10 line forces the line as well.
  if (!w_FlgCol && w_Col == kRgbColour && !w_FlgSCol && col == w_SlCol) return;
  SendMem(u"lc10 " + IntToText(col));
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = kRgbColour;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int r, int g, int b) {
  const int value = RgbOf(r, g, b);
  if (MustWrite(w_FlgSCol, w_SlCol, value)) SendMem(u"lc10 " + IntToText(value));
}

void TJGdata::S_Attr(int att) {
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) SendMem(u"z1");
  if (at2) SendMem(u"z2");
  if (at3) SendMem(u"z3");
  // The host cannot carry attributes 4 and 5 together; 5 is the one kept.
  if (at4 && !at5) SendMem(u"z4");
  if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

void TJGdata::AttachTempFile(const std::u16string& fn) {
  t_Mem.HandOnTo(nullptr);
  answerFileName_ = fn;
  answerAttached_ = true;
  // Rewritten in place, the file reads as "hq" until the answer is whole: a part of the answer
  // behind its "hd", or the host's own lines behind the answer's first, would lose the rest of
  // the selection or draw it twice.
  answerFile_.Open(fn, MojiCode, "hq");
  t_Mem.HandOnTo(&answerFile_);
}

TSaveResult TJGdata::SaveTempFile(const std::u16string& fn) {
  TSaveResult saved;
  if (answerAttached_ && fn == answerFileName_) {
    answerAttached_ = false;
    // A buffer that lost a line for want of memory would still start with "hd" and delete
    // entities it does not give back, so it counts as a failed save.
    const bool lost = t_Mem.Failed() || (t_MemN > 0 && !t_Mem.HandOnRest(t_MemN));
    // The host must never find an empty answer.
    if (!lost && t_MemN <= 0) {
      t_Mem.Clear();
      answerFile_.Write("hq\r\n");
    }
    t_Mem.HandOnTo(nullptr);
    if (lost) answerFile_.Abandon(TErrorName::OutOfMemory);
    saved = answerFile_.Finish();
  } else {
    // Another file than the one attached: the lines handed on to that one are missed here.
    if (answerAttached_) {
      answerAttached_ = false;
      t_Mem.HandOnTo(nullptr);
      answerFile_.Abandon(TErrorName::Io);
    }
    std::string_view text = t_Mem.BytesWithCrLf(t_MemN);
    if (text.empty()) text = "hq\r\n";
    saved = t_Mem.Failed() ? SaveFailure(TErrorName::OutOfMemory)
                           : SaveUnitsFile(fn, text, MojiCode, "hq");
  }
  // The file still holds the host's own selection; handed back, it could draw every selected
  // entity a second time, so no answer is safer than that one. A file the user marked read-only
  // is theirs to keep, and the exit code tells the host.
  if (saved || saved.readOnly) return saved;
  DeleteFileSafe(fn);
  return saved;
}
