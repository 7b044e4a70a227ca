// The drawing store of one run and everything that crosses the exchange file: the reader of
// the host's lines, the writer with its attribute cache, the entity output commands, the
// re-emission of stored entities and the appenders that add entities directly.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Platform.h"
#include "common/TextFile.h"

struct TJwwEntAttr {
  int IPNo = 0;
  int LGrp = 0;
  int Lay = 0;
  int Col = 0;
  int Ltp = 0;
  int Wid = 0;
  int Attr = 0;
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int CrvNo = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0, cy = 0, cr = 0;
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0, cy = 0, cr = 0, sa = 0, ea = 0, he = 0, ka = 0;
};

// A string that many records hold alike, such as the font of every text read under one "cn$"
// line: held once and shared, so that a million texts do not each keep a copy. It never
// changes; a record that needs another value is given another one.
class TSharedText {
 public:
  TSharedText() = default;
  explicit TSharedText(std::u16string s)
      : text_(std::make_shared<const std::u16string>(std::move(s))) {}
  const std::u16string& str() const {
    static const std::u16string empty;
    return text_ ? *text_ : empty;
  }
  friend bool operator==(const TSharedText& a, const TSharedText& b) { return a.str() == b.str(); }
  friend bool operator==(const TSharedText& a, std::u16string_view b) { return a.str() == b; }

 private:
  std::shared_ptr<const std::u16string> text_;
};

struct TJwwEntText {
  TJwwEntAttr att;
  int no = 0, cc = 0, cn = 0;
  double mw = 0, mh = 0, md = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TSharedText fo;
  std::u16string st;
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px = 0, py = 0;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px = 0, py = 0, bai = 0, ang = 0;
  int cod = 0;
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;
  TJwwEntText txt;
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0, py = 0;
  std::u16string nam;
};

// In every solid, Color is an RGB value (r + g*256 + b*65536), not a colour number.
struct TJwwEntSld2 {
  TJwwEntAttr att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

struct TJwwEntSldC {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
  int fl = 0;
};

struct TJwwEntSldD {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0, ri = 0;
};

struct TJwwPLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TJwwIndPoint {
  bool flg = false;
  double x = 0, y = 0;
  int sta = 0;
};

// The host's entity kinds by the codes that name them in the reading order (`TJwwEntNo::yn`).
// The numbers are the host's and never change. 0 marks an entry the tool has taken out.
enum TJwwEntKind : int {
  ekSkipped = 0,
  ekLine = 1,
  ekCircle = 2,
  ekArc = 3,
  ekText = 4,
  ekPoint = 5,
  ekMark = 6,
  ekDim = 7,
  ekBlock = 8,
  ekSolid2 = 9,   // "sl" with two corners
  ekSolid3 = 10,  // "sl" with three
  ekSolid4 = 11,  // "sl" with four
  ekSolidC = 12,  // "sc"
  ekSolidE = 13,  // "se"
  ekSolidO = 14,  // "so"
  ekSolidG = 15,  // "sg"
};

// True for the codes that name an entity; false for the skip mark and anything else a caller
// may have put into the reading order.
constexpr bool IsEntityKind(int yn) { return yn >= ekLine && yn <= ekSolidG; }

struct TJwwEntNo {
  int yn = 0;  // a TJwwEntKind, or any other value, which names nothing
  int no = 0;  // the entity's index in its kind's array
};

// Several callables as one overloaded visitor, for TJGdata::VisitEntity.
template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

struct TJwwMojisyu {
  double MjsW = 3.0, MjsH = 3.0, MjsD = 0.0;
  int MjsC = 2;
};

// An array of N copies of v, for the initialisers of arrays whose elements are not zero.
template <class T, std::size_t N>
constexpr std::array<T, N> FilledArray(const T& v) {
  std::array<T, N> a{};
  a.fill(v);
  return a;
}

// n rounded up to the store's steps of 1000.
constexpr std::size_t StepsOf1000(std::size_t n) { return (n + 999) / 1000 * 1000; }

// Grows a store array by the host's rule: the count goes to n first, and when n mod 1000 = 1
// the visible length becomes n + 999. A count set from outside the store can also get ahead of
// the array; it is caught up to the next step, so entry n - 1 always exists. The capacity
// underneath at least doubles, because a fixed step of 1000 would make a million appends
// quadratic.
template <class T>
void GrowByRule(std::vector<T>& a, int n) {
  if (n <= 0) return;
  const std::size_t need = static_cast<std::size_t>(n);
  if (n % 1000 != 1 && a.size() >= need) return;
  const std::size_t want = StepsOf1000(need);
  if (want > a.capacity()) a.reserve(std::max(want, 2 * a.capacity()));
  a.resize(want);
}

// Element k of a store array, or null when the array does not hold it.
template <class T>
T* ElementAt(std::vector<T>& a, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < a.size() ? &a[static_cast<std::size_t>(k)]
                                                          : nullptr;
}
template <class T>
const T* ElementAt(const std::vector<T>& a, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < a.size() ? &a[static_cast<std::size_t>(k)]
                                                          : nullptr;
}

// The output lines, kept end to end in one flat buffer, each already followed by CR LF so that
// saving needs no second copy: a million lines as separate heap strings take more than twice as
// long to build. They are held as the bytes of AppendUnitsAsUtf8, which for the exchange file's
// text is its UTF-8: half the memory of UTF-16, and what a UTF-8 answer writes as it stands. The
// storage grows with realloc, which can move a large block by remapping its pages instead of
// copying them. Line k is t_Mem[k]; size() is the visible length that follows the growth rule
// (1000, 2000 ...), t_MemN the lines in use.
// Handed on to a save, the lines go to their file a piece at a time as they come, and only the
// piece being filled is held: an answer larger than the selection never stands in memory whole.
class TMemLines {
 public:
  TMemLines() = default;
  ~TMemLines();
  TMemLines(const TMemLines&) = delete;
  TMemLines& operator=(const TMemLines&) = delete;

