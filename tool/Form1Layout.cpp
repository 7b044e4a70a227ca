// The dialog's controls as one table, built on first use: the fixed texts and panels, and the
// twenty pattern rows generated from their rule.
#include "tool/Form1Layout.h"

#include <algorithm>
#include <utility>

#include "common/MyFunc.h"

namespace {

constexpr TColour kStripGrey{232, 232, 232};
constexpr TColour kBlankPitchGrey{221, 221, 221};
constexpr TColour kSolidPitchWhite{255, 255, 255};

// Panel1 and the button strip share the client height between them: changing the strip's height
// moves the status line and Panel2 with it.
constexpr int kButtonStripHeight = 41;
constexpr int kMainAreaHeight = kForm1.clientHeight - kButtonStripHeight;
constexpr int kStatusHeight = 16;

// Equal to the height of the boxes, so the rows touch without a gap.
constexpr int kRowPitch = 24;
constexpr int kPitchTypingLimit = 8;
constexpr int kCommentTypingLimit = 80;

// Two separate groups, so that choosing a pattern row does not clear the choice of attributes, and
// NextInGroup stays within one of them.
constexpr int kRowGroup = 1;
constexpr int kAttributeGroup = 2;

// The row option buttons' access keys: digits for rows 1 to 9, then A to K for rows 10 to 20.
constexpr std::u16string_view kRowKeys = u"123456789ABCDEFGHIJK";

// Row 1 starts at 4 and row 20 at 4 + 24 * 19 = 460; its boxes end at 484, inside the 488 of
// Panel4. More rows or a larger pitch need a taller panel.
int RowTop(int row) { return 4 + kRowPitch * (row - 1); }

// Changes a to z alone; digits and all other characters pass through as they are.
char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

// Positions count from the parent's corner: Label3 gives no y and so sits at the top of Panel3,
// which itself lies at 96 in Panel1. The designated initialisers must keep the order in which
// TControlSpec declares its fields, or the code does not compile.
void AddFixedTexts(std::vector<TControlSpec>& c) {
  using enum TControlKind;
  c.push_back({.name = u"Panel1",
               .kind = Panel,
               .w = kDialogAreaWidth,
               .h = kMainAreaHeight,
               .colour = kForm1.colour});
  c.push_back({.name = u"Label1",
               .kind = Label,
               .parent = u"Panel1",
               .x = 8,
               .y = 8,
               .w = 246,
               .h = 16,
               .caption = u"◆選択した曲線を破線状態に変更します"});
  c.push_back({.name = u"Label2",
               .kind = Label,
               .parent = u"Panel1",
               .x = 32,
               .y = 30,
               .w = 201,
               .h = 16,
               .caption = u"短い実線の集まりとして表現します"});
  c.push_back({.name = u"Label4",
               .kind = Label,
               .parent = u"Panel1",
               .x = 32,
               .y = 56,
               .w = 402,
               .h = 16,
               .caption = u"曲線は同一のレイヤ・線色・線種での端点同士が同一で連続する線"});
  c.push_back({.name = u"Label6",
               .kind = Label,
               .parent = u"Panel1",
               .x = 32,
               .y = 74,
               .w = 346,
               .h = 16,
               .caption = u"であるとします　　指示した開始点からスタートする線とします"});

  c.push_back({.name = u"Panel3",
               .kind = Panel,
               .parent = u"Panel1",
               .y = 96,
               .w = 465,
               .h = 17,
               .colour = kStripGrey});
  c.push_back({.name = u"Label3",
               .kind = Label,
               .parent = u"Panel3",
               .x = 56,
               .w = 13,
               .h = 16,
               .caption = u"数"});
  c.push_back({.name = u"Label7",
               .kind = Label,
               .parent = u"Panel3",
               .x = 88,
               .w = 200,
               .h = 16,
               .caption = u"ピッチ（図寸mm） 実線部・空白部…～"});
  c.push_back({.name = u"Label8",
               .kind = Label,
               .parent = u"Panel3",
               .x = 409,
               .w = 52,
               .h = 16,
               .caption = u"コメント"});

  c.push_back({.name = u"RadioButton1",
               .kind = OptionButton,
               .parent = u"Panel1",
               .x = 10,
               .y = 244,
               .w = 273,
               .h = 17,
               .caption = u"現在のレイヤ・線色・線幅で作図",
               .group = kAttributeGroup,
               .chosen = true});
  c.push_back({.name = u"RadioButton2",
               .kind = OptionButton,
               .parent = u"Panel1",
               .x = 10,
               .y = 264,
               .w = 273,
               .h = 17,
               .caption = u"選択要素のレイヤ・線色・線幅で作図",
               .group = kAttributeGroup});
}

// The scrolling area with its twenty rows: per row the option button, the count box and the
// pitch boxes, then all the comment boxes, which is also the order Tab follows.
void AddPatternRows(std::vector<TControlSpec>& c) {
  using enum TControlKind;
  // The view is smaller than Panel4 both ways, 465 by 113 against 600 by 488, and shows between
  // four and five rows at a time.
  c.push_back({.name = u"ScrollBox2",
               .kind = ScrollBox,
               .parent = u"Panel1",
               .y = 112,
               .w = 465,
               .h = 113,
               .stepX = 40,
               .stepY = 9});
  c.push_back({.name = u"Panel4",
               .kind = Panel,
               .parent = u"ScrollBox2",
               .w = 600,
               .h = 488,
               .colour = kStripGrey});

  for (int r = 1; r <= kPatternRows; ++r) {
    const std::u16string number = IntToText(r);
    const int y = RowTop(r);
    // The caption carries the access key: row 1 reads "1 (&1)" and row 12 "12 (&C)". kRowKeys must
    // therefore hold at least kPatternRows characters.
    c.push_back({.name = u"RB" + number,
                 .kind = OptionButton,
                 .parent = u"Panel4",
                 .x = 3,
                 .y = y + 2,
                 .w = 33,
                 .h = 17,
                 .caption = number + u" (&" + kRowKeys[static_cast<std::size_t>(r - 1)] + u")",
                 .group = kRowGroup,
                 .chosen = r == 1,
                 .row = r});
    // List index i stands for the count 2 * (i + 1), so index 0 is 2 and index 3 is 8. The
    // dialog's values carry the index, so reordering the items would change what it means.
    c.push_back({.name = u"CB" + number,
                 .kind = ComboBox,
                 .parent = u"Panel4",
                 .x = 40,
                 .y = y,
                 .w = 40,
                 .h = 24,
                 .inputMethod = false,
                 .items = {u"2", u"4", u"6", u"8"},
                 .row = r});
    // Boxes are 41 wide at steps of 40, so neighbours share a border column: position 1 covers 80
    // to 120 and position 2 starts at 120.
    for (int k = 1; k <= kPitchesPerRow; ++k) {
      // Odd positions are solid pieces, even ones blanks.
      c.push_back({.name = u"Edit" + number + u"_" + IntToText(k),
                   .kind = Edit,
                   .parent = u"Panel4",
                   .x = 80 + 40 * (k - 1),
                   .y = y,
                   .w = 41,
                   .h = 24,
                   .maxLength = kPitchTypingLimit,
                   .colour = k % 2 == 1 ? kSolidPitchWhite : kBlankPitchGrey,
                   .inputMethod = false,
                   .row = r,
                   .pitch = k});
    }
  }
  for (int r = 1; r <= kPatternRows; ++r) {
    // The row without a pitch is what tells a comment box from a pitch box when the binding looks
    // up its places.
    c.push_back({.name = u"Edit" + IntToText(r) + u"c",
                 .kind = Edit,
                 .parent = u"Panel4",
                 .x = 404,
                 .y = RowTop(r),
                 .w = 194,
                 .h = 24,
                 .maxLength = kCommentTypingLimit,
                 .row = r});
  }
}

void AddLowerPart(std::vector<TControlSpec>& c) {
  using enum TControlKind;
  // Grows to the right with the length it shows.
  c.push_back(
      {.name = u"LabelB1", .kind = Label, .parent = u"Panel1", .x = 8, .y = 226, .w = 44, .h = 16});
  c.push_back({.name = u"CheckBox1",
               .kind = CheckBox,
               .parent = u"Panel1",
               .x = 10,
               .y = 287,
               .w = 289,
               .h = 17,
               .caption = u"両端補正を行う（始点・終点に必ず作図）"});
  // Fills the lowest 16 pixels of Panel1. It has no caption here, as the binding puts the run's
  // status line in.
  c.push_back({.name = u"LabelM",
               .kind = Label,
               .parent = u"Panel1",
               .y = kMainAreaHeight - kStatusHeight,
               .w = kDialogAreaWidth,
               .h = kStatusHeight,
               .centred = true});

  // Has no parent, so its y counts from the top of the window and it begins where Panel1 ends.
  c.push_back({.name = u"Panel2",
               .kind = Panel,
               .y = kMainAreaHeight,
               .w = kDialogAreaWidth,
               .h = kButtonStripHeight,
               .colour = kForm1.colour});
  // Y here and N on Button2 stay clear of the rows' keys, which end at K. Access keys must be
  // unique, since AccessKeyTarget gives the first match.
  c.push_back({.name = u"Button1",
               .kind = Button,
               .parent = u"Panel2",
               .x = 4,
               .y = 4,
               .w = 85,
               .h = 35,
               .caption = u"ＯＫ (&Y)",
               .role = TButtonRole::Default});
  c.push_back({.name = u"Button2",
               .kind = Button,
               .parent = u"Panel2",
               .x = 100,
               .y = 4,
               .w = 130,
               .h = 35,
               .caption = u"キャンセル (&N)",
               .role = TButtonRole::Cancel});
  c.push_back({.name = u"Preview",
               .kind = Preview,
               .x = kDialogAreaWidth,
               .w = kPreviewPaneWidth,
               .h = kForm1.clientHeight,
               .colour = kPreviewBackground});
}

// The order of these calls is the order of the table, and with it the Tab order and every index.
// Each parent comes before its children, so a window that makes the controls in this order finds
// the parent already there.
std::vector<TControlSpec> BuildControls() {
  std::vector<TControlSpec> c;
  AddFixedTexts(c);
  AddPatternRows(c);
  AddLowerPart(c);
  return c;
}

const TControlSpec* FindRole(TButtonRole role) {
  for (const TControlSpec& c : Form1Controls()) {
    if (c.role == role) return &c;
  }
  return nullptr;
}

}  // namespace

