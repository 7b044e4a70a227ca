// The Win32 preview pane: paints the strokes and the band the binding made at the window's
// scale, off-screen first, and hands the wheel, drags and double-clicks over it, and clicks on
// its band, to the binding.
#include "tool/win32/Form1Win32.h"
#include "tool/win32/PanePaint.h"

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
      if (InPreviewBand(at) && binding_.PreviewNextFinding(previewImage_)) {
        InvalidateRect(hwnd, nullptr, FALSE);
      }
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
      // On the band, the second click of a double-click goes on to the finding after.
      if (!InPreviewBand(at)) {
        binding_.PreviewFit();
      } else if (binding_.PreviewNextFinding(previewImage_)) {
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSEWHEEL: {
      // Sent here when the system gives the wheel to the window under the pointer; `at` is then
      // on the screen.
      PreviewWheel(wp, at);
      return 0;
    }
    default:
      break;
  }
  handled = false;
  return 0;
}

bool TForm1::InPreviewBand(POINT at) const {
  return previewImage_.bandHeight > 0 && at.y >= previewImage_.picture.height;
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
  PaintPane(dc, previewImage_, client.right, client.bottom, font_);
  BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EndPaint(pane, &ps);
}
