// What the host does with the exchange file once the tool has gone, and the resulting drawing
// written out as exchange-format lines.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/MyFunc.h"
#include "common/TextFile.h"
#include "host/Host.h"

namespace {

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// The answer's first line as the host reads it, from the bytes it read once.
std::u16string FirstLineOf(std::string_view bytes) {
  const TLoadedText loaded = TextOfBytes(bytes);
  if (!loaded) return {};
  const std::u16string& text = loaded.text;
  const std::u16string_view first =
      std::u16string_view(text).substr(0, text.find_first_of(u"\r\n"));
  return std::u16string(TrimBlanks(first));
}

template <std::size_t N>
std::u16string NumbersLine(std::u16string_view keyword, const std::array<double, N>& values,
                           std::size_t from) {
  std::u16string line(keyword);
  for (std::size_t i = from; i < N; ++i) line += u' ' + FloatToText(values[i]);
  return line;
}

// The lines a host puts before the selection: the settings the reader keeps, so that the
// result reads back with the same text kinds, scales and sheet.
void SendSettings(TJGdata& jg) {
  if (!jg.ZumenFile.empty()) jg.SendMem(u"file=" + jg.ZumenFile);
  jg.SendMem(u"hk " + FloatToText(jg.Jikukaku));
  jg.SendMem(NumbersLine(u"hs", jg.LGrpScale, 0));
  jg.SendMem(u"hzs " + FloatToText(jg.ZumenXsize) + u' ' + FloatToText(jg.ZumenYsize));
  std::array<double, 11> w{}, h{}, d{}, c{};
  for (std::size_t k = 1; k <= 10; ++k) {
    w[k] = jg.Mojisyu[k].MjsW;
    h[k] = jg.Mojisyu[k].MjsH;
    d[k] = jg.Mojisyu[k].MjsD;
    c[k] = jg.Mojisyu[k].MjsC;
  }
  jg.SendMem(NumbersLine(u"hcw", w, 1));
  jg.SendMem(NumbersLine(u"hch", h, 1));
  jg.SendMem(NumbersLine(u"hcd", d, 1));
  jg.SendMem(NumbersLine(u"hcc", c, 1));  // whole numbers come out as plain digits
  if (jg.AreaX1 != 0 || jg.AreaY1 != 0 || jg.AreaX2 != 0 || jg.AreaY2 != 0) jg.S_Area();
  if (jg.Zusun) jg.SendMem(u"bz");
}

// The first attribute line of each kind is what the reader takes as the host's current
// setting, so these come before any entity.
void SendCurrentAttributes(TJGdata& jg) {
  jg.S_LGrp(jg.CurLGrp);
  jg.S_Lay(jg.CurLay);
  jg.S_Col(jg.CurCol, 0);
  jg.S_Ltp(jg.CurLtp, 0);
  jg.S_Wid(jg.CurWid);
  jg.S_Mjs(jg.CurMjs, jg.CurMjsW, jg.CurMjsH, jg.CurMjsD, jg.CurMjsC, 0);
  if (!jg.CurFont.empty()) jg.S_Font(jg.CurFont);
}

void SendIndicatedPoints(TJGdata& jg) {
  static constexpr std::u16string_view kSuffix[] = {u"", u"-", u"ln", u"ci", u"ch"};
  for (std::size_t k = 1; k < jg.IPoints.size() && k <= 99; ++k) {
    const TJwwIndPoint& p = jg.IPoints[k];
    if (!p.flg) continue;
    const std::u16string_view suffix = p.sta >= 0 && p.sta <= 4 ? kSuffix[p.sta] : u"";
    jg.SendMem(u"hp" + IntToText(static_cast<int>(k)) + std::u16string(suffix) + u' ' +
               FloatToText(p.x) + u' ' + FloatToText(p.y));
  }
}

// The entities of one store with their own attributes. The settings went first already, so
// the store's own "bz" is held back.
std::u16string EntityLines(TJGdata& jg) {
  const bool zusun = jg.Zusun;
  jg.Zusun = false;
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  jg.Zusun = zusun;
  return jg.t_Mem.JoinWithCrLf(jg.t_MemN);
}

}  // namespace

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out && out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush()) {
      return true;
    }
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);  // half a picture is worse than none
  return false;
}

int CountEntities(const TJGdata& jg) {
  int n = 0;
  const int count = std::min(jg.EntN, static_cast<int>(jg.EntNo.size()));
  for (int i = 0; i < count; ++i) {
    if (IsEntityKind(jg.EntNo[i].yn)) ++n;
  }
  return n;
}

TAppliedAnswer ApplyAnswer(const TJGdata& sent, std::string_view sentBytes,
                           const std::u16string& answerFile) {
  TAppliedAnswer applied;
  std::string bytes;
  if (!FileExistsSafe(answerFile) || !ReadFileBytes(answerFile, bytes)) {
    applied.kind = TAnswerKind::Missing;
    return applied;
  }
  if (bytes == sentBytes) {
    applied.kind = TAnswerKind::Unchanged;
    return applied;
  }
  const std::u16string first = FirstLineOf(bytes);
  if (first == u"hq") {
    applied.kind = TAnswerKind::NothingToAdd;
    return applied;
  }
  applied.kind = first == u"hd" ? TAnswerKind::ReplaceSelection : TAnswerKind::AddOnly;
  // The host reads a "cn3" in the answer with its own text kinds, not the reader's defaults.
  applied.drawn->Mojisyu = sent.Mojisyu;
  // The entities as the tool's own reader takes a file, with its rule that a file not read
  // whole gives none: that reading is the one the trust suites judge a damaged answer by.
  applied.drawn->OpenTempFile(answerFile);
  applied.added = CountEntities(*applied.drawn);
  if (applied.kind == TAnswerKind::ReplaceSelection) applied.removed = CountEntities(sent);
  return applied;
}

std::vector<TJGdata*> StoresAfter(TJGdata& sent, TAppliedAnswer& applied) {
  switch (applied.kind) {
    case TAnswerKind::ReplaceSelection:
      return {applied.drawn.get()};
    case TAnswerKind::AddOnly:
      return {&sent, applied.drawn.get()};
    case TAnswerKind::Unchanged:
    case TAnswerKind::Missing:
    case TAnswerKind::NothingToAdd:
      break;
  }
  return {&sent};
}

std::u16string ResultDrawingText(TJGdata& sent, TAppliedAnswer& applied) {
  // The buffers may hold an earlier call's lines.
  sent.StopJwwGaibu();
  sent.S_Init();
  SendSettings(sent);
  SendCurrentAttributes(sent);
  SendIndicatedPoints(sent);
  std::u16string text = sent.t_Mem.JoinWithCrLf(sent.t_MemN);
  sent.StopJwwGaibu();
  for (TJGdata* store : StoresAfter(sent, applied)) {
    if (store != &sent) {
      store->StopJwwGaibu();
      store->S_Init();
    }
    text += EntityLines(*store);
    store->StopJwwGaibu();
  }
  return text;
}