std::span<const TControlSpec> Form1Controls() {
  // Built once and not changed afterwards, so pointers into it stay valid; LayoutIndex and
  // NextInGroup rely on that by comparing addresses. BuildControls must not call this function, as
  // the table would still be under construction.
  static const std::vector<TControlSpec> controls = BuildControls();
  return controls;
}

// An empty name finds nothing, since every entry has a name; that is how the walk up the parents
// in BackgroundOf ends.
const TControlSpec* FindControl(std::u16string_view name) {
  for (const TControlSpec& c : Form1Controls()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// The entry must be a reference into the table itself; for a copy the subtraction has no meaning.
std::size_t LayoutIndex(const TControlSpec& entry) {
  return static_cast<std::size_t>(&entry - Form1Controls().data());
}

bool TakesFocus(TControlKind kind) {
  switch (kind) {
    case TControlKind::Edit:
    case TControlKind::ComboBox:
    case TControlKind::OptionButton:
    case TControlKind::CheckBox:
    case TControlKind::Button:
      return true;
    case TControlKind::Panel:
    case TControlKind::ScrollBox:
    case TControlKind::Label:
    case TControlKind::Preview:
      return false;
  }
  return false;
}

// Takes the nearest colour on the way up through the parents: Label3 has none and gets the grey of
// Panel3, while Label1 gets that of Panel1. The form's colour serves when no ancestor names one.
TColour BackgroundOf(const TControlSpec& control) {
  for (const TControlSpec* c = &control; c != nullptr; c = FindControl(c->parent)) {
    if (c->colour) return *c->colour;
  }
  return kForm1.colour;
}

char16_t AccessKeyOf(std::u16string_view caption) {
  // Written as i + 1 < size so that an empty caption does not wrap below zero; it also means that
  // a "&" at the very end marks nothing.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    // "&&" shows one "&" and marks nothing.
    if (caption[i + 1] == u'&') {
      // Together with the loop's own step this passes both characters, so "&&&A" still yields A.
      ++i;
      continue;
    }
    return UpperAscii(caption[i + 1]);
  }
  return 0;
}

const TControlSpec* AccessKeyTarget(char16_t key) {
  // Captions without a mark also give 0 in AccessKeyOf, so without this test a key of 0 would pick
  // RadioButton1, the first such control that takes the focus.
  if (key == 0) return nullptr;
  const char16_t wanted = UpperAscii(key);
  for (const TControlSpec& c : Form1Controls()) {
    if (TakesFocus(c.kind) && AccessKeyOf(c.caption) == wanted) return &c;
  }
  return nullptr;
}

const TControlSpec* ButtonForKey(TDialogKey key, const TControlSpec* focused, bool focusUsesKey) {
  // The focused control wants the key for itself, so no button may answer it.
  if (focusUsesKey) return nullptr;
  // Tested before the focused button, so Escape cancels even while Button1 has the focus. Any
  // other key is handled as Enter.
  if (key == TDialogKey::Escape) return FindRole(TButtonRole::Cancel);
  // A focused push button answers Enter itself.
  if (focused != nullptr && focused->kind == TControlKind::Button) return focused;
  return FindRole(TButtonRole::Default);
}

// Members are gathered in table order, and the step wraps at both ends: from RB20 forwards comes
// RB1.
const TControlSpec* NextInGroup(const TControlSpec& option, bool backwards) {
  std::vector<const TControlSpec*> members;
  for (const TControlSpec& c : Form1Controls()) {
    if (c.kind == TControlKind::OptionButton && c.group == option.group) members.push_back(&c);
  }
  // Found by address, so the option must come from the table; one that does not is returned
  // unchanged.
  const auto at = std::find(members.begin(), members.end(), &option);
  if (at == members.end()) return &option;
  const std::size_t n = members.size();
  const std::size_t i = static_cast<std::size_t>(at - members.begin());
  // Adding n before taking 1 away keeps the unsigned index from wrapping: backwards from 0 among
  // 20 gives (0 + 20 - 1) % 20 = 19.
  return members[backwards ? (i + n - 1) % n : (i + 1) % n];
}
