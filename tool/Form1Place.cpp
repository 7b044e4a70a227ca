// The placement rule of the dialog. Positions come from a text file and may be anything an int
// holds, so every sum is taken in 64 bits before it is compared or clamped.
#include "tool/Form1Place.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

using TWide = std::int64_t;

bool Usable(const TScreenRect& r) { return r.right > r.left && r.bottom > r.top; }

// The start of a span of `size` inside [low, high) nearest to `start`; `low` when it is too long.
TWide NearestInside(TWide start, TWide size, TWide low, TWide high) {
  if (size >= high - low) return low;
  return std::clamp(start, low, high - size);
}

// Both results lie inside an int's range: each is a clamp into, or an offset within, an area
// whose edges are ints.
TScreenPoint Point(TWide x, TWide y) { return {static_cast<int>(x), static_cast<int>(y)}; }

}  // namespace

bool TitleBarVisible(int left, int top, int width, int titleHeight, const TScreenRect& area) {
  if (!Usable(area)) return false;
  const TWide l = left, t = top;
  const TWide w = std::max(width, 1), h = std::max(titleHeight, 1);
  if (t < area.top || t + h > area.bottom) return false;
  const TWide shown = std::min<TWide>(l + w, area.right) - std::max<TWide>(l, area.left);
  return shown >= std::min<TWide>(w, kGrabWidth);
}

TScreenPoint VisiblePlace(int left, int top, int width, int height, int titleHeight,
                          std::span<const TScreenRect> workAreas, const TScreenRect& primary) {
  const TScreenRect* first = nullptr;
  for (const TScreenRect& area : workAreas) {
    if (!Usable(area)) continue;
    if (first == nullptr) first = &area;
    if (TitleBarVisible(left, top, width, titleHeight, area)) return {left, top};
  }
  if (first == nullptr) return {left, top};

  const TWide l = left, t = top;
  const TWide w = std::max(width, 1), h = std::max(height, 1), th = std::max(titleHeight, 1);

  // A title bar partly on a screen was put there, or left there, by the user: move it as
  // little as will show the whole window.
  std::optional<TScreenPoint> nearest;
  double nearestMove = 0;
  for (const TScreenRect& area : workAreas) {
    if (!Usable(area)) continue;
    const bool touches =
        l < area.right && l + w > area.left && t < area.bottom && t + th > area.top;
    if (!touches) continue;
    const TWide x = NearestInside(l, w, area.left, area.right);
    const TWide y = NearestInside(t, h, area.top, area.bottom);
    const double dx = static_cast<double>(x - l), dy = static_cast<double>(y - t);
    const double move = dx * dx + dy * dy;
    if (!nearest || move < nearestMove) {
      nearest = Point(x, y);
      nearestMove = move;
    }
  }
  if (nearest) return *nearest;

  // Nowhere near a screen: a place the nearest edge would give means nothing to the user.
  const TScreenRect& home = Usable(primary) ? primary : *first;
  const TWide x = home.left + std::max<TWide>(0, (TWide{home.right} - home.left - w) / 2);
  const TWide y = home.top + std::max<TWide>(0, (TWide{home.bottom} - home.top - h) / 2);
  return Point(x, y);
}
