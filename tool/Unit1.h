// The run of the dashed-curve tool without its window, the engine over the values of Dashes.h:
// start-up, the curve's end points, the chain walk and its length, OK and the close with its
// output, and the settings file. Both windows (Qt and Win32) only mirror this state and forward
// their events here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/MyFunc.h"
#include "exchange/JwwGaibu.h"
#include "tool/Dashes.h"
#include "tool/Findings.h"

// The settings file, one value a line: left, top, row, attributes option; then each row as its
// count, its pitches and its comment; last the both-ends option.
inline constexpr int kSettingsFirstRowLine = 5;
inline constexpr int kSettingsLinesPerRow = 1 + kPitchesPerRow + 1;
inline constexpr int kSettingsLines =
    kSettingsFirstRowLine - 1 + kPatternRows * kSettingsLinesPerRow + 1;  // 205

// One end of one line or arc of the store.
// Two for every line and arc of a selection, so kept small: the flags share the last word.
struct TPntField {
  double x = 0, y = 0;
  int n = 0;  // index in EntLine or EntArc
  int lgrp = 0, lay = 0, col = 0, ltp = 0, wid = 0;
  std::uint8_t t1 = kT1Line;  // kT1Line or kT1Arc
  std::uint8_t t2 = 0;        // 0 the start end, 1 the end end
  bool fl = false;            // usable: true until a walk consumes the element
};

// What the run needs from its window. Empty functions mean "nowhere", as when run headless.
struct TRunSinks {
  // Paint the status line at once, before the work goes on.
  std::function<void(const std::u16string&)> ShowStatus;
  // A modal message box with one OK button. Each box's text goes to standard error too, as its
  // BoxLine, before the box is shown; a run without a window shows no box and writes none.
  std::function<void(const std::u16string&)> ShowMessage;
};

// A box's text as one line: its lines (a failed save's heading, file and reason) joined by
// " / ", so that a reader of standard error takes each box as one line.
std::u16string BoxLine(std::u16string_view text);

// Finds the next joint of a chain among the usable end points: the lowest-index entry with the
// same layer group, layer, colour and line type within 1e-10 of a point in x and in y. A hash
// grid over the end points keeps each look-up near constant, however many ends share a point and
// however far out they lie; it answers exactly as a scan of the whole list would.
class TJointIndex {
 public:
  // Indexes the entries 0..pn-1 of pnt that are usable now. Entries consumed later are skipped.
  void Build(const std::vector<TPntField>& pnt, int pn);
  // The same for a walk that only ever asks for one set of attributes: only the entries that
  // have them are indexed, so a chain among a million others costs the chain's size. Asked for
  // other attributes, such an index answers by the scan.
  void Build(const std::vector<TPntField>& pnt, int pn, const TJoinKey& key);
  // -1 when there is none.
  int Find(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key);
  // The same answer by a scan of the first pn entries: what the index falls back on where its
  // cells stop, and what tests hold it to.
  static int Scan(const std::vector<TPntField>& pnt, int pn, TPoint at, const TJoinKey& key,
                  int from = 0);
  // The lowest usable entry above `after` that Find would also accept, changing nothing: each
  // joint's every way, one at a time, once a walk is over.
  int NextAt(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key, int after) const;

 private:
  // The entries whose cell and attributes hash alike, as a list of nodes in ascending order.
  // Along an axis where the cells stop, the cell is the coordinate's own bit pattern. A slot is
  // found by the hash's low bits and told apart by its high half: keys that share both only
  // share a list, and every entry is checked in full.
  struct TSlot {
    std::uint32_t tag = 0;
    int head = kFree;  // first node not yet found consumed; -1 none
  };
  static constexpr int kFree = -2;  // the head of a slot no key has taken
  struct TNode {
    int entry = 0;  // in pnt
    int next = -1;  // the next node of the same list; -1 ends it
  };
  // The slot that holds hash, or the free one where it would go.
  std::size_t SlotOf(std::uint64_t hash) const;
  bool Holds(const TPntField& e) const;  // usable, and of the key if there is one
  void BuildFrom(const std::vector<TPntField>& pnt, int pn);

