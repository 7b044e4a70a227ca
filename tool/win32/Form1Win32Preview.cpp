// The Win32 preview pane: paints the strokes and the summary the binding made at the window's
// scale, off-screen first, and hands the wheel, drags and double-clicks over it to the binding.
#include <algorithm>
#include <cmath>

#include "tool/win32/Form1Win32.h"

namespace {

COLORREF Rgb(const TColour& c) { return RGB(c.r, c.g, c.b); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

LRESULT CALLBACK TForm1::PreviewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  TForm1* form = FormOf(hwnd, msg, lp);
  if (form != nullptr) {
    bool handled = false;
    const LRESULT result = form->PreviewMessage(hwnd, msg, wp, lp, handled);
    if (handled) return result;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TForm1::PreviewMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  handled = true;
  const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  switch (msg) {
    case WM_PAINT:
      PaintPreview(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      dragFrom_ = at;
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        binding_.PreviewDrag(at.x - dragFrom_.x, at.y - dragFrom_.y);
        dragFrom_ = at;
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      binding_.PreviewFit();
      return 0;
    case WM_MOUSEWHEEL: {
      // Sent here when the system gives the wheel to the window under the pointer.
      const POINT pointer{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      PreviewWheel(wp, pointer);
      return 0;
    }
    default:
      break;
  }
  handled = false;
  return 0;
}

bool TForm1::PreviewWheel(WPARAM wp, POINT pointer) {
  const HWND pane = Preview();
  if (pane == nullptr) return false;
  RECT area{};
  GetWindowRect(pane, &area);
  if (!PtInRect(&area, pointer)) return false;
  ScreenToClient(pane, &pointer);
  binding_.PreviewWheel(static_cast<double>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA, pointer.x,
                        pointer.y);
  return true;
}

void TForm1::SizePreview() {
  const HWND pane = Preview();
  if (pane == nullptr) return;
  RECT client{};
  GetClientRect(pane, &client);
  binding_.SetPreviewSize(client.right, client.bottom, dpi_ / 96.0);
}

void TForm1::PaintPreview(HWND pane) {
  PAINTSTRUCT ps{};
  const HDC screen = BeginPaint(pane, &ps);
  RECT client{};
  GetClientRect(pane, &client);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  FillRect(dc, &client, BrushFor(kPreviewBackground));

  const double scale = dpi_ / 96.0;
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // One pen and one brush for each ink, made as it first comes.
  struct TInkTools {
    TInk ink;
    HPEN pen;
    HBRUSH brush;
  };
  std::vector<TInkTools> tools;
  const auto toolsFor = [&](TInk ink) -> const TInkTools& {
    for (const TInkTools& t : tools) {
      if (t.ink == ink) return t;
    }
    const int width = std::max(1, Round(InkWidth(ink) * scale));
    LOGBRUSH brush{BS_SOLID, Rgb(InkColour(ink)), 0};
    tools.push_back(
        {ink, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, width, &brush, 0, nullptr),
         CreateSolidBrush(Rgb(InkColour(ink)))});
    return tools.back();
  };
  for (const TStroke& s : previewImage_.strokes) {
    const TInkTools& t = toolsFor(s.ink);
    if (s.x1 == s.x2 && s.y1 == s.y2) {
      const double r = std::max(0.5, InkWidth(s.ink) * scale / 2);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, t.brush);
      Ellipse(dc, Round(s.x1 - r), Round(s.y1 - r), Round(s.x1 + r) + 1, Round(s.y1 + r) + 1);
      continue;
    }
    SelectObject(dc, t.pen);
    MoveToEx(dc, Round(s.x1), Round(s.y1), nullptr);
    LineTo(dc, Round(s.x2), Round(s.y2));
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (const TInkTools& t : tools) {
    DeleteObject(t.pen);
    DeleteObject(t.brush);
  }

  RECT band{0, previewImage_.picture.height, client.right, client.bottom};
  const HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const std::wstring summary = Wide(previewImage_.summary);
  DrawTextW(dc, summary.c_str(), static_cast<int>(summary.size()), &band,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);

  BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(pane, &ps);
}
