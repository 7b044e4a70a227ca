// The preview pane's picture of the 100,000-element chain painted as q208.exe paints it, into a
// bitmap of the pane's size at 96 and at 144 dpi. Windows builds have no benchmark library, so
// this times its rounds itself with the performance counter and prints the median:
//   pane_paint_win32.exe [ROUNDS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Chain.h"
#include "tool/Form1Layout.h"
#include "tool/PreviewPane.h"
#include "tool/win32/PanePaint.h"

namespace {

constexpr int kElements = 100'000;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  TDashRun run;
  MeasureChain(run, kElements);
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  for (const int dpi : {96, 144}) {
    // As the window scales its client area and the dialog's part of it.
    const int width = MulDiv(kForm1.clientWidth, dpi, 96) - MulDiv(kDialogAreaWidth, dpi, 96);
    const int height = MulDiv(kForm1.clientHeight, dpi, 96);
    const TPaneImage image = ChainPaneImage(run, width, height, dpi / 96.0);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
      LARGE_INTEGER start{}, end{};
      QueryPerformanceCounter(&start);
      PaintPane(dc, image, width, height, nullptr);
      GdiFlush();
      QueryPerformanceCounter(&end);
      ms.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                   static_cast<double>(frequency.QuadPart));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    std::sort(ms.begin(), ms.end());
    std::printf("%d dpi: %dx%d pixels, %zu strokes, paint median %.2f ms (min %.2f, max %.2f)\n",
                dpi, width, height, image.strokes.size(), ms[ms.size() / 2], ms.front(), ms.back());
  }
  return 0;
}