  // Two small arrays, as long as what is indexed and not as the whole list: a chain among a
  // million other end points costs the chain's size.
  std::vector<TSlot> slots_;  // a power of two long, at most half full
  std::vector<TNode> nodes_;  // one per indexed entry
  int pn_ = 0;
  bool oneKey_ = false;  // only the entries of key_ are indexed
  TJoinKey key_;
};

// How a walk finds the joints of its chain: readied once per walk with the attributes of its
// first element, then asked at each element's far end, with the second way of a joint asked
// while its cells are near. The run answers by its own index unless it is given another finder,
// as a test that watches the joints found, or has them found by a scan.
class TJointFinder {
 public:
  virtual void Start(const std::vector<TPntField>& pnt, int pn, const TJoinKey& key) = 0;
  // The joint at `at`, as TJointIndex::Find; -1 when there is none.
  virtual int Next(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key) = 0;
  // Another usable entry at the same joint above `after`, as TJointIndex::NextAt.
  virtual int NextAt(const std::vector<TPntField>& pnt, TPoint at, const TJoinKey& key,
                     int after) const = 0;

 protected:
  TJointFinder() = default;
  TJointFinder(const TJointFinder&) = default;
  TJointFinder& operator=(const TJointFinder&) = default;
  ~TJointFinder() = default;
};

// The run state of the window and every step of the run that needs no window.
class TDashRun {
 public:
  TDashRun();
  virtual ~TDashRun();
  TDashRun(const TDashRun&) = delete;
  TDashRun& operator=(const TDashRun&) = delete;

  // Where a box and the status line go; none: nowhere, as when run headless.
  void SetSinks(TRunSinks sinks) { Sinks = std::move(sinks); }

  // ---- What the window shows of the run ----
  // The selection's store: none before it is read, nor once the close gave it back.
  const TJGdata* Selection() const { return JG.get(); }
  int EndPointCount() const { return pn; }
  double Length() const { return LenA; }
  const std::u16string& LengthLine() const { return LabelB1; }
  const std::u16string& StatusLine() const { return LabelM; }
  // Where the window opens, and where it stood when an accepted OK closed it.
  int WindowLeft() const { return Fmx; }
  int WindowTop() const { return Fmy; }
  // What the program returns to the host: 0, or 1 when an accepted answer could not be written,
  // so that the host can tell that from a Cancel.
  int ExitCode() const { return exitCode_; }

  // ---- Start-up, OK, Cancel, close ----
  // The start-up sequence except placing the window: exePath is the executable's own path. Its
  // two parts, which a window takes one at a time so that it can be seen between them:
  void FormShow(const std::u16string& exePath);
  // Quick: the folders, the settings and the choices they make, which place and fill the window.
  void StartUp(const std::u16string& exePath);
  // Long on a big drawing: the selection read, its curve found and measured.
  void ReadSelection();
  // The start-up's part after the read, on a store read elsewhere: `jg` held as the selection,
  // its curve found from indicated point 1 among the end points of its attributes, measured and
  // looked into for its findings, and the length line made.
  void TakeSelection(std::unique_ptr<TJGdata> jg);
  // What the window shows once started: the saved table, row and options.
  TDialogValues DialogValues() const;
  // Checks the chosen row of what the window shows; shows at most one message. True when
  // accepted (OKflag is then true). The row and the attributes option are kept even when
  // refused, the both-ends option only with an accepted OK.
  bool Button1Click(const TDialogValues& shown);
  void Button2Click();
  // shown: the table as the window shows it when it closes, which the settings keep after an
  // accepted OK; left, top: where the window stands then.
  void FormClose(const TDialogValues& shown, int left, int top);

  // ---- Settings file ----
  void OpenDatFile();
  void SaveDatFile();

  // ---- Curve ----
  // Every line's and every open arc's end points; pn counts them. Walks from any point find
  // their curve in it.
  void ListEndPoints();
  // Only the end points whose layer group, layer, colour and line type are those of the end
  // point of the whole list nearest (x, y), in the whole list's order; pn counts them. A walk
  // from (x, y) keeps to those attributes, so it finds the same curve in this list as in the
  // whole one, and a chain among a million other elements costs the chain's size. pn is 0 only
  // where the whole list has no entry either.
  void ListEndPointsNear(double x, double y);
  double MeasureCurve(double x, double y);
  void ResetEndPointFlags();
  // A door for callers that walk and divide in one call; the run itself divides its kept walk.
  // Walks the curve from (x, y) and divides it: list holds the dash points, count their number
  // and (ex, ey) the end of the curve, (0, 0) when nothing was walked.
  void DivideCurve(double x, double y, double offset, int& count, std::vector<TPntField2>& list,
                   double& ex, double& ey);

