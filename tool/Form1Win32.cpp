// The Win32 window's workings: the controls made from the layout, the keys the dialog answers
// itself, the scrolling pattern table, and the events that call the run.
#include "tool/Form1Win32.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tool/Form1Place.h"

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr wchar_t kScrollBoxClass[] = L"TScrollBox";

// A fixed single border with the system menu, close and minimise, but no maximise.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// Control ids are this plus the control's place in the layout, so an id leads to its entry.
constexpr int kFirstControlId = 1000;
// A drop-down list's window reaches below its box by the height of the open list.
constexpr int kOpenListHeight = 100;
// The box of a drop-down list is its item height and this much frame.
constexpr int kListBoxFrame = 6;
constexpr int kWheelLines = 3;  // lines one notch of the mouse wheel scrolls

std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

std::u16string WindowText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One more than the length, for the terminating null that GetWindowTextW writes. The reported
  // length can exceed the real one, so the result is cut to the count actually copied; an empty
  // text or a failure gives an empty string.
  std::wstring buffer(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(control, buffer.data(), static_cast<int>(buffer.size()));
  return std::u16string(buffer.begin(), buffer.begin() + std::max(got, 0));
}

void PutText(HWND control, std::u16string_view text) {
  SetWindowTextW(control, Wide(text).c_str());
}

COLORREF Rgb(const TColour& c) { return RGB(c.r, c.g, c.b); }

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Check(HWND button, bool on) {
  SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The scroll position that shows [start, end) in a view of `view` pixels, moving as little as
// it can; the start wins when the control is larger than the view.
int ScrollToShow(int pos, int view, int start, int end) {
  if (start < pos) return start;
  if (end > pos + view) return std::min(start, end - view);
  return pos;
}

// A quarter of a dashed circle on the window's green, square and `size` pixels wide.
HICON MakeIcon(int size) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
  const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  HICON icon = nullptr;
  if (dc != nullptr && colour != nullptr && mask != nullptr) {
    const HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, size, size, BLACKNESS);  // the whole square opaque
    SelectObject(dc, colour);
    const RECT all{0, 0, size, size};
    const HBRUSH green = CreateSolidBrush(Rgb(kForm1.colour));
    FillRect(dc, &all, green);
    DeleteObject(green);

    const auto at = [size](int unit32) { return unit32 * size / 32; };  // drawn on a 32 grid
    const LOGBRUSH ink{BS_SOLID, RGB(0, 0, 0), 0};
    const DWORD dashes[] = {static_cast<DWORD>(std::max(at(6), 3)),
                            static_cast<DWORD>(std::max(at(4), 2))};
    const HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT,
                                  static_cast<DWORD>(std::max(at(3), 2)), &ink, 2, dashes);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    Arc(dc, at(4), at(4), at(52), at(52), at(28), at(4), at(4), at(28));
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, old);

    ICONINFO info{TRUE, 0, 0, mask, colour};
    icon = CreateIconIndirect(&info);
  }
  if (dc != nullptr) DeleteDC(dc);
  if (colour != nullptr) DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

struct TWorkAreas {
  std::vector<TScreenRect> all;
  TScreenRect primary{};
};

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) noexcept {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    auto& areas = *reinterpret_cast<TWorkAreas*>(data);
    const RECT& r = info.rcWork;
    areas.all.push_back({r.left, r.top, r.right, r.bottom});
    if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) areas.primary = areas.all.back();
  }
  return TRUE;
}

// The screens' work areas, without the taskbar and other docked bars, as they are now.
TWorkAreas WorkAreas() {
  TWorkAreas areas;
  EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

std::size_t PlaceOf(const TControlSpec* entry) {
  return static_cast<std::size_t>(entry - Form1Controls().data());
}

}  // namespace

// The callbacks and the accessors from Controls() hold `this`, so the form must stay at one
// address. They look into controls_ only when called, so it does not matter that no window exists
// yet.
TForm1::TForm1(std::u16string exePath)
    : binding_(std::move(exePath), Controls(),
               TRunSinks{[this](const std::u16string& text) { ShowStatus(text); },
                         [this](const std::u16string& text) { ShowMessage(text); }}) {}

