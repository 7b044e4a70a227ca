#include "tool/win32/PanePaint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tool/win32/Win32Values.h"

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

bool Fits(HDC dc, const std::wstring& text, int room, LONG& wide) {
  SIZE size{};
  if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) == 0) {
    return true;  // nothing better can be known; the line is drawn as it is
  }
  wide = size.cx;
  return wide <= room;
}

// A smaller font than the one in `dc` for a line wider than `room`, else none. Hinted glyphs do
// not narrow in step with the font's height, the less so the smaller they are: the height the
// proportion gives is measured again, and lowered until the line fits.
HFONT FittingFont(HDC dc, const std::wstring& text, int room, double scale) {
  LONG wide = 0;
  if (room <= 0 || Fits(dc, text, room, wide)) return nullptr;
  LOGFONTW shape{};
  if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof shape, &shape) == 0) return nullptr;
  const int height = shape.lfHeight != 0 ? shape.lfHeight : -Round(12 * scale);
  const int sign = height < 0 ? -1 : 1;
  int tall = std::max(1, MulDiv(std::abs(height), room, static_cast<int>(wide)));
  shape.lfWidth = 0;
  for (;;) {
    shape.lfHeight = sign * tall;
    const HFONT font = CreateFontIndirectW(&shape);
    if (font == nullptr || tall == 1) return font;
    const HGDIOBJ before = SelectObject(dc, font);
    const bool fits = Fits(dc, text, room, wide);
    SelectObject(dc, before);
    if (fits) return font;
    DeleteObject(font);
    tall = std::max(1, std::min(tall - 1, MulDiv(tall, room, static_cast<int>(wide))));
  }
}

}  // namespace

void PaintPane(HDC dc, const TPaneImage& image, int width, int height, HFONT font) {
  const double scale = image.picture.scale;
  const RECT all{0, 0, width, height};
  const HBRUSH paper = CreateSolidBrush(Rgb(kPreviewBackground));
  FillRect(dc, &all, paper);
  DeleteObject(paper);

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
    const int penWidth = std::max(1, Round(InkWidth(ink) * scale));
    LOGBRUSH brush{BS_SOLID, Rgb(InkColour(ink)), 0};
    tools.push_back({ink,
                     ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT,
                                  static_cast<DWORD>(penWidth), &brush, 0, nullptr),
                     CreateSolidBrush(Rgb(InkColour(ink)))});
    return tools.back();
  };
  for (const TStroke& s : image.strokes) {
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

  const HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // The band's lines, each in the pane's width: a long one in a smaller font, never cut off.
  const int room = width - 2 * Round(kPaneBandMargin * scale);
  const std::u16string* texts[kPaneBandLines] = {&image.summary, &image.finding};
  for (int i = 0; i < kPaneBandLines; ++i) {
    const std::wstring text = Wide(*texts[i]);
    const int length = static_cast<int>(text.size());
    const HFONT smaller = FittingFont(dc, text, room, scale);
    const HGDIOBJ beforeSmaller = smaller != nullptr ? SelectObject(dc, smaller) : nullptr;
    RECT band{0, image.picture.height + MulDiv(image.bandHeight, i, kPaneBandLines), width,
              image.picture.height + MulDiv(image.bandHeight, i + 1, kPaneBandLines)};
    DrawTextW(dc, text.c_str(), length, &band,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (beforeSmaller != nullptr) SelectObject(dc, beforeSmaller);
    if (smaller != nullptr) DeleteObject(smaller);
  }
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}
