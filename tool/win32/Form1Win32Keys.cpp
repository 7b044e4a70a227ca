// The Win32 window's keyboard and mouse wheel: the keys the dialog answers itself before any
// control sees them, the focus it follows, and the scrolling pattern table.
#include <algorithm>
#include <span>

#include "tool/win32/Form1Win32.h"

namespace {

constexpr int kWheelLines = 3;  // lines one notch of the mouse wheel scrolls

// The scroll position that shows [start, end) in a view of `view` pixels, moving as little as
// it can; the start wins when the control is larger than the view.
int ScrollToShow(int pos, int view, int start, int end) {
  if (start < pos) return start;
  if (end > pos + view) return std::min(start, end - view);
  return pos;
}
}  // namespace

void TForm1::Dispatch(MSG& msg) {
  const bool byKey = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
  if (!AnswerKey(msg) && !AnswerWheel(msg) &&
      (hwnd_ == nullptr || !IsDialogMessageW(hwnd_, &msg))) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (hwnd_ != nullptr) FollowFocus(byKey);
}

bool TForm1::AnswerKey(const MSG& msg) {
  if (hwnd_ == nullptr || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (msg.message == WM_SYSCHAR) {
    const TControlSpec* target = AccessKeyTarget(static_cast<char16_t>(msg.wParam));
    if (target == nullptr) return false;
    Press(LayoutIndex(*target));
    return true;
  }
  if (msg.message != WM_KEYDOWN) return false;

  const std::size_t focused = IndexOf(msg.hwnd);
  const TControlSpec* focusEntry = focused == npos ? nullptr : &Form1Controls()[focused];
  switch (msg.wParam) {
    case VK_RETURN:
    case VK_ESCAPE: {
      // An open drop-down list takes both keys itself, to close.
      const LRESULT wants =
          SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
      const bool usesKey =
          focusEntry != nullptr && (wants & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) != 0;
      const TControlSpec* button = ButtonForKey(
          msg.wParam == VK_RETURN ? TDialogKey::Enter : TDialogKey::Escape, focusEntry, usesKey);
      if (button == nullptr) return false;
      Clicked(LayoutIndex(*button));
      return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      if (focusEntry == nullptr || focusEntry->kind != TControlKind::OptionButton) return false;
      const bool backwards = msg.wParam == VK_UP || msg.wParam == VK_LEFT;
      const std::size_t next = LayoutIndex(*NextInGroup(*focusEntry, backwards));
      SetFocus(controls_[next]);
      Choose(next);
      return true;
    }
    default:
      return false;
  }
}

bool TForm1::AnswerWheel(const MSG& msg) {
  if (msg.message != WM_MOUSEWHEEL || hwnd_ == nullptr || ScrollBox2() == nullptr) return false;
  const POINT pointer{static_cast<short>(LOWORD(msg.lParam)),
                      static_cast<short>(HIWORD(msg.lParam))};
  // The pane under the pointer takes the wheel, although it never has the focus.
  if (PreviewWheel(msg.wParam, pointer)) return true;
  RECT area{};
  GetWindowRect(ScrollBox2(), &area);
  if (!PtInRect(&area, pointer)) return false;
  // A focused count box takes the wheel to change its count; over any other part of the
  // table the wheel scrolls it, so a count the pointer merely passes over never changes.
  const std::size_t i = IndexOf(msg.hwnd);
  if (i != npos && Form1Controls()[i].kind == TControlKind::ComboBox && GetFocus() == msg.hwnd) {
    return false;
  }
  ScrollTo(SB_VERT,
           scrollY_ - GET_WHEEL_DELTA_WPARAM(msg.wParam) * kWheelLines * stepY_ / WHEEL_DELTA);
  return true;
}

void TForm1::FollowFocus(bool byKey) {
  const HWND focus = GetFocus();
  if (focus == focus_) return;
  focus_ = focus;
  // A focused push button is the one Enter presses, and shows it; elsewhere OK is.
  const std::span<const TControlSpec> entries = Form1Controls();
  const std::size_t at = IndexOf(focus);
  const bool onButton = at != npos && entries[at].kind == TControlKind::Button;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != TControlKind::Button) continue;
    const bool isDefault = onButton ? i == at : entries[i].role == TButtonRole::Default;
    SendMessageW(controls_[i], BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  // A control reached by the keyboard comes into view; one clicked is already in view.
  if (byKey) ScrollIntoView(focus);
}

void TForm1::Press(std::size_t i) {
  const TControlSpec& entry = Form1Controls()[i];
  const HWND control = controls_[i];
  switch (entry.kind) {
    case TControlKind::OptionButton:
      SetFocus(control);
      Choose(i);
      break;
    case TControlKind::CheckBox:
      SetFocus(control);
      Check(control, !IsChecked(control));
      binding_.DialogChanged();
      break;
    default:
      Clicked(i);
      break;
  }
}

void TForm1::Clicked(std::size_t i) {
  if (i == DialogIndices().Button1) {
    Button1Click();
  } else if (i == DialogIndices().Button2) {
    Button2Click();
  } else if (Form1Controls()[i].kind == TControlKind::OptionButton) {
    Choose(i);
  } else {
    binding_.DialogChanged();  // the check box, which has ticked itself
  }
}

void TForm1::Choose(std::size_t chosen) {
  const std::span<const TControlSpec> entries = Form1Controls();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != TControlKind::OptionButton ||
        entries[i].group != entries[chosen].group) {
      continue;
    }
    const bool on = i == chosen;
    Check(controls_[i], on);
    // Of a group only the chosen button takes the focus by Tab.
    const LONG_PTR style = GetWindowLongPtrW(controls_[i], GWL_STYLE);
    SetWindowLongPtrW(controls_[i], GWL_STYLE, on ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
  binding_.DialogChanged();
}

HWND TForm1::FirstFocus() const {
  const std::span<const TControlSpec> entries = Form1Controls();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!TakesFocus(entries[i].kind)) continue;
    if (entries[i].kind == TControlKind::OptionButton && !IsChecked(controls_[i])) continue;
    return controls_[i];
  }
  return hwnd_;
}