  // Line k, empty once it was handed on.
  std::u16string operator[](int k) const;
  int size() const { return visible_; }
  void Append(std::u16string_view line, int newCount);
  // Empties the lines, also those handed on: the save then takes them back.
  void Clear();
  // True once a line could not be kept for want of memory, or once lines handed on are missed:
  // a line set below them, or the save let go of. The lines then lack part of the answer. Clear
  // starts afresh.
  bool Failed() const { return failed_; }
  // All lines below count still held, each followed by CR LF, as the bytes they are held in.
  std::string_view BytesWithCrLf(int count) const;
  std::u16string JoinWithCrLf(int count) const;
  // From now on the lines go to `save` whenever a piece of it is full, the lines held now
  // first; null keeps every line again. Once the save has failed, lines are no longer kept.
  // The save outlives its being handed the lines, or Clear would restart a save that is gone.
  void HandOnTo(TStreamedSave* save);
  // Hands on the held lines below count; false when count leaves out lines already handed on.
  bool HandOnRest(int count);

 private:
  void HandOnHeld();

  char* text_ = nullptr;  // the lines still held, each followed by CR LF
  std::size_t textSize_ = 0, textCapacity_ = 0;
  // ends_[k]: one past the last byte of held line k, before its CR LF
  std::size_t* ends_ = nullptr;
  std::size_t lineCount_ = 0, endsCapacity_ = 0;  // lines held
  std::size_t handed_ =
      0;  // lines before the held ones, handed on: held line k is line handed_ + k
  TStreamedSave* save_ = nullptr;
  int visible_ = 0;
  bool failed_ = false;
};

// The defaults that more than one field of the store starts from: the writer's cache after its
// reset, the attributes the reader reads entities in and the host's current settings that a new
// store assumes. Every other default is the initialiser of its one field below.
inline constexpr int kDefaultColour = 1;
inline constexpr int kDefaultLineType = 1;
inline constexpr int kDefaultTextKind = 1;
// The size, spacing and colour of free-size ("cn0") texts until a line gives them.
inline constexpr TJwwMojisyu kDefaultFreeText{2.0, 2.0, 0.0, 1};

// The store's parts that are reset as a whole: their initialisers are the defaults, and the
// resets assign a new value of the part, so a default is written only here. The store derives
// from them, so every field keeps its own name.

// The writer's attribute cache, as S_Init resets it: for each attribute command, whether it must
// still write its line, and the value it wrote last. The reader reads entities in the same
// values, so they are also the attributes of a drawing that has said nothing yet.
struct TJwwWriterCache {
  bool w_FlgLGrp = true, w_FlgLay = true, w_FlgCol = true, w_FlgLtp = true, w_FlgWid = true,
       w_FlgMjs = true, w_FlgMbs = true, w_FlgFont = true, w_FlgPCol = true, w_FlgSCol = true;
  int w_LGrp = 0, w_Lay = 0;
  int w_Col = kDefaultColour, w_Ltp = kDefaultLineType, w_Wid = 0;
  int w_Mjs = kDefaultTextKind;
  double w_MjsW = kDefaultFreeText.MjsW, w_MjsH = kDefaultFreeText.MjsH,
         w_MjsD = kDefaultFreeText.MjsD;
  int w_MjsC = kDefaultFreeText.MjsC;
  int w_Mbs = 0;
  std::u16string w_Font = u"<ＭＳ ゴシック>";
  int w_PtCol = kDefaultColour;
  int w_SlCol = 0;
};

// What the reader carries from line to line besides the attributes: the indicated point and the
// "z" bits the next entity takes, the curve group, and whether a dimension is open.
struct TJwwReadMarks {
  int w_IPNo = 0;
  int w_Attr = 0;
  int w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
};

// The drawing as the host describes it: its settings, the host's current attributes, the
// indicated points and the layer tables; with them the line a dimension waits with and the
// display colours of the last appender. DataInit puts all of it back.
struct TJwwDrawingState {
  bool MojiCode = false;
  double Jikukaku = 0.0;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale = FilledArray<double, 16>(1.0);
  double ZumenXsize = 1189.0, ZumenYsize = 841.0;  // an A0 sheet
  std::array<TJwwMojisyu, 11> Mojisyu{};           // [1]..[10]; [0] unused so indices match kinds
  bool Zusun = false;
  double AreaX1 = 0, AreaY1 = 0, AreaX2 = 0, AreaY2 = 0;
  int CurLGrp = 0, CurLay = 0;
  int CurCol = kDefaultColour, CurLtp = kDefaultLineType, CurWid = 0;
  int CurMjs = kDefaultTextKind;
  double CurMjsW = kDefaultFreeText.MjsW, CurMjsH = kDefaultFreeText.MjsH,
         CurMjsD = kDefaultFreeText.MjsD;
  int CurMjsC = kDefaultFreeText.MjsC;
  std::u16string CurFont;
  // [1]..[99]; [0] never filled
  std::vector<TJwwIndPoint> IPoints = std::vector<TJwwIndPoint>(100);
  int IPointN = 0;
  bool WidF = false;
  std::vector<int> LGrpStat = std::vector<int>(16);
  std::vector<std::u16string> LGrpName = std::vector<std::u16string>(16);
  std::vector<int> LayStat = std::vector<int>(256);  // index LGrp * 16 + Lay
  std::vector<std::u16string> LayName = std::vector<std::u16string>(256);
  // The line a dimension's text takes when no line came before it in the dimension.
  TJwwEntLine EntSunLine{.att = {.Col = kDefaultColour, .Ltp = kDefaultLineType}, .x2 = 1.0};
  int aCol = 0, aSCol = 0;
};

class TJGdata : private TJwwWriterCache, private TJwwReadMarks, public TJwwDrawingState {
  // Tests read and set the private attribute state through this door only.
  friend class TJGdataTestAccess;

