// The tool's only window on Windows: the dialog of Form1Layout.h made of the system's own
// controls. What it shows and what its events do are Form1Bind.h's; here are the controls, the
// keys the dialog answers itself and the scrolling pattern table.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/Form1Bind.h"
#include "tool/win32/Win32Values.h"

class TForm1 {
 public:
  // exePath: the executable whose folder holds the exchange file and the settings file.
  explicit TForm1(std::u16string exePath);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Makes the window and its controls, runs the start-up, places the window and shows it.
  // False when the system would not make the window.
  bool Show(HINSTANCE instance, int showCommand);

  // Hands one message of the program's loop on. The dialog's own keys are answered here before
  // any control sees them: Enter, Escape, Alt with an access key, and the arrows between option
  // buttons; so is the mouse wheel over the pattern table. Tab and the rest of the keyboard go
  // through the system's dialog navigation.
  void Dispatch(MSG& msg);

  // What the program returns to the host once the window has closed.
  int ExitCode() const { return binding_.ExitCode(); }

  // The modal box the run's messages appear in: the text, one OK button, the title as caption.
  void ShowMessage(const std::u16string& text);

 private:
  // Nothing may unwind through the system's frames that call these; the one thing that could
  // throw, memory running out, ends the program instead.
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
  // A child window's: `Handler` answers what it handles, the system the rest.
  template <LRESULT (TForm1::*Handler)(HWND, UINT, WPARAM, LPARAM, bool&)>
  static LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    TForm1* form = FormOf(hwnd, msg, lp);
    if (form != nullptr) {
      bool handled = false;
      const LRESULT result = (form->*Handler)(hwnd, msg, wp, lp, handled);
      if (handled) return result;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  static TForm1* FormOf(HWND hwnd, UINT msg, LPARAM lp);

  bool RegisterClasses(HINSTANCE instance);
  bool MakeControls(HINSTANCE instance);
  HWND MakeControl(const TControlSpec& entry, HWND parent, int id, HINSTANCE instance);
  void SetUpScrolling();
  // The layout is in pixels of a 96-dpi screen; the window shows it at its own monitor's scale.
  // Edges are scaled, not sizes, so that controls that meet at 96 dpi meet at every scale.
  int Scaled(int pixels) const;
  struct TPixelRect {
    int x, y, w, h;
  };
  TPixelRect ScaledRect(const TControlSpec& entry) const;
  void MakeFont();
  void LoadIcons();
  // What a control needs besides its place to show at the scale: the font, a drop-down box's
  // height, a label's width for its text.
  void FitToScale(const TControlSpec& entry, HWND control);
  // The window moved to a monitor of another scale: everything laid out again for dpi_, the
  // window at `suggested`, where the system would have it.
  void Rescale(const RECT& suggested);

  LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  // What every panel, the scrolling area and the window share: button clicks, colours, the
  // background. `handled` false leaves the message to the system.
  LRESULT ContainerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  HBRUSH ControlColour(HWND control, HDC dc);
  HBRUSH BrushFor(const TColour& colour);

  bool AnswerKey(const MSG& msg);
  bool AnswerWheel(const MSG& msg);

  // ---- The preview pane ----
  LRESULT PreviewMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  // Drawn into a bitmap first and shown whole, so that it never flickers.
  void PaintPreview(HWND pane);
  // The wheel over the pane, wherever the focus is; `pointer` on the screen.
  bool PreviewWheel(WPARAM wp, POINT pointer);
  // Whether a point of the pane, in its pixels, lies on its band.
  bool InPreviewBand(POINT at) const;
  // The pane's size at the window's scale, for the binding to draw at.
  void SizePreview();
  // Posted by the pane's worker when a new picture waits.
  static constexpr UINT kPreviewReady = WM_APP + 1;
  void FollowFocus(bool byKey);
  // An access key: chooses an option button, ticks a check box, presses a push button.
  void Press(std::size_t index);
  // A click, or Enter or Escape, on the control at `index`.
  void Clicked(std::size_t index);
  // Turns on the option button at `chosen` and off the others of its group.
  void Choose(std::size_t chosen);
  HWND FirstFocus() const;
  void Scroll(int bar, int code);
  void ScrollTo(int bar, int pos);
  void ScrollIntoView(HWND control);

  void Button1Click();
  void Button2Click();
  void Close();
  void CloseNow();
  void ShowStatus(const std::u16string& text);
  void FitLabel(HWND label, int layoutWidth);

  // The controls as the binding reaches them.
  TControlAccess Controls();

  // The control at a place of DialogIndices(); null before it is made.
  HWND Control(std::size_t TDialogIndices::*place) const;
  HWND ScrollBox2() const { return Control(&TDialogIndices::ScrollBox2); }
  HWND Preview() const { return Control(&TDialogIndices::Preview); }
  HWND Panel4() const { return Control(&TDialogIndices::Panel4); }

  // What the window's files share.
  static bool IsChecked(HWND button);
  static void Check(HWND button, bool on);
  // Control ids are this plus the control's place in the layout, so an id leads to its entry.
  static constexpr int kFirstControlId = 1000;

  // The index in Form1Controls() of one of our controls; npos for any other window.
  std::size_t IndexOf(HWND control) const;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::vector<std::pair<TColour, HBRUSH>> brushes_;
  std::vector<HWND> controls_;  // one per entry of Form1Controls(), in its order

  HWND focus_ = nullptr;      // the control that had the focus when we last looked
  HWND lastFocus_ = nullptr;  // given back when the window is activated again
  POINT restoredPlace_{};     // the window's top left when it was last not minimised
  int scrollX_ = 0, scrollY_ = 0;
  int stepX_ = 1, stepY_ = 1;
  bool closeAsked_ = false;  // OK accepted or Cancel pressed: the close is on its way
  bool closed_ = false;
  bool inMessageBox_ = false;

  TPaneImage previewImage_;  // what the pane paints
  POINT dragFrom_{};
  // Where the pane's worker posts, from its own thread; null once the window is gone.
  std::atomic<HWND> previewTarget_{nullptr};

  TDialogBinding binding_;
};
