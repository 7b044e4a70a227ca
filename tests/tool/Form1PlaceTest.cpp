// Where the dialog opens for a saved position: kept while the user can grab its title bar, else
// moved where it can be seen, whatever number the settings file holds.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tool/Form1Place.h"

namespace {

// The dialog's outer size and title bar, about as Windows gives them.
constexpr int kWidth = 487, kHeight = 400, kTitle = 30;

// One screen with a taskbar 40 pixels high along its bottom.
const TScreenRect kPrimary{0, 0, 1920, 1040};
// A second screen standing to the left of the primary one, a little higher.
const TScreenRect kLeftScreen{-1280, -200, 0, 824};
// The primary screen's centre for the dialog.
constexpr TScreenPoint kCentred{(1920 - kWidth) / 2, (1040 - kHeight) / 2};

struct PlaceCase {
  const char* name;
  std::vector<TScreenRect> areas;
  int left, top;
  TScreenPoint want;
};

const PlaceCase kPlaceCases[] = {
    {"OnScreenKeptExactly", {kPrimary}, 50, 50, {50, 50}},
    {"TopLeftCornerKept", {kPrimary}, 0, 0, {0, 0}},
    {"GrabWidthLeftAtTheRightKept", {kPrimary}, 1920 - kGrabWidth, 300, {1920 - kGrabWidth, 300}},
    {"LessThanGrabWidthAtTheRightMovedIn",
     {kPrimary},
     1921 - kGrabWidth,
     300,
     {1920 - kWidth, 300}},
    {"GrabWidthLeftAtTheLeftKept",
     {kPrimary},
     kGrabWidth - kWidth,
     300,
     {kGrabWidth - kWidth, 300}},
    {"PartlyOffToTheLeftMovedIn", {kPrimary}, kGrabWidth - kWidth - 1, 300, {0, 300}},
    {"TitleBarAboveTheTopMovedDown", {kPrimary}, 100, -1, {100, 0}},
    {"PartlyOffLeftAndTopMovedToTheCorner", {kPrimary}, -400, -10, {0, 0}},
    {"TitleBarJustAboveTheTaskbarKept", {kPrimary}, 100, 1040 - kTitle, {100, 1040 - kTitle}},
    {"TitleBarOverTheTaskbarMovedUp", {kPrimary}, 100, 1041 - kTitle, {100, 1040 - kHeight}},
    {"FarUpAndLeftCentred", {kPrimary}, -5000, -5000, kCentred},
    {"FarRightCentred", {kPrimary}, 40000, 50, kCentred},
    {"FarDownRightCentred", {kPrimary}, 40000, 40000, kCentred},
    {"LargestIntCentred", {kPrimary}, INT_MAX, INT_MAX, kCentred},
    {"LargestIntAcrossOnlyCentred", {kPrimary}, INT_MAX, 50, kCentred},
    {"SmallestIntCentred", {kPrimary}, INT_MIN, INT_MIN, kCentred},
    {"OnTheLeftScreenKept", {kPrimary, kLeftScreen}, -1000, -150, {-1000, -150}},
    {"AcrossBothScreensKept", {kPrimary, kLeftScreen}, -200, 100, {-200, 100}},
    {"AboveTheLeftScreenMovedDownOnIt", {kPrimary, kLeftScreen}, -1000, -210, {-1000, -200}},
    {"LeftScreenUnpluggedCentredOnPrimary", {kPrimary}, -1000, -150, kCentred},
    {"NoWorkAreaKept", {}, -5000, -5000, {-5000, -5000}},
    {"OnlyEmptyWorkAreasKept", {{0, 0, 0, 0}, {10, 10, 10, 900}}, -5000, -5000, {-5000, -5000}},
    {"EmptyAreaSkippedBeforeARealOne", {{0, 0, 0, 0}, kPrimary}, 50, 50, {50, 50}},
};

TEST(VisiblePlace, KeepsAGrabbableTitleBarAndMovesAnyOtherIntoView) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    const TScreenPoint got =
        VisiblePlace(c.left, c.top, kWidth, kHeight, kTitle, c.areas, kPrimary);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
  }
}

TEST(VisiblePlace, CentresOnThePrimaryScreenNotTheFirstListed) {
  const std::vector<TScreenRect> areas{kLeftScreen, kPrimary};
  EXPECT_EQ(VisiblePlace(-5000, -5000, kWidth, kHeight, kTitle, areas, kPrimary), kCentred);
  // Without a primary screen the first one listed is home.
  EXPECT_EQ(VisiblePlace(-5000, -5000, kWidth, kHeight, kTitle, areas, TScreenRect{}),
            (TScreenPoint{-1280 + (1280 - kWidth) / 2, -200 + (1024 - kHeight) / 2}));
}

TEST(VisiblePlace, AWindowLargerThanTheScreenShowsItsTopLeftCorner) {
  const TScreenRect small{100, 50, 500, 350};
  const std::vector<TScreenRect> areas{small};
  EXPECT_EQ(VisiblePlace(-5000, -5000, kWidth, kHeight, kTitle, areas, small),
            (TScreenPoint{100, 50}));
  EXPECT_EQ(VisiblePlace(0, 40, kWidth, kHeight, kTitle, areas, small), (TScreenPoint{100, 50}));
}

// A window narrower than the grab width needs all of its title bar on the screen.
TEST(VisiblePlace, NarrowWindowNeedsItsWholeTitleBar) {
  const std::vector<TScreenRect> areas{kPrimary};
  EXPECT_EQ(VisiblePlace(1820, 100, 100, 80, 20, areas, kPrimary), (TScreenPoint{1820, 100}));
  EXPECT_EQ(VisiblePlace(1821, 100, 100, 80, 20, areas, kPrimary), (TScreenPoint{1820, 100}));
}

}  // namespace