TForm1::~TForm1() {
  // The window goes first, since its controls still use the font and the brushes deleted below.
  // After CloseNow, hwnd_ is already null, cleared by WM_NCDESTROY, and this step is skipped.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
  for (const auto& [colour, brush] : brushes_) DeleteObject(brush);
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

// ---- Making the window --------------------------------------------------------------------

bool TForm1::Show(HINSTANCE instance, int showCommand) {
  font_ = CreateFontW(-kForm1.fontPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, Wide(kForm1.fontName).c_str());
  bigIcon_ = MakeIcon(GetSystemMetrics(SM_CXICON));
  smallIcon_ = MakeIcon(GetSystemMetrics(SM_CXSMICON));
  if (!RegisterClasses(instance)) return false;

  RECT outer{0, 0, kForm1.clientWidth, kForm1.clientHeight};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  CreateWindowExW(0, kFormClass, Wide(kForm1.caption).c_str(), kFormStyle, 0, 0,
                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance,
                  this);
  if (hwnd_ == nullptr || !MakeControls(instance)) return false;
  SetUpScrolling();

  // The quick part of the start-up places and fills the window, which is on the screen before
  // the long part reads a selection that may take seconds.
  binding_.StartUp();
  // The title bar is what lies above the client area: the caption and the top border.
  const TWorkAreas areas = WorkAreas();
  const TScreenPoint at =
      VisiblePlace(Run().Fmx, Run().Fmy, outer.right - outer.left, outer.bottom - outer.top,
                   -outer.top, areas.all, areas.primary);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  binding_.ShowValues();
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  binding_.ReadSelection();
  return true;
}

bool TForm1::RegisterClasses(HINSTANCE instance) {
  const auto add = [instance](const wchar_t* name, WNDPROC proc, HICON big, HICON small,
                              HBRUSH background) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hIcon = big;
    c.hIconSm = small;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = background;
    c.lpszClassName = name;
    return RegisterClassExW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  };
  return add(kFormClass, &TForm1::FormProc, bigIcon_, smallIcon_, BrushFor(kForm1.colour)) &&
         add(kPanelClass, &TForm1::PanelProc, nullptr, nullptr, nullptr) &&
         add(kScrollBoxClass, &TForm1::PanelProc, nullptr, nullptr, nullptr);
}

bool TForm1::MakeControls(HINSTANCE instance) {
  const std::span<const TControlSpec> entries = Form1Controls();
  controls_.assign(entries.size(), nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TControlSpec& entry = entries[i];
    const TControlSpec* parentEntry = FindControl(entry.parent);
    const HWND parent = parentEntry == nullptr ? hwnd_ : controls_[PlaceOf(parentEntry)];
    const HWND control =
        MakeControl(entry, parent, kFirstControlId + static_cast<int>(i), instance);
    if (control == nullptr) return false;
    controls_[i] = control;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == TControlKind::OptionButton && entries[i].chosen) Choose(i);
  }
  return true;
}

