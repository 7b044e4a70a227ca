// What both windows do alike, written once and free of any toolkit: which control shows which of
// the run's values, reading them back, and the run's steps each window event calls.
//
//   first show            -> TDashRun::StartUp; the window places itself at Fmx, Fmy (or where
//                            it can be seen); the run's values on the controls
//   first painted         -> TDashRun::ReadSelection, then the length and status lines
//   Button1 (OK, Enter)   -> the controls' values to TDashRun::Button1Click; closes when accepted
//   Button2 (Cancel, Esc) -> TDashRun::Button2Click, then closes
//   closing, by any way   -> the controls' values and the window's place to TDashRun::FormClose
//   a control changed     -> the preview pane follows what the dialog shows
//   wheel, drag, double-click on the pane -> the pane's view
//   a click on the pane's band  -> the band says the next finding
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "tool/Form1Layout.h"
#include "tool/PreviewPane.h"
#include "tool/Unit1.h"

// The few things a window does with one of its controls, which it finds by the control's place
// in Form1Controls().
struct TControlAccess {
  std::function<std::u16string(std::size_t control)> Text;
  // Put in whole, even past the typing limit; a label grows to the right to show it all.
  std::function<void(std::size_t control, const std::u16string& text)> SetText;
  std::function<bool(std::size_t control)> Checked;
  // Choosing an option button clears the others of its group.
  std::function<void(std::size_t control, bool on)> SetChecked;
  std::function<int(std::size_t control)> ListIndex;  // -1 when nothing is chosen
  std::function<void(std::size_t control, int index)> SetListIndex;
};

// The places in Form1Controls() of the controls that a window or the binding reaches by name.
// Row r of the pattern table at index r, pitch position k at index k; index 0 stays unused so
// the numbers match the control names.
struct TDialogIndices {
  std::array<std::size_t, kPatternRows + 1> RB{}, CB{}, EditC{};
  std::array<std::array<std::size_t, kPitchesPerRow + 1>, kPatternRows + 1> Edit{};
  std::size_t RadioButton1 = 0, RadioButton2 = 0, CheckBox1 = 0;
  std::size_t LabelB1 = 0, LabelM = 0, Button1 = 0, Button2 = 0;
  std::size_t ScrollBox2 = 0, Panel4 = 0, Preview = 0;
};
const TDialogIndices& DialogIndices();

void ShowDialog(const TControlAccess& controls, const TDialogValues& values);
TDialogValues ReadDialog(const TControlAccess& controls);

// The length the dialog shows follows the user's regional number format; the exchange file
// never does.
void FollowUserNumberFormat();

// One run behind one window.
class TDialogBinding {
 public:
  // exePath: the executable whose folder holds the exchange file and the settings file. The
  // Escape key is watched, so that a long step can be stopped, for as long as this lives.
  // previewReady: called from the pane's worker thread when a new picture waits; the window
  // then calls TakePreview on its own thread.
  TDialogBinding(std::u16string exePath, TControlAccess controls, TRunSinks sinks,
                 std::function<void()> previewReady = {});
  ~TDialogBinding();
  TDialogBinding(const TDialogBinding&) = delete;
  TDialogBinding& operator=(const TDialogBinding&) = delete;

  // Where the window opens: the place the settings file keeps.
  int SavedLeft() const { return run_.WindowLeft(); }
  int SavedTop() const { return run_.WindowTop(); }
  // What the program returns to the host once the window has closed.
  int ExitCode() const { return run_.ExitCode(); }
  // For the window's tests alone: the run behind the binding, to put their sinks in and read its
  // state through the run's test door. A window calls the verbs.
  TDashRun& TestDoor() { return run_; }
  // The quick part of the start-up; the window then places itself and calls ShowValues.
  void StartUp();
  void ShowValues();
  // The long part of the start-up, once: after the window was first painted, or before anything
  // that needs the curve, should the user get there first. Shows only what the reading found:
  // a choice the user made meanwhile stays.
  void ReadSelection();
  bool SelectionRead() const { return read_; }
  // OK: true when the run accepted it and the window is to close.
  bool Accept();
  void Cancel();
  // The window is closing, by any way, and stands at left, top.
  void Close(int left, int top);

  // ---- The preview pane ----
  // The pane's size in the window's pixels, `scale` of them to a layout pixel.
  void SetPreviewSize(int width, int height, double scale) {
    preview_.SetSize(width, height, scale);
  }
  // A control of the dialog changed: the pane follows what the dialog shows.
  void DialogChanged();
  void PreviewWheel(double notches, double x, double y) { preview_.Wheel(notches, x, y); }
  void PreviewDrag(double dx, double dy) { preview_.Drag(dx, dy); }
  void PreviewFit() { preview_.Fit(); }
  // The newest picture, once previewReady has said so; false when it is not newer.
  bool TakePreview(TPaneImage& image) { return preview_.Take(image); }
  // A click on the pane's band: it says the next finding. False where it has no other.
  bool PreviewNextFinding(TPaneImage& image) { return preview_.NextFinding(image); }
  // Waits until the pane has made the picture for what the dialog shows: for tests, which wait
  // for that event and not for a time.
  void WaitForPreview() { preview_.Wait(); }

 private:
  void ShowLabels();
  void ReadSelection(const TDialogValues& shown);

  TDashRun run_;
  std::u16string exePath_;
  TControlAccess controls_;
  bool read_ = false;
  // What the dialog showed when OK was accepted, which the close takes as it is: the window
  // closes at once and nothing changes it meanwhile.
  std::optional<TDialogValues> accepted_;
  TPreviewPane preview_;
  // The pane's right to read the run's walk, store and findings: ended before the close changes
  // the store, and by the destructor before any member goes.
  TPreviewPane::TLease previewLease_;
};