 private:
  TSharedText w_FontShared;  // w_Font as the texts stored under it share it
  // The file the output lines go to as they are made, once AttachTempFile named one.
  TStreamedSave answerFile_;
  std::u16string answerFileName_;
  bool answerAttached_ = false;

 public:
  std::array<int, 356> RGB{};  // the host's colour table, which DataInit keeps
  int EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  int EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;
  int t_MemN = 0;
  TMemLines t_Mem;
  int t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;

  // ---- The store's own operations ----
  TJGdata();           // Create
  virtual ~TJGdata();  // Destroy
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;
  // Every field back to its default, the writer's attribute cache reset, the arrays emptied;
  // only the host's colour table (RGB) stays as read.
  void DataInit();
  // Every array's memory given back, the output lines with them, and their counts set to 0; an
  // answer attached and not saved leaves its file as it was.
  void DataFree();
  // The entities and the reading order given back, with their counts set to 0, and the output
  // lines kept: once the answer is built, a big selection need not stay in memory while it is
  // written.
  void ReleaseEntities();
  // Empties the output buffer, also the lines written before the caller gave up, and those of
  // them already in the attached file.
  void StopJwwGaibu();
  // Appends (kind, index) to the reading order, growing it by the store's rule.
  void SetEntNo(int a_yn, int a_no);
  // The attribute state in force, as the next entity read or appended takes it.
  void SetEntAttr(TJwwEntAttr& at);