HWND TForm1::MakeControl(const TControlSpec& entry, HWND parent, int id, HINSTANCE instance) {
  // Every control clips its siblings, so where two overlap by a pixel the earlier one wins.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  const wchar_t* windowClass = L"STATIC";
  int height = entry.h;
  switch (entry.kind) {
    case TControlKind::Panel:
      windowClass = kPanelClass;
      style |= WS_CLIPCHILDREN;
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case TControlKind::ScrollBox:
      windowClass = kScrollBoxClass;
      style |= WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
      exStyle = WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE;
      break;
    case TControlKind::Label:
      style |= SS_NOPREFIX | (entry.centred ? SS_CENTER : SS_LEFTNOWORDWRAP);
      break;
    case TControlKind::Edit:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case TControlKind::ComboBox:
      windowClass = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      height += kOpenListHeight;
      break;
    case TControlKind::OptionButton:
      // Not an automatic one: choosing clears the rest of the layout's group, which the
      // system's own rule (neighbours between two group marks) cannot describe for the rows.
      windowClass = L"BUTTON";
      style |= BS_RADIOBUTTON;
      break;
    case TControlKind::CheckBox:
      windowClass = L"BUTTON";
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      break;
    case TControlKind::Button:
      windowClass = L"BUTTON";
      style |= WS_TABSTOP | (entry.role == TButtonRole::Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
  }
  // Each control is a group of its own for the system's dialog navigation, so its arrow keys
  // never move the focus; the window moves it between option buttons itself.
  if (TakesFocus(entry.kind)) style |= WS_GROUP;

  const HWND control = CreateWindowExW(
      exStyle, windowClass, Wide(entry.caption).c_str(), style, entry.x, entry.y, entry.w, height,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
  if (control == nullptr) return nullptr;
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  if (entry.maxLength > 0) SendMessageW(control, EM_SETLIMITTEXT, entry.maxLength, 0);
  if (!entry.inputMethod) ImmAssociateContextEx(control, nullptr, 0);
  if (entry.kind == TControlKind::ComboBox) {
    for (const std::u16string& item : entry.items) {
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
    SendMessageW(control, CB_SETCURSEL, 0, 0);
    SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), entry.h - kListBoxFrame);
  }
  if (entry.kind == TControlKind::Label && !entry.centred) FitLabel(control, entry.w);
  return control;
}

void TForm1::SetUpScrolling() {
  const TControlSpec* area = FindControl(u"ScrollBox2");
  const TControlSpec* content = FindControl(u"Panel4");
  if (area == nullptr || content == nullptr) return;
  stepX_ = area->stepX;
  stepY_ = area->stepY;
  // The ranges first: they bring in both bars, and only then is the view's size known.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMax = content->w - 1;
  SetScrollInfo(ScrollBox2(), SB_HORZ, &info, FALSE);
  info.nMax = content->h - 1;
  SetScrollInfo(ScrollBox2(), SB_VERT, &info, FALSE);
  RECT view{};
  GetClientRect(ScrollBox2(), &view);
  info.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  info.nPage = static_cast<UINT>(view.right);
  SetScrollInfo(ScrollBox2(), SB_HORZ, &info, TRUE);
  info.nPage = static_cast<UINT>(view.bottom);
  SetScrollInfo(ScrollBox2(), SB_VERT, &info, TRUE);
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CALLBACK TForm1::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return form->FormMessage(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TForm1::PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form != nullptr) {
    bool handled = false;
    const LRESULT result = form->ContainerMessage(hwnd, msg, wp, lp, handled);
    if (handled) return result;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TForm1::FormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  bool handled = false;
  const LRESULT result = ContainerMessage(hwnd, msg, wp, lp, handled);
  if (handled) return result;
  switch (msg) {
    case WM_NCCREATE:
      hwnd_ = hwnd;
      break;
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
    case WM_CLOSE:
      CloseNow();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TForm1::ContainerMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  // Assumed at first: a case that returns has handled the message, and one that breaks reaches the
  // end, where this is taken back.
  handled = true;
  switch (msg) {
    case WM_COMMAND:
      // Menu commands also have 0 in the high word, the value of BN_CLICKED; only a control sends
      // its handle in `lp`.
      if (HIWORD(wp) == BN_CLICKED && lp != 0) {
        const std::size_t i = IndexOf(reinterpret_cast<HWND>(lp));
        if (i != npos) Clicked(i);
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
      // Panels paint their background from the layout; the form itself is left to the default
      // handling.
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
      // A window's own scroll bar sends a null `lp`, while a separate scroll bar control would
      // send its handle.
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
  // Null lets the caller fall back on the system's colours. So a comment box stays in the system's
  // colour, while Edit7_2 gets the grey its entry names.
  if (box && !entry.colour) return nullptr;
  const TColour colour = box ? *entry.colour : BackgroundOf(entry);
  // The text background and the returned brush must have the same colour, or the text would stand
  // in a differently coloured strip.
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

// ---- Keys ---------------------------------------------------------------------------------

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
    Press(PlaceOf(target));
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
      Clicked(PlaceOf(button));
      return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
      if (focusEntry == nullptr || focusEntry->kind != TControlKind::OptionButton) return false;
      const bool backwards = msg.wParam == VK_UP || msg.wParam == VK_LEFT;
      const std::size_t next = PlaceOf(NextInGroup(*focusEntry, backwards));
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
      break;
    default:
      Clicked(i);
      break;
  }
}

void TForm1::Clicked(std::size_t i) {
  if (i == DialogPlaces().Button1) {
    Button1Click();
  } else if (i == DialogPlaces().Button2) {
    Button2Click();
  } else if (Form1Controls()[i].kind == TControlKind::OptionButton) {
    Choose(i);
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

std::size_t TForm1::IndexOf(HWND control) const {
  if (control == nullptr || control == hwnd_) return npos;
  const int id = GetDlgCtrlID(control) - kFirstControlId;
  if (id < 0 || static_cast<std::size_t>(id) >= controls_.size()) return npos;
  const auto i = static_cast<std::size_t>(id);
  return controls_[i] == control ? i : npos;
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

// ---- The run ------------------------------------------------------------------------------

void TForm1::Button1Click() {
  // Between the posted WM_CLOSE and its arrival another click can still come in; it must not run
  // anything again.
  if (closeAsked_) return;
  // When Accept returns false the dialog stays open for another try.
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
  // Set before the work below, so that a further WM_CLOSE cannot run binding_.Close a second time.
  closed_ = true;
  // A minimised window reports a place far off the screen; the place to remember is where it
  // stood before.
  POINT place = restoredPlace_;
  if (!IsIconic(hwnd_)) {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    place = {outer.left, outer.top};
  }
  // Comes before DestroyWindow, while the controls behind the binding's accessors still exist.
  binding_.Close(place.x, place.y);
  DestroyWindow(hwnd_);
}

void TForm1::ShowMessage(const std::u16string& text) {
  // MessageBoxW runs its own message loop, so a WM_CLOSE can arrive before it returns; the flag
  // makes CloseNow leave the window standing under the box.
  inMessageBox_ = true;
  MessageBoxW(hwnd_, Wide(text).c_str(), Wide(kAppTitle).c_str(), MB_OK);
  inMessageBox_ = false;
}

void TForm1::ShowStatus(const std::u16string& text) {
  const HWND LabelM = Control(&TDialogPlaces::LabelM);
  if (LabelM == nullptr) return;
  PutText(LabelM, text);
  // The long steps hold the message loop, so the text must reach the screen now or not at all.
  RedrawWindow(LabelM, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TForm1::FitLabel(HWND label, int layoutWidth) {
  const std::wstring text = Wide(WindowText(label));
  const HDC dc = GetDC(label);
  // A fresh device context holds the system font, so the label's font is selected for measuring
  // and the old one put back before release.
  const HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  RECT place{};
  GetWindowRect(label, &place);
  // The layout's width is the minimum: a label laid out at 44 grows to 70 for a text of 70 pixels
  // and returns to 44 for one of 30. Position and height stay as they are.
  SetWindowPos(label, nullptr, 0, 0, std::max<int>(layoutWidth, size.cx), place.bottom - place.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TForm1::Control(std::size_t TDialogPlaces::*place) const {
  const std::size_t i = DialogPlaces().*place;
  return i < controls_.size() ? controls_[i] : nullptr;
}

TControlAccess TForm1::Controls() {
  TControlAccess access;
  access.Text = [this](std::size_t control) { return WindowText(controls_[control]); };
  access.SetText = [this](std::size_t control, const std::u16string& text) {
    // Put in whole: the typing limit holds for typing only.
    PutText(controls_[control], text);
    const TControlSpec& entry = Form1Controls()[control];
    if (entry.kind == TControlKind::Label) FitLabel(controls_[control], entry.w);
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
