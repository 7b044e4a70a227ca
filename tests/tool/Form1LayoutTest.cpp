// The dialog's layout as both windows read it: the order they create and tab through the
// controls, the pattern rows' rule, the colours behind captions, and what the dialog's keys press.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tool/Form1Layout.h"

namespace {

// Control names are ASCII; enough to name a failing row.
std::string Ascii(std::u16string_view s) { return std::string(s.begin(), s.end()); }

std::u16string Number(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A missing name fails the test but still returns a usable empty entry, so the caller can go on
// comparing fields without a null check.
const TControlSpec& Control(std::u16string_view name) {
  const TControlSpec* c = FindControl(name);
  if (c == nullptr) {
    ADD_FAILURE() << "no control " << Ascii(name);
    static const TControlSpec none;
    return none;
  }
  return *c;
}

// Walks the table in order and remembers the names passed so far, because a window that creates
// controls in this order needs the parent to exist already. A control's own name goes in after the
// parent check, so one that names itself as parent fails. A duplicate name makes insert return
// false.
TEST(Form1Layout, NamesAreUniqueAndEveryParentComesFirst) {
  std::set<std::u16string> made;
  for (const TControlSpec& c : Form1Controls()) {
    SCOPED_TRACE(Ascii(c.name));
    if (!c.parent.empty()) {
      EXPECT_TRUE(made.contains(c.parent));
    }
    EXPECT_TRUE(made.insert(c.name).second);
  }
}

// Tab order is the table order with the controls that take no focus left out. The comment boxes
// stand beside their rows but are visited after all rows, hence the second loop. With 20 rows of 8
// pitches that makes 2 + 20 × 10 + 20 + 3 = 225 names.
TEST(Form1Layout, TabVisitsOptionsThenRowsThenCommentsThenCheckBoxAndButtons) {
  std::vector<std::u16string> want = {u"RadioButton1", u"RadioButton2"};
  for (int r = 1; r <= kPatternRows; ++r) {
    want.push_back(u"RB" + Number(r));
    want.push_back(u"CB" + Number(r));
    for (int k = 1; k <= kPitchesPerRow; ++k)
      want.push_back(u"Edit" + Number(r) + u"_" + Number(k));
  }
  for (int r = 1; r <= kPatternRows; ++r) want.push_back(u"Edit" + Number(r) + u"c");
  want.insert(want.end(), {u"CheckBox1", u"Button1", u"Button2"});

  std::vector<std::u16string> got;
  for (const TControlSpec& c : Form1Controls()) {
    if (TakesFocus(c.kind)) got.push_back(c.name);
  }
  EXPECT_EQ(got, want);
}

// Samples of the row grid, where rows are 24 apart and pitch boxes 40 apart. Edit7_4 is at x = 80
// + 3 × 40 = 200 and y = 4 + 6 × 24 = 148, and RB20 is at y = 6 + 19 × 24 = 462. A colour of
// nullopt means that the entry must set none.
struct RowCase {
  const char16_t* name;
  int x, y, w, h;
  const char16_t* caption;
  int maxLength;
  std::optional<TColour> colour;
  bool inputMethod;
};
// Access keys run 1 to 9 and go on with letters from row 10, so A is row 10 and K is row 20.
const RowCase kRowCases[] = {
    {u"RB9", 3, 198, 33, 17, u"9 (&9)", 0, std::nullopt, true},
    {u"RB10", 3, 222, 33, 17, u"10 (&A)", 0, std::nullopt, true},
    {u"RB20", 3, 462, 33, 17, u"20 (&K)", 0, std::nullopt, true},
    {u"CB20", 40, 460, 40, 24, u"", 0, std::nullopt, false},
    {u"Edit1_1", 80, 4, 41, 24, u"", 8, TColour{255, 255, 255}, false},
    {u"Edit7_4", 200, 148, 41, 24, u"", 8, TColour{221, 221, 221}, false},
    {u"Edit20_8", 360, 460, 41, 24, u"", 8, TColour{221, 221, 221}, false},
    {u"Edit13c", 404, 292, 194, 24, u"", 80, std::nullopt, true},
};

TEST(Form1Layout, PatternRowsFollowTheirRule) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(Ascii(c.name));
    const TControlSpec& entry = Control(c.name);
    EXPECT_EQ(entry.parent, u"Panel4");
    EXPECT_EQ(entry.x, c.x);
    EXPECT_EQ(entry.y, c.y);
    EXPECT_EQ(entry.w, c.w);
    EXPECT_EQ(entry.h, c.h);
    EXPECT_EQ(entry.caption, c.caption);
    EXPECT_EQ(entry.maxLength, c.maxLength);
    EXPECT_EQ(entry.colour, c.colour);
    EXPECT_EQ(entry.inputMethod, c.inputMethod);
  }
  EXPECT_EQ(Control(u"CB4").items, (std::vector<std::u16string>{u"2", u"4", u"6", u"8"}));
}