  // ---- Entities by kind ----
  // Entity k of kind K, or null when its array does not hold it: an index from the reading
  // order may be negative, past the count, or past the array.
  template <TJwwEntKind K>
  const auto* EntityAt(int k) const;
  // Calls visit(entity, kind) with entity k of kind yn, typed by its kind's record, and returns
  // true; returns false without calling when yn names no kind or its array does not hold k.
  // "sc" and "se" share a record, as do "so" and "sg"; the kind tells them apart.
  template <class Visit>
  bool VisitEntity(int yn, int k, Visit&& visit) const;

  // ---- Reader ----
  // Fills the store from the exchange file `fn` (UTF-8 with a mark, else the system's ANSI
  // code page; `MojiCode` tells which). False when the file is missing or was not read whole
  // (a read failed, or text follows a NUL); the store is then left empty.
  bool OpenTempFile(const std::u16string& fn);

  // ---- Writer and attribute commands ----
  // Writes the output lines into `fn`, in UTF-8 when the exchange file came so (`MojiCode`),
  // "hq" when there are none. On failure no answer is left in `fn`, and the result says why; a
  // file marked read-only is left as it was.
  TSaveResult SaveTempFile(const std::u16string& fn);
  // From now on the output lines go into `fn` as they are made, a piece at a time, instead of
  // being held whole; SaveTempFile(fn) then finishes the answer. The way to save is chosen here,
  // before a line goes: a temporary file, or in place behind "hq". The lines emptied go back to
  // the start of the file. Should no SaveTempFile(fn) follow, `fn` is left as it was.
  void AttachTempFile(const std::u16string& fn);
  // The screen colour (RGB) of a colour number.
  int GetColorDisp(int col);
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);
  // Resets the attribute cache, so the next attribute command of each kind writes its line.
  void S_Init();
  // Appends one output line as it stands.
  void SendMem(std::u16string_view s);
  void S_Comment(std::u16string_view s);
  void S_Area();
  // The attribute commands write their line only when the value differs from the one written
  // last (or after S_Init). Where a command takes `mode`, 0 passes the value as the host's own
  // number, and 1 maps a number of the tool's dialogs onto the host's (GetColCode, GetLtpCode),
  // 0 or less meaning the host's current one.
  void S_LGrp(int lgrp);
  void S_Lay(int lay);
  void S_Col(int col, int mode);
  void S_Ltp(int ltp, int mode);
  // Writes nothing when the host sent no widths; -1 is the current width, anything outside
  // 0..30000 is 0.
  void S_Wid(int wid);
  // Text kind `mjs` 1..10, or 0 for a free size with mw, mh, md and colour `col`; any other kind
  // is the current one.
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void S_Mbs(int mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int col, int mode);
  // Colour 10 with the RGB value `col` (r + g*256 + b*65536).
  void S_SCol(int col);
  void S_SColRGB(int r, int g, int b);
  // Attribute bits 1, 2, 4, 8, 16 as the lines "z1" .. "z5" before the next entity.
  void S_Attr(int att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int at1, int at2, int at3, int at4, int at5);

  // ---- Entity output commands ----
  // Each writes its entity line in the attributes last written, and writes nothing for a
  // degenerate entity: coinciding end points, no radius, no flatness, no direction, an empty
  // text, a code the host does not know.
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Re-emission of stored entities ----
  // Writes every stored entity back in reading order, each as the attribute lines it needs and
  // its entity line; skipped entries and codes that name no kind write nothing. a1 .. a8 are
  // the fields of TEntOverrides in their order, each imposing one attribute on every entity it
  // applies to. Escape held down empties the whole buffer, lines written before included.
  // Either way the state ends on the host's current layer group and layer.
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

  // ---- Not called by the tool ----
  // The rest of the store's command set, the grouped re-emission and the appenders: no part of
  // the tool calls them. The exchange suites do, and hold them to the same rules as the
  // commands the tool uses.

  // As S_EntAll, but the lines of each curve group come after everything else, each group as
  // one "pl" .. "#" block.
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

  // The appenders put entities into the store as if read, for the re-emission to write; they
  // write no line. The setters change the attribute state that the next appended entity takes,
  // with the argument rules of the attribute commands. The entity appenders drop what the
  // entity commands would not write; the forms with `at` give the appended entity those
  // attributes.
  void A_LGrp(int lgrp);
  void A_Lay(int lay);
  void A_Col(int col, int mode);
  void A_Ltp(int ltp, int mode);
  void A_Wid(int wid);
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void A_Mbs(int mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int col, int mode);
  void A_SCol(int col);
  void A_SColRGB(int r, int g, int b);
  void A_Attr(int att);
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

