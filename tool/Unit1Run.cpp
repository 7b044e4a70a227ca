// The run from start to end: start-up, the OK check with its messages, Cancel, and the close
// that writes the dashed curve back to the host.
#include <algorithm>
#include <cmath>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "common/TextFile.h"
#include "tool/Unit1.h"

namespace {

std::u16string WithDatExtension(const std::u16string& path) {
  const std::size_t nameStart = FileNameStart(path);
  const std::size_t dot = path.rfind(u'.');
  // A dot that opens the name (".q208") is part of the name, not an extension.
  if (dot != std::u16string::npos && dot > nameStart) return path.substr(0, dot) + u".dat";
  return path + u".dat";
}

// A name as the user can read it: the bytes of a POSIX name that is not UTF-8 travel as lone
// surrogates, which no window can draw; the UTF-8 round trip turns each into U+FFFD.
std::u16string ShownFileName(const std::u16string& name) { return Utf8ToUtf16(Utf16ToUtf8(name)); }

// selA and hosei keep whatever number the settings file gave them, which the dialog shows as
// chosen or not; a choice made in the dialog is kept as 1 or 0.
bool OptionChosen(int value) { return value != 0; }
int OptionValue(bool chosen) { return chosen ? 1 : 0; }

// Where the user pointed at the curve; the origin when the store has no room for the point.
TPoint IndicatedPoint1(const TJGdata& jg) {
  if (jg.IPoints.size() > 1) return {jg.IPoints[1].x, jg.IPoints[1].y};
  return {};
}

}  // namespace

TDashRun::TDashRun() = default;

std::u16string TDashRun::ExchangeFile() const { return ExeDir + u"JWC_TEMP.TXT"; }
TDashRun::~TDashRun() = default;

void TDashRun::SetStatus(const std::u16string& text) {
  LabelM = text;
  if (Sinks.ShowStatus) Sinks.ShowStatus(LabelM);
}

std::u16string BoxLine(std::u16string_view text) {
  std::u16string line;
  line.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char16_t c = text[at];
    if (c != u'\r' && c != u'\n') {
      line.push_back(c);
      continue;
    }
    // A POSIX file name may hold a line end of its own; it must not end the line early.
    if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
    line += u" / ";
  }
  return line;
}

void TDashRun::Message(const std::u16string& text) {
  if (!Sinks.ShowMessage) return;
  // Before the box blocks: a parent reading standard error through a pipe learns at once why the
  // run waits, and may close the box itself.
  WriteStandardErrorLine(BoxLine(text));
  Sinks.ShowMessage(text);
}

void TDashRun::ReportSaveFailure(std::u16string_view heading, const std::u16string& fileName,
                                 const TSaveResult& saved) {
  Message(std::u16string(heading) + u"\n" + ShownFileName(fileName) + u"\n" + saved.reason);
}

void TDashRun::FormShow(const std::u16string& exePath) {
  StartUp(exePath);
  ReadSelection();
}

void TDashRun::StartUp(const std::u16string& exePath) {
  // The stores, the end points, the answer's buffer and the pane's arrays are each freed when
  // their stage is done; mapped apart, they leave nothing behind with the allocator.
  KeepLargeBlocksApart();
  ExeDir = FolderOf(exePath);
  DatFile = WithDatExtension(exePath);
  // Saves killed midway in earlier runs left their temporary files here; nothing else will ever
  // take them away. Without a folder of its own the tool has nothing to clear.
  if (!ExeDir.empty()) RemoveStaleTemporaryFiles(ExeDir);
  OpenDatFile();
  SetStatus(u"");
  OKflag = false;
}

TDialogValues TDashRun::DialogValues() const {
  return TDialogValues{Rows, selN, OptionChosen(selA), OptionChosen(hosei)};
}

void TDashRun::ReadSelection() {
  auto jg = std::make_unique<TJGdata>();
  jg->OpenTempFile(ExchangeFile());
  jg->S_Init();
  TakeSelection(std::move(jg));
  // What the read and the measurement freed, the pane's worker would not reuse: it allocates in
  // an arena of its own.
  GiveBackFreedMemory();
}

void TDashRun::TakeSelection(std::unique_ptr<TJGdata> jg) {
  JG = std::move(jg);
  const TPoint indicated = IndicatedPoint1(*JG);
  ListEndPointsNear(indicated.x, indicated.y);
  LenA = MeasureCurve(indicated.x, indicated.y);
  findings_ = FindFindings();
  LabelB1 = u"長さ：" + FloatToFixedN(3, LenA) + (JG->Zusun ? u" 図寸mm" : u" 実寸mm");
}

bool TDashRun::Button1Click(const TDialogValues& shown) {
  const TOkCheck check = CheckOk(shown, pn, LenA);
  // What the checks read before one refused stays taken, as the dialog showed it.
  if (check.choiceRead) {
    selN = check.row;
    selA = OptionValue(check.attrOfFirst);
  }
  if (check.patternRead) pt = check.pattern;
  if (!check.Accepted()) {
    Message(check.refusal);
    return false;
  }
  hosei = OptionValue(shown.BothEnds);
  OKflag = true;
  return true;
}

void TDashRun::Button2Click() { OKflag = false; }

void TDashRun::FormClose(const TDialogValues& shown, int left, int top) {
  Rows = shown.Rows;
  if (OKflag) {
    RunGaibuProc();
    Fmx = left;
    Fmy = top;
    SaveDatFile();
  }
  JG.reset();
}