// An edit box with a colour of its own reports that colour, as Edit4_2 does, while the labels,
// options and buttons here report the panel colour.
TEST(Form1Layout, CaptionsStandOnThePanelBehindThem) {
  const TColour green{192, 220, 192};
  const TColour strip{232, 232, 232};
  struct Case {
    const char16_t* name;
    TColour want;
  };
  const Case cases[] = {
      {u"Label1", green},    {u"Label3", strip},  {u"RB7", strip},
      {u"CheckBox1", green}, {u"Button2", green}, {u"Edit4_2", {221, 221, 221}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.name));
    EXPECT_EQ(BackgroundOf(Control(c.name)), c.want);
  }
}

// The key is the character after a single ampersand, in upper case. A doubled ampersand is skipped
// as a pair, so "A && B (&C)" gives C and "A && B" gives 0. An ampersand at the end has nothing
// after it and also gives 0.
TEST(Form1Layout, AccessKeyOfACaption) {
  struct Case {
    std::u16string_view caption;
    char16_t want;
  };
  const Case cases[] = {
      {u"ＯＫ (&Y)", u'Y'}, {u"20 (&k)", u'K'},  {u"A && B (&C)", u'C'},
      {u"A && B", 0},       {u"ends with &", 0}, {u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.caption));
    EXPECT_EQ(AccessKeyOf(c.caption), c.want);
  }
}

// Letters match in either case. Since 0 is also what a caption without an access key yields, key 0
// must find nothing rather than the first such control.
TEST(Form1Layout, AltKeysPressButtonsAndChooseRows) {
  struct Case {
    char16_t key;
    const char16_t* want;  // null: the key presses nothing
  };
  const Case cases[] = {
      {u'Y', u"Button1"}, {u'y', u"Button1"}, {u'N', u"Button2"}, {u'1', u"RB1"},  {u'9', u"RB9"},
      {u'A', u"RB10"},    {u'k', u"RB20"},    {u'L', nullptr},    {u'0', nullptr}, {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(std::u16string(1, c.key)));
    const TControlSpec* target = AccessKeyTarget(c.key);
    if (c.want == nullptr) {
      EXPECT_EQ(target, nullptr);
    } else {
      ASSERT_NE(target, nullptr);
      EXPECT_EQ(target->name, c.want);
    }
  }
}

// A focused control that uses the key itself, such as an open list, comes first and no button is
// pressed. Otherwise Enter presses the focused button, or Button1 when the focus is elsewhere or
// nowhere, and Escape presses Button2 even while Button1 has the focus.
TEST(Form1Layout, EnterPressesOkOrTheFocusedButtonAndEscapeCancels) {
  struct Case {
    const char* name;
    TDialogKey key;
    const char16_t* focused;  // null: no control has the focus
    bool focusUsesKey;
    const char16_t* want;  // null: no button is pressed
  };
  const Case cases[] = {
      {"EnterInPitchBox", TDialogKey::Enter, u"Edit3_4", false, u"Button1"},
      {"EnterOnCheckBox", TDialogKey::Enter, u"CheckBox1", false, u"Button1"},
      {"EnterOnFocusedCancel", TDialogKey::Enter, u"Button2", false, u"Button2"},
      {"EnterWithoutFocus", TDialogKey::Enter, nullptr, false, u"Button1"},
      {"EscapeOnOk", TDialogKey::Escape, u"Button1", false, u"Button2"},
      {"EnterClosesAnOpenList", TDialogKey::Enter, u"CB3", true, nullptr},
      {"EscapeClosesAnOpenList", TDialogKey::Escape, u"CB3", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TControlSpec* focused = c.focused == nullptr ? nullptr : &Control(c.focused);
    const TControlSpec* pressed = ButtonForKey(c.key, focused, c.focusUsesKey);
    if (c.want == nullptr) {
      EXPECT_EQ(pressed, nullptr);
    } else {
      // Must be an ASSERT, because the next line reads through the pointer.
      ASSERT_NE(pressed, nullptr);
      EXPECT_EQ(pressed->name, c.want);
    }
  }
}

// The two options at the top and the twenty row buttons are separate rings: going on from RB20
// leads to RB1 and never to RadioButton1, and going back from RB1 leads to RB20.
TEST(Form1Layout, ArrowsStayInTheirOptionGroupAndGoRound) {
  struct Case {
    const char16_t* from;
    bool backwards;
    const char16_t* want;
  };
  const Case cases[] = {
      {u"RB5", false, u"RB6"},
      {u"RB5", true, u"RB4"},
      {u"RB20", false, u"RB1"},
      {u"RB1", true, u"RB20"},
      {u"RadioButton1", false, u"RadioButton2"},
      {u"RadioButton2", false, u"RadioButton1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Ascii(c.from));
    EXPECT_EQ(NextInGroup(Control(c.from), c.backwards)->name, c.want);
  }
}

}  // namespace
