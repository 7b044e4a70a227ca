// The Win32 window made from the layout: its classes, its icon, every control in keyboard order,
// the scrolling pattern table's ranges, and the start-up that places and fills it.
#include "tool/win32/Form1Win32.h"

// After windows.h, which Form1Win32.h brings, whose types they need.
#include <commctrl.h>
#include <imm.h>

#include <algorithm>

#include "common/Platform.h"
#include "tool/Form1Place.h"

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr wchar_t kScrollBoxClass[] = L"TScrollBox";
constexpr wchar_t kPreviewClass[] = L"TPreview";

// A fixed single border with the system menu, close and minimise, but no maximise.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// A drop-down list's window reaches below its box by the height of the open list.
constexpr int kOpenListHeight = 100;
// The box of a drop-down list is its item height and this much frame.
constexpr int kListBoxFrame = 6;

// The icon group in q208.rc.in.
constexpr int kIconId = 1;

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
// Functions that not every Windows the program starts on has, looked up at run time: user32's
// since 10 (the older systems give every monitor one scale), and comctl32's that the import
// libraries here do not list.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  const HMODULE loaded = GetModuleHandleW(module);
  return loaded == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
}
template <typename Function>
Function User32(const char* name) {
  return SystemFunction<Function>(L"user32.dll", name);
}

// A size the system gives, such as an icon's, at `dpi`.
int SystemMetric(int metric, int dpi) {
  using TForDpi = int(WINAPI*)(int, UINT);
  static const TForDpi forDpi = User32<TForDpi>("GetSystemMetricsForDpi");
  return forDpi != nullptr ? forDpi(metric, static_cast<UINT>(dpi)) : GetSystemMetrics(metric);
}

