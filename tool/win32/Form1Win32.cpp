// The Win32 window's messages and the events that call the run through the binding.
#include "tool/win32/Form1Win32.h"

#include <algorithm>

#include "common/MyFunc.h"
#include "common/Platform.h"

namespace {

std::u16string WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
  return std::u16string(buffer.begin(), buffer.begin() + std::max(got, 0));
}

}  // namespace

bool TForm1::IsChecked(HWND button) {
  return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TForm1::Check(HWND button, bool on) {
  SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

TForm1::TForm1(std::u16string exePath)
    : binding_(std::move(exePath), Controls(),
               TRunSinks{[this](const std::u16string& text) { ShowStatus(text); },
                         [this](const std::u16string& text) { ShowMessage(text); }},
               [this] {
                 if (const HWND target = previewTarget_.load()) {
                   PostMessageW(target, kPreviewReady, 0, 0);
                 }
               }) {}

TForm1::~TForm1() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
  for (const auto& [colour, brush] : brushes_) DeleteObject(brush);
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

// ---- Messages -----------------------------------------------------------------------------

// The form each of our windows was made for: handed in at creation, kept with the window.
TForm1* TForm1::FormOf(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK TForm1::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  TForm1* form = FormOf(hwnd, msg, lp);
  if (form == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return form->FormMessage(hwnd, msg, wp, lp);
}

LRESULT TForm1::FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled = false;
  const LRESULT result = ContainerMessage(hwnd, msg, wp, lp, handled);
  if (handled) return result;
  switch (msg) {
    case WM_NCCREATE:
      hwnd_ = hwnd;
      previewTarget_ = hwnd;
      break;
    case kPreviewReady:
      if (binding_.TakePreview(previewImage_) && Preview() != nullptr) {
        InvalidateRect(Preview(), nullptr, FALSE);
      }
      return 0;
    case WM_ACTIVATE:
      // The window keeps its focused control while another window is active, as a dialog does.
      if (LOWORD(wp) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) lastFocus_ = focus;
      } else if (HIWORD(wp) == 0) {
        SetFocus(lastFocus_ != nullptr && IsWindow(lastFocus_) ? lastFocus_ : FirstFocus());
      }
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (!IsIconic(hwnd)) {
        RECT place{};
        GetWindowRect(hwnd, &place);
        restoredPlace_ = {place.left, place.top};
      }
      break;
    case WM_DPICHANGED:
      dpi_ = HIWORD(wp);
      Rescale(*reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_CLOSE:
      CloseNow();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      previewTarget_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TForm1::ContainerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED && lp != 0) {
        const std::size_t i = IndexOf(reinterpret_cast<HWND>(lp));
        if (i != npos) Clicked(i);
        return 0;
      }
      // Typing in a box or choosing a count: the preview pane follows.
      if ((HIWORD(wp) == EN_CHANGE || HIWORD(wp) == CBN_SELCHANGE) && lp != 0) {
        binding_.DialogChanged();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (const HBRUSH brush =
              ControlColour(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      if (hwnd != hwnd_) {
        const std::size_t i = IndexOf(hwnd);
        if (i == npos) break;
        RECT all{};
        GetClientRect(hwnd, &all);
        FillRect(reinterpret_cast<HDC>(wp), &all, BrushFor(BackgroundOf(Form1Controls()[i])));
        return msg == WM_ERASEBKGND ? 1 : 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (hwnd == ScrollBox2() && lp == 0) {
        Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wp));
        return 0;
      }
      break;
    default:
      break;
  }
  handled = false;
  return 0;
}

HBRUSH TForm1::ControlColour(HWND control, HDC dc) {
  const std::size_t i = IndexOf(control);
  if (i == npos) return nullptr;
  const TControlSpec& entry = Form1Controls()[i];
  // Boxes the user types or chooses in keep the system's colour unless the layout gives one;
  // everything else shows the panel it stands on.
  const bool box = entry.kind == TControlKind::Edit || entry.kind == TControlKind::ComboBox;
  if (box && !entry.colour) return nullptr;
  const TColour colour = box ? *entry.colour : BackgroundOf(entry);
  SetBkColor(dc, Rgb(colour));
  return BrushFor(colour);
}

HBRUSH TForm1::BrushFor(const TColour& colour) {
  for (const auto& [c, brush] : brushes_) {
    if (c == colour) return brush;
  }
  const HBRUSH brush = CreateSolidBrush(Rgb(colour));
  brushes_.emplace_back(colour, brush);
  return brush;
}
std::size_t TForm1::IndexOf(HWND control) const {
  if (control == nullptr || control == hwnd_) return npos;
  const int id = GetDlgCtrlID(control) - kFirstControlId;
  if (id < 0 || static_cast<std::size_t>(id) >= controls_.size()) return npos;
  const auto i = static_cast<std::size_t>(id);
  return controls_[i] == control ? i : npos;
}
// ---- The run ------------------------------------------------------------------------------

void TForm1::Button1Click() {
  if (closeAsked_) return;
  if (binding_.Accept()) Close();
}

void TForm1::Button2Click() {
  if (closeAsked_) return;
  binding_.Cancel();
  Close();
}

// Posted, so that the button whose click led here has finished with itself before the window
// and its controls go.
void TForm1::Close() {
  closeAsked_ = true;
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TForm1::CloseNow() {
  // A modal message box is still waiting for its answer; the window goes after it.
  if (closed_ || inMessageBox_) return;
  closed_ = true;
  // A minimised window reports a place far off the screen; the place to remember is where it
  // stood before.
  POINT place = restoredPlace_;
  if (!IsIconic(hwnd_)) {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    place = {outer.left, outer.top};
  }
  // The picture goes before the answer is made, which wants the memory.
  previewImage_ = TPaneImage{};
  binding_.Close(place.x, place.y);
  DestroyWindow(hwnd_);
}

void TForm1::ShowMessage(const std::u16string& text) {
  inMessageBox_ = true;
  MessageBoxW(hwnd_, Wide(text).c_str(), Wide(kAppTitle).c_str(), MB_OK);
  inMessageBox_ = false;
}

void TForm1::ShowStatus(const std::u16string& text) {
  const HWND LabelM = Control(&TDialogIndices::LabelM);
  if (LabelM == nullptr) return;
  SetWindowTextW(LabelM, Wide(text).c_str());
  // The long steps hold the message loop, so the text must reach the screen now or not at all.
  RedrawWindow(LabelM, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TForm1::FitLabel(HWND label, int layoutWidth) {
  const std::wstring text = Wide(WindowText(label));
  const HDC dc = GetDC(label);
  const HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  RECT place{};
  GetWindowRect(label, &place);
  SetWindowPos(label, nullptr, 0, 0, std::max<int>(layoutWidth, size.cx), place.bottom - place.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TForm1::Control(std::size_t TDialogIndices::*place) const {
  const std::size_t i = DialogIndices().*place;
  return i < controls_.size() ? controls_[i] : nullptr;
}

TControlAccess TForm1::Controls() {
  TControlAccess access;
  access.Text = [this](std::size_t control) { return WindowText(controls_[control]); };
  access.SetText = [this](std::size_t control, const std::u16string& text) {
    // Put in whole: the typing limit holds for typing only.
    SetWindowTextW(controls_[control], Wide(text).c_str());
    const TControlSpec& entry = Form1Controls()[control];
    if (entry.kind == TControlKind::Label) FitLabel(controls_[control], ScaledRect(entry).w);
  };
  access.Checked = [this](std::size_t control) { return IsChecked(controls_[control]); };
  access.SetChecked = [this](std::size_t control, bool on) {
    if (Form1Controls()[control].kind == TControlKind::OptionButton && on) {
      Choose(control);
    } else {
      Check(controls_[control], on);
    }
  };
  // CB_ERR is -1.
  access.ListIndex = [this](std::size_t control) {
    return static_cast<int>(SendMessageW(controls_[control], CB_GETCURSEL, 0, 0));
  };
  access.SetListIndex = [this](std::size_t control, int index) {
    SendMessageW(controls_[control], CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  };
  return access;
}
