// The Win32 preview pane's picture painted into a device context: the paper, the strokes at the
// window's scale, and the band's lines. The pane's paint, and what its timing measures.
#pragma once

#include <windows.h>

#include "tool/PreviewPane.h"

// The strokes' ink widths at the scale they were made at.
void PaintPane(HDC dc, const TPaneImage& image, int width, int height, HFONT font);