 private:
  // ---- Reader internals (JwwGaibuRead.cpp) ----
  struct TReader;  // the steps of reading one line, defined beside the reader
  void ReadTempLine(std::u16string_view line);

  // ---- Store internals ----
  // The one way a new entity enters the store, for the reader and the appenders alike: it is
  // recorded in the reading order, takes the next entry of its kind's array by the growth
  // rule, cleared (room beyond the count may hold what an earlier run left there), and the
  // attribute state as if it had been read. A count set below zero from outside starts the
  // array again.
  template <TJwwEntKind K>
  auto& AddEntity();
  // A new text takes the size and colour of its text kind, or the free size of the last "cn0"
  // line, never the colour of the last "lc" line; its "cc" option and font are the current ones.
  void SetTextState(TJwwEntText& t, int no, double x1, double y1, double x2, double y2);

  // ---- Writer internals that the appenders share ----
  // The dialogs' colour and line type numbers as the host's (JwwGaibuStore.cpp).
  int GetColCode(int a);
  int GetLtpCode(int a);
  // The argument rules that the attribute commands and the setters share, so a value means
  // the same whether it is written or only set (JwwGaibuWrite.cpp); those that need no state
  // are in JwwGaibuRules.h.
  int NormalWidth(int wid) const;
  // A text kind with its free size and colour, as the text commands take it.
  struct TTextKind {
    int mjs = 0;
    double mw = 0, mh = 0, md = 0;
    int col = 0;
  };
  TTextKind NormalTextKind(TTextKind kind, int mode);
  // The free size and colour that the writer and the setters remember.
  void KeepFreeSize(const TTextKind& kind);
  const std::u16string& NormalFont(const std::u16string& fnt) const;

  // ---- Re-emission helpers, one per record (JwwGaibuEmit.cpp) ----
  // What S_EntAll imposes on every entity, by name; -1 keeps each entity's own value.
  struct TEntOverrides {
    int lgrp = -1, lay = -1;  // used only when 0..15: any other value keeps the own
    int col = -1;             // line colour, point colour or solid colour
    int ltp = -1, wid = -1;
    int textCol = -1;     // makes the text a free-size one of its own size
    int textOption = -1;  // the "cc" option
    int solidRgb = 0;     // the RGB value of colour 10 for solids, used only when col is 10
  };
  void S_EntByKind(int yn, int no, const TEntOverrides& ov);
  // Each takes the stored entity and only the overrides that its kind uses, in the order of
  // TEntOverrides' fields but for the solids, whose RGB value comes with their colour.
  void S_EntLine(const TJwwEntLine& r, int a1, int a2, int a3, int a4, int a5);
  // `next` is the reading-order index just before the group's next line; `grp` the curve group
  // open so far, 0 for none, which the call opens, keeps or closes.
  void S_EntLineP(const TJwwEntLine& r, int a1, int a2, int a3, int a4, int a5, int next, int& grp);
  void S_EntCirc(const TJwwEntCircle& r, int a1, int a2, int a3, int a4, int a5);
  void S_EntArc(const TJwwEntArc& r, int a1, int a2, int a3, int a4, int a5);
  void S_EntText(const TJwwEntText& r, int a1, int a2, int a6, int a7);
  void S_EntPnt(const TJwwEntPnt& r, int a1, int a2, int a3, int a5);
  void S_EntMark(const TJwwEntMark& r, int a1, int a2, int a3, int a5);
  void S_EntDim(const TJwwEntDim& r, int a1, int a2, int a3, int a4, int a5, int a6, int a7);
  void S_EntSld2(const TJwwEntSld2& r, int a1, int a2, int a3, int a8, int a5);
  void S_EntSld3(const TJwwEntSld3& r, int a1, int a2, int a3, int a8);
  void S_EntSld4(const TJwwEntSld4& r, int a1, int a2, int a3, int a8);
  // "sc" and "se" share a record, as do "so" and "sg"; the kind says which is written.
  void S_EntSldC(const TJwwEntSldC& r, TJwwEntKind kind, int a1, int a2, int a3, int a8, int a5);
  void S_EntSldD(const TJwwEntSldD& r, TJwwEntKind kind, int a1, int a2, int a3, int a8);
};