void TDashRun::RunGaibuProc() {
  if (!JG) return;
  SetStatus(u"処理中です");
  const bool divided = DivideKeptWalk();
  MarkCurveSkipped();
  ReleaseWalk();
  // What the pane and its worker freed before the close, and the end points just released, stay
  // with the allocator, much of it in the worker's arena, where the answer never allocates.
  GiveBackFreedMemory();
  AttachAnswer();
  StartAnswer();
  if (divided) AddDashes();
  // Nothing reads the selection or the walk again: they give their memory to the save.
  ReleaseStorage(walk_.steps);
  JG->ReleaseEntities();
  GiveBackFreedMemory();
  SetStatus(u"ファイル生成中です");
  SaveAnswer();
}

// The curve the start-up walked is the one a walk from the same point over the same end points
// would find again, element for element, with the same elements consumed: it is divided as it
// was kept. DivideCurve's own walk would take as long again as the measurement did. The dashes
// go straight into the answer after the rest of the selection, so only how far the division
// goes is found here, for the elements it leaves out of the answer.
bool TDashRun::DivideKeptWalk() {
  if (!CanDivide() || walk_.steps.empty()) {
    ResetEndPointFlags();  // nothing divided: nothing is left out of the answer
    return false;
  }
  SetStatus(u"分割開始点を検索中です");
  SetStatus(u"連続線を検索中です");
  const std::size_t walked =
      WalkedByDivision(walk_, *JG, pt, BothEndsOffset(LenA, pt, OptionChosen(hosei)));
  EndDivision(walk_, walked);
  return true;
}

void TDashRun::MarkCurveSkipped() {
  // The first entry of the reading order for each line and arc, found in one pass: a search
  // per divided element would be quadratic on a long curve.
  const int entries = std::min<int>(JG->EntN, static_cast<int>(JG->EntNo.size()));
  std::vector<int> firstLine(static_cast<std::size_t>(std::max(JG->EntLineN, 0)), -1);
  std::vector<int> firstArc(static_cast<std::size_t>(std::max(JG->EntArcN, 0)), -1);
  for (int i = entries - 1; i >= 0; --i) {
    const TJwwEntNo& e = JG->EntNo[static_cast<std::size_t>(i)];
    std::vector<int>* first = e.yn == ekLine ? &firstLine : e.yn == ekArc ? &firstArc : nullptr;
    if (first != nullptr && e.no >= 0 && static_cast<std::size_t>(e.no) < first->size())
      (*first)[static_cast<std::size_t>(e.no)] = i;
  }
  for (int i = 0; i + 1 < pn; i += 2) {
    const TPntField& e = pnt[static_cast<std::size_t>(i)];
    if (e.fl) continue;
    const std::vector<int>& first = e.t1 == kT1Line ? firstLine : firstArc;
    if (e.n < 0 || static_cast<std::size_t>(e.n) >= first.size()) continue;
    const int at = first[static_cast<std::size_t>(e.n)];
    if (at >= 0) JG->EntNo[static_cast<std::size_t>(at)].yn = ekSkipped;
  }
}

void TDashRun::ReleaseWalk() {
  // The walk's end points and their index give their memory to the answer, which for a big
  // selection is as large as the selection itself. The walk's steps stay for the dashes.
  ReleaseStorage(pnt);
  pn = 0;
  joints_ = TJointIndex{};
}

void TDashRun::AttachAnswer() {
  // Held whole, the answer of a long curve in a fine pattern is twice the selection, beside the
  // store; handed on as it is made, it takes a piece of memory.
  JG->AttachTempFile(ExchangeFile());
}

void TDashRun::StartAnswer() {
  JG->SendMem(u"hd");
  JG->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  // The dashes take the host's current attributes or those of the curve's first element, and
  // are always solid.
  const bool ofFirstElement = OptionChosen(selA);
  const int col = ofFirstElement ? at3 : JG->CurCol;
  JG->S_LGrp(ofFirstElement ? at1 : JG->CurLGrp);
  JG->S_Lay(ofFirstElement ? at2 : JG->CurLay);
  JG->S_Col(col, 0);
  JG->S_PCol(col, 0);
  JG->S_Ltp(1, 0);
  JG->S_Wid(ofFirstElement ? at5 : JG->CurWid);
}

void TDashRun::AddDashes() {
  const auto write = [this](const TDashPiece& piece) {
    if (piece.dot) {
      JG->S_Ten(piece.x1, piece.y1);
    } else {
      JG->S_Line(piece.x1, piece.y1, piece.x2, piece.y2);
    }
  };
  TDashPieces<decltype(write)> pieces(OptionChosen(hosei), write);
  const TDivisionEnd end =
      DivideWalkInto(walk_, *JG, pt, BothEndsOffset(LenA, pt, OptionChosen(hosei)), pieces);
  pieces.End(end.end, end.overBudget);
}

void TDashRun::SaveAnswer() {
  const std::u16string answer = ExchangeFile();
  const TSaveResult saved = JG->SaveTempFile(answer);
  if (!saved) {
    // The host would take a silent end for Cancel; the user has to know the OK was lost.
    ReportSaveFailure(u"結果を書き込めませんでした。", answer, saved);
    exitCode_ = 1;
  }
}