// ---- Scrolling ----------------------------------------------------------------------------

void TForm1::Scroll(int bar, int code) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(ScrollBox2(), bar, &info);
  const int step = bar == SB_HORZ ? stepX_ : stepY_;
  const int page = static_cast<int>(info.nPage);
  int pos = info.nPos;
  switch (code) {
    case SB_LINEUP:
      pos -= step;
      break;
    case SB_LINEDOWN:
      pos += step;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_THUMBTRACK:  // the content follows the thumb while it is dragged
    case SB_THUMBPOSITION:
      pos = info.nTrackPos;
      break;
    case SB_TOP:
      pos = info.nMin;
      break;
    case SB_BOTTOM:
      pos = info.nMax;
      break;
    default:
      return;
  }
  ScrollTo(bar, pos);
}

void TForm1::ScrollTo(int bar, int pos) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(ScrollBox2(), bar, &info);
  const int most = std::max(0, info.nMax - info.nMin + 1 - static_cast<int>(info.nPage));
  pos = std::clamp(pos, 0, most);
  SetScrollPos(ScrollBox2(), bar, pos, TRUE);
  int& current = bar == SB_HORZ ? scrollX_ : scrollY_;
  if (pos == current) return;
  current = pos;
  SetWindowPos(Panel4(), nullptr, -scrollX_, -scrollY_, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::ScrollIntoView(HWND control) {
  if (control == nullptr || Panel4() == nullptr || !IsChild(Panel4(), control)) return;
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, Panel4(), reinterpret_cast<POINT*>(&place), 2);
  RECT view{};
  GetClientRect(ScrollBox2(), &view);
  ScrollTo(SB_HORZ, ScrollToShow(scrollX_, view.right, place.left, place.right));
  ScrollTo(SB_VERT, ScrollToShow(scrollY_, view.bottom, place.top, place.bottom));
}
