// The dialog as the user sees it, written once for both windows: every control with its name,
// kind, parent, pixel place, caption, colour and typing limit, listed in keyboard order, and what
// the dialog's own keys do. Plain data without a toolkit; the Qt and the Win32 window build from
// it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/Dashes.h"

// The application title, which is also the window caption and the message boxes' caption.
inline constexpr char16_t kAppTitle[] = u"q208－破線な曲線";

struct TColour {
  int r = 0, g = 0, b = 0;
  friend constexpr bool operator==(const TColour&, const TColour&) = default;
};
// The preview pane's paper, under the curve and its dashes.
inline constexpr TColour kPreviewBackground{255, 255, 255};

// The window itself; its controls are Form1Controls().
struct TFormSpec {
  std::u16string_view name;
  std::u16string_view caption;
  int clientWidth = 0, clientHeight = 0;  // fixed: the window cannot be resized
  TColour colour;
  std::u16string_view fontName;  // used by every control
  int fontPixelHeight = 0;       // the character height; the layout does not follow the DPI
};
// The dialog's own controls take the left of the window; the preview pane stands to their right,
// as high as the window.
inline constexpr int kDialogAreaWidth = 471;
inline constexpr int kPreviewPaneWidth = 300;
// Under the pane's picture, a band across its width of two lines: what OK would write, and why
// the curve ends where it ends. A line's height and the paper it leaves at either side, in
// layout pixels; a text wider than the rest is drawn smaller.
inline constexpr int kPaneBandLine = 20;
inline constexpr int kPaneBandLines = 2;
inline constexpr int kPaneBandMargin = 4;
inline constexpr TFormSpec kForm1{
    u"Form1", kAppTitle, kDialogAreaWidth + kPreviewPaneWidth, 363, {192, 220, 192}, u"Tahoma", 13,
};
// The pane's picture at the layout's own size, above the band.
inline constexpr int kPreviewPictureHeight = kForm1.clientHeight - kPaneBandLine * kPaneBandLines;

// Preview: the pane that shows the curve with its dashes; it never takes the focus.
enum class TControlKind {
  Panel,
  ScrollBox,
  Label,
  Edit,
  ComboBox,
  OptionButton,
  CheckBox,
  Button,
  Preview
};

// Which key presses a button besides a click and its access key.
enum class TButtonRole {
  None,
  Default,  // Enter, from every control but another push button
  Cancel,   // Escape
};

struct TControlSpec {
  std::u16string name{};  // "RB7", "Edit7_3": the run and the settings file use these
  TControlKind kind = TControlKind::Label;
  std::u16string parent{};          // the panel it sits on; empty for the window's client area
  int x = 0, y = 0, w = 0, h = 0;   // pixels, relative to the parent
  std::u16string caption{};         // "&" marks the access key, as in "ＯＫ (&Y)"
  int maxLength = 0;                // typing limit; 0 none. A longer text put in whole stays whole
  std::optional<TColour> colour{};  // background; none: the parent's, or the system's for boxes
  int group = 0;                    // option buttons of one group: choosing one clears the others
  bool chosen = false;              // an option button chosen at first
  bool inputMethod = true;          // false: no input method while it has the focus
  bool centred = false;             // a label's text centred in its width
  TButtonRole role = TButtonRole::None;
  std::vector<std::u16string> items{};  // a drop-down list's choices; the first is chosen at first
  int stepX = 0, stepY = 0;             // a scrolling area's scroll steps in pixels
  // Row and pitch position of the pattern-table controls: RB, CB and the comment box carry
  // their row, a pitch box also its position 1..8; 0 for every other control.
  int row = 0, pitch = 0;
};

// Every control of the dialog in keyboard (Tab) order. A parent comes before its children, so
// a window can create them in this order.
std::span<const TControlSpec> Form1Controls();
const TControlSpec* FindControl(std::u16string_view name);
// Where an entry of Form1Controls() stands in it: the windows keep their controls in that order.
std::size_t LayoutIndex(const TControlSpec& entry);

// Whether Tab can stop on a control of this kind. Of an option-button group only the chosen
// button takes the focus by Tab.
bool TakesFocus(TControlKind kind);

// The background a control shows: its own colour, else that of the nearest panel under it.
TColour BackgroundOf(const TControlSpec& control);

// The access key of a caption, upper-cased: the character after a lone "&"; 0 when none.
char16_t AccessKeyOf(std::u16string_view caption);
// The control that Alt with `key` presses or chooses (either case); null when none.
const TControlSpec* AccessKeyTarget(char16_t key);

enum class TDialogKey { Enter, Escape };
// The push button that Enter or Escape presses while `focused` has the focus (null: no control
// has it). `focusUsesKey`: the focused control takes the key itself, as an open drop-down list
// does with both; then no button is pressed.
const TControlSpec* ButtonForKey(TDialogKey key, const TControlSpec* focused, bool focusUsesKey);

// The option button of the same group that an arrow key moves to: the next in keyboard order,
// or the previous when `backwards`, round the group's end.
const TControlSpec* NextInGroup(const TControlSpec& option, bool backwards);