int WindowDpi(HWND hwnd) {
  using TGetDpi = UINT(WINAPI*)(HWND);
  static const TGetDpi getDpi = User32<TGetDpi>("GetDpiForWindow");
  if (getDpi != nullptr) {
    if (const UINT dpi = getDpi(hwnd); dpi != 0) return static_cast<int>(dpi);
  }
  const HDC dc = GetDC(hwnd);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(hwnd, dc);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The window's outer rectangle round a client area of width by height at `dpi`: the caption
// and the borders grow with the scale too.
RECT OuterFor(int width, int height, int dpi) {
  RECT outer{0, 0, width, height};
  using TAdjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const TAdjust adjust = User32<TAdjust>("AdjustWindowRectExForDpi");
  if (adjust == nullptr || !adjust(&outer, kFormStyle, FALSE, 0, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  }
  return outer;
}

}  // namespace

int TForm1::Scaled(int pixels) const { return MulDiv(pixels, dpi_, USER_DEFAULT_SCREEN_DPI); }

TForm1::TPixelRect TForm1::ScaledRect(const TControlSpec& entry) const {
  const int left = Scaled(entry.x), top = Scaled(entry.y);
  int height = Scaled(entry.y + entry.h) - top;
  // A drop-down list's window reaches below its box by the height of the open list.
  if (entry.kind == TControlKind::ComboBox) height += Scaled(kOpenListHeight);
  return TPixelRect{left, top, Scaled(entry.x + entry.w) - left, height};
}

void TForm1::MakeFont() {
  font_ = CreateFontW(-Scaled(kForm1.fontPixelHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, Wide(kForm1.fontName).c_str());
}

// The resource's icon at the two sizes the system shows at the window's scale, each made from
// the nearest larger image, never blown up from a smaller one.
void TForm1::LoadIcons() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  using TScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const TScaleDown scaleDown =
      SystemFunction<TScaleDown>(L"comctl32.dll", "LoadIconWithScaleDown");
  const auto load = [this, instance](int metric) {
    const int size = SystemMetric(metric, dpi_);
    HICON icon = nullptr;
    if (scaleDown != nullptr &&
        SUCCEEDED(scaleDown(instance, MAKEINTRESOURCEW(kIconId), size, size, &icon))) {
      return icon;
    }
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  };
  const HICON big = load(SM_CXICON), small = load(SM_CXSMICON);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

bool TForm1::Show(HINSTANCE instance, int showCommand) {
  if (!RegisterClasses(instance)) return false;

  // Made before it is sized: only a window knows the scale of the monitor it is on.
  CreateWindowExW(0, kFormClass, Wide(kForm1.caption).c_str(), kFormStyle, 0, 0, 0, 0, nullptr,
                  nullptr, instance, this);
  if (hwnd_ == nullptr) return false;
  dpi_ = WindowDpi(hwnd_);
  MakeFont();
  LoadIcons();
  const RECT outer = OuterFor(Scaled(kForm1.clientWidth), Scaled(kForm1.clientHeight), dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!MakeControls(instance)) return false;
  SetUpScrolling();
  SizePreview();

  // The quick part of the start-up places and fills the window, which is on the screen before
  // the long part reads a selection that may take seconds.
  binding_.StartUp();
  // The title bar is what lies above the client area: the caption and the top border.
  const TWorkAreas areas = WorkAreas();
  const TScreenPoint at =
      VisiblePlace(binding_.SavedLeft(), binding_.SavedTop(), outer.right - outer.left,
                   outer.bottom - outer.top, -outer.top, areas.all, areas.primary);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  binding_.ShowValues();
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  binding_.ReadSelection();
  return true;
}

bool TForm1::RegisterClasses(HINSTANCE instance) {
  // The window's icons are its own, at its scale (LoadIcons).
  const auto add = [instance](const wchar_t* name, WNDPROC proc, HBRUSH background,
                              UINT style = 0) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = style;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = background;
    c.lpszClassName = name;
    return RegisterClassExW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  };
  return add(kFormClass, &TForm1::FormProc, BrushFor(kForm1.colour)) &&
         add(kPanelClass, &TForm1::ChildProc<&TForm1::ContainerMessage>, nullptr) &&
         add(kScrollBoxClass, &TForm1::ChildProc<&TForm1::ContainerMessage>, nullptr) &&
         add(kPreviewClass, &TForm1::ChildProc<&TForm1::PreviewMessage>, nullptr, CS_DBLCLKS);
}

bool TForm1::MakeControls(HINSTANCE instance) {
  const std::span<const TControlSpec> entries = Form1Controls();
  controls_.assign(entries.size(), nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TControlSpec& entry = entries[i];
    const TControlSpec* parentEntry = FindControl(entry.parent);
    const HWND parent = parentEntry == nullptr ? hwnd_ : controls_[LayoutIndex(*parentEntry)];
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
    case TControlKind::Preview:
      windowClass = kPreviewClass;
      break;
  }
  // Each control is a group of its own for the system's dialog navigation, so its arrow keys
  // never move the focus; the window moves it between option buttons itself.
  if (TakesFocus(entry.kind)) style |= WS_GROUP;

  const TPixelRect place = ScaledRect(entry);
  const HWND control = CreateWindowExW(
      exStyle, windowClass, Wide(entry.caption).c_str(), style, place.x, place.y, place.w, place.h,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
  if (control == nullptr) return nullptr;
  if (entry.maxLength > 0) SendMessageW(control, EM_SETLIMITTEXT, entry.maxLength, 0);
  if (!entry.inputMethod) ImmAssociateContextEx(control, nullptr, 0);
  if (entry.kind == TControlKind::ComboBox) {
    for (const std::u16string& item : entry.items) {
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
    SendMessageW(control, CB_SETCURSEL, 0, 0);
  }
  FitToScale(entry, control);
  return control;
}

void TForm1::SetUpScrolling() {
  const TControlSpec& area = Form1Controls()[DialogIndices().ScrollBox2];
  const TControlSpec& content = Form1Controls()[DialogIndices().Panel4];
  stepX_ = Scaled(area.stepX);
  stepY_ = Scaled(area.stepY);
  // The ranges first, from the top left: they bring in both bars, and only then is the view's
  // size known.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMax = Scaled(content.w) - 1;
  SetScrollInfo(ScrollBox2(), SB_HORZ, &info, FALSE);
  info.nMax = Scaled(content.h) - 1;
  SetScrollInfo(ScrollBox2(), SB_VERT, &info, FALSE);
  RECT view{};
  GetClientRect(ScrollBox2(), &view);
  info.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  info.nPage = static_cast<UINT>(view.right);
  SetScrollInfo(ScrollBox2(), SB_HORZ, &info, TRUE);
  info.nPage = static_cast<UINT>(view.bottom);
  SetScrollInfo(ScrollBox2(), SB_VERT, &info, TRUE);
}

void TForm1::FitToScale(const TControlSpec& entry, HWND control) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (entry.kind == TControlKind::ComboBox) {
    const int box = Scaled(entry.y + entry.h) - Scaled(entry.y);
    SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), box - Scaled(kListBoxFrame));
  }
  if (entry.kind == TControlKind::Label) {
    FitLabel(control, ScaledRect(entry).w);
  }
}

void TForm1::Rescale(const RECT& suggested) {
  const HFONT old = font_;
  MakeFont();
  LoadIcons();
  // The table goes back to its top left, where the new ranges start.
  scrollX_ = scrollY_ = 0;
  const std::span<const TControlSpec> entries = Form1Controls();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TPixelRect place = ScaledRect(entries[i]);
    SetWindowPos(controls_[i], nullptr, place.x, place.y, place.w, place.h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    FitToScale(entries[i], controls_[i]);
  }
  SetUpScrolling();
  SizePreview();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (old != nullptr) DeleteObject(old);
}