// Where the store keeps each kind: the one table that ties a kind code to its array and count.
template <TJwwEntKind K>
constexpr auto EntityStore() {
  if constexpr (K == ekLine)
    return std::pair{&TJGdata::EntLine, &TJGdata::EntLineN};
  else if constexpr (K == ekCircle)
    return std::pair{&TJGdata::EntCirc, &TJGdata::EntCircN};
  else if constexpr (K == ekArc)
    return std::pair{&TJGdata::EntArc, &TJGdata::EntArcN};
  else if constexpr (K == ekText)
    return std::pair{&TJGdata::EntText, &TJGdata::EntTextN};
  else if constexpr (K == ekPoint)
    return std::pair{&TJGdata::EntPnt, &TJGdata::EntPntN};
  else if constexpr (K == ekMark)
    return std::pair{&TJGdata::EntMark, &TJGdata::EntMarkN};
  else if constexpr (K == ekDim)
    return std::pair{&TJGdata::EntDim, &TJGdata::EntDimN};
  else if constexpr (K == ekBlock)
    return std::pair{&TJGdata::EntBlk, &TJGdata::EntBlkN};
  else if constexpr (K == ekSolid2)
    return std::pair{&TJGdata::EntSld2, &TJGdata::EntSld2N};
  else if constexpr (K == ekSolid3)
    return std::pair{&TJGdata::EntSld3, &TJGdata::EntSld3N};
  else if constexpr (K == ekSolid4)
    return std::pair{&TJGdata::EntSld4, &TJGdata::EntSld4N};
  else if constexpr (K == ekSolidC)
    return std::pair{&TJGdata::EntSldC, &TJGdata::EntSldCN};
  else if constexpr (K == ekSolidE)
    return std::pair{&TJGdata::EntSldE, &TJGdata::EntSldEN};
  else if constexpr (K == ekSolidO)
    return std::pair{&TJGdata::EntSldO, &TJGdata::EntSldON};
  else if constexpr (K == ekSolidG)
    return std::pair{&TJGdata::EntSldG, &TJGdata::EntSldGN};
  else
    static_assert(K == ekLine, "no store for this kind");
}

// Calls f.template operator()<K>() for every kind K that has a store, in the order of their codes.
template <class F>
void ForEachEntityKind(F&& f) {
  [&]<int... K>(std::integer_sequence<int, K...>) {
    (f.template operator()<static_cast<TJwwEntKind>(K + ekLine)>(), ...);
  }
  (std::make_integer_sequence<int, ekSolidG - ekLine + 1>());
}

template <TJwwEntKind K>
const auto* TJGdata::EntityAt(int k) const {
  const auto [array, count] = EntityStore<K>();
  return k < this->*count ? ElementAt(this->*array, k) : nullptr;
}

template <class Visit>
bool TJGdata::VisitEntity(int yn, int k, Visit&& visit) const {
  const auto as = [&]<TJwwEntKind K>() {
    const auto* e = EntityAt<K>(k);
    if (e == nullptr) return false;
    visit(*e, K);
    return true;
  };
  switch (yn) {
    case ekLine:
      return as.template operator()<ekLine>();
    case ekCircle:
      return as.template operator()<ekCircle>();
    case ekArc:
      return as.template operator()<ekArc>();
    case ekText:
      return as.template operator()<ekText>();
    case ekPoint:
      return as.template operator()<ekPoint>();
    case ekMark:
      return as.template operator()<ekMark>();
    case ekDim:
      return as.template operator()<ekDim>();
    case ekBlock:
      return as.template operator()<ekBlock>();
    case ekSolid2:
      return as.template operator()<ekSolid2>();
    case ekSolid3:
      return as.template operator()<ekSolid3>();
    case ekSolid4:
      return as.template operator()<ekSolid4>();
    case ekSolidC:
      return as.template operator()<ekSolidC>();
    case ekSolidE:
      return as.template operator()<ekSolidE>();
    case ekSolidO:
      return as.template operator()<ekSolidO>();
    case ekSolidG:
      return as.template operator()<ekSolidG>();
    default:
      return false;
  }
}

template <TJwwEntKind K>
auto& TJGdata::AddEntity() {
  const auto [array, countOf] = EntityStore<K>();
  auto& a = this->*array;
  int& count = this->*countOf;
  if (count < 0) count = 0;
  SetEntNo(K, count);
  ++count;
  GrowByRule(a, count);
  auto& e = a[static_cast<std::size_t>(count) - 1];
  e = {};
  SetEntAttr(e.att);
  return e;
}