  // ---- Output ----
  void RunGaibuProc();

  // Has the walks' joints found by `finder`, which outlives the run's walks; nullptr: by the
  // run's own index.
  void SetJointFinder(TJointFinder* finder) { finder_ = finder; }

  // The curve as the start-up walked it, for as long as the selection is held.
  const TWalk& Walk() const { return walk_; }
  // Why that curve ends where it ends, and what it left on the way, as the start-up found it.
  const TFindings& Findings() const { return findings_; }
  // The same worked out now from the walk and the end points it consumed, changing nothing.
  TFindings FindFindings() const;

 private:
  void SetStatus(const std::u16string& text);
  void Message(const std::u16string& text);
  void ReportSaveFailure(std::u16string_view heading, const std::u16string& fileName,
                         const TSaveResult& saved);
  // Where a walk from `indicated` begins: the usable end point nearest it, and `indicated`
  // brought onto that end's element; index -1 when no end point is left.
  struct TStart {
    int index = -1;
    TPoint point;
  };
  TStart ChooseStart(TPoint indicated);
  // Walks the chain from `indicated`, consuming its end points, and takes the first element's
  // attributes into at1..at5.
  TWalk WalkCurve(TPoint indicated);
  // Whether there is anything to divide, with a pattern the division can walk to an end.
  bool CanDivide() const;
  // A division of `walk` went through `walked` of its steps: the elements from there on are
  // made usable again, and the status line cleared.
  void EndDivision(const TWalk& walk, std::size_t walked);

  // Where the host's selection is read from and the answer goes.
  std::u16string ExchangeFile() const;

  // The steps of RunGaibuProc, in their order.
  bool DivideKeptWalk();    // false: OK divides nothing
  void MarkCurveSkipped();  // the curve's lines and arcs are left out of the answer
  void ReleaseWalk();
  void AttachAnswer();  // the answer goes into its file as it is made
  void StartAnswer();   // "hd", the rest of the selection, then the dashes' attributes
  void AddDashes();     // the walk divided, straight into the answer
  void SaveAnswer();
  // The length of entry a's element from p to q, the way the walk goes along it.
  double PieceLength(int a, TPoint p, TPoint q) const;

  // What the verbs read and leave; the tests reach it through TDashRunTestAccess.
  std::u16string ExeDir;   // the executable's folder with a trailing separator
  std::u16string DatFile;  // the executable's path with the extension ".dat"
  bool OKflag = false;
  int Fmx = 50, Fmy = 50;      // window left and top edge in screen pixels
  int selN = 1;                // chosen pattern row, 1..20
  int selA = 0;                // non-zero: draw with the attributes of the curve's first element
  int hosei = 0;               // non-zero: both-ends correction
  int pn = 0;                  // the entries of pnt, 0 when the selection has no curve
  std::vector<TPntField> pnt;  // pn entries in use; pairs: start end, then end end
  double LenA = 0;
  TLinePitch pt;
  int at1 = 0, at2 = 0, at3 = 0, at4 = 0, at5 = 0;  // layer group, layer, colour, type, width
  std::unique_ptr<TJGdata> JG;

  std::array<TPitchRow, kPatternRows + 1> Rows;  // [1]..[20]; [0] unused

  std::u16string LabelB1;  // the length line
  std::u16string LabelM;   // the status line
  TRunSinks Sinks;
  int exitCode_ = 0;

  TJointIndex joints_;
  TWalk walk_;
  TFindings findings_;
  // Why the settings file there was could not be read at start-up; empty when it was read or
  // there was none. Such a file is kept as it is.
  std::u16string datUnread_;
  // Who finds the walk's joints instead of joints_; none: joints_ does.
  TJointFinder* finder_ = nullptr;

  friend class TDashRunTestAccess;
};
