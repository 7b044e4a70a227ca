// Where the dialog opens: the saved position when the user can see and grab its title bar there,
// else a visible place. Plain arithmetic on screen rectangles, so both windows share one rule and
// it can be tested without a screen.
#pragma once

#include <span>

// A rectangle of the desktop in screen pixels; right and bottom lie just outside it.
struct TScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend constexpr bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

struct TScreenPoint {
  int x = 0, y = 0;
  friend constexpr bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

// How much of the title bar's width must lie on one screen for the user to grab it: more than
// the caption buttons at its right end or the icon at its left take.
inline constexpr int kGrabWidth = 160;

// The title bar is the strip of the window's full width and `titleHeight` at its top. It counts
// as visible when it lies in one work area at its full height and at least kGrabWidth of its
// width (all of it, for a narrower window).
bool TitleBarVisible(int left, int top, int width, int titleHeight, const TScreenRect& area);

// Where to open a window of `width` × `height` (outer size) saved at `left`, `top`.
// - Its title bar visible in some work area: the saved place, unchanged.
// - Its title bar partly on a work area: the nearest place that shows the whole window in that
//   area (or its top left corner, when the window is larger); of several such areas, the one
//   that needs the shortest move.
// - Its title bar on no work area at all: centred in `primary`, top left kept inside it.
// - No usable work area (none, or all empty): the saved place, as there is nothing to judge by.
// Work areas with no pixels are ignored; an empty `primary` falls back on the first usable area.
TScreenPoint VisiblePlace(int left, int top, int width, int height, int titleHeight,
                          std::span<const TScreenRect> workAreas, const TScreenRect& primary);
