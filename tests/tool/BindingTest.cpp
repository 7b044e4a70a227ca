// The binding as a window drives it, with controls that are plain values: however many pictures
// the preview pane makes while the user edits, zooms and pans, OK then writes the same answer and
// the same settings as OK alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Snippet.h"
#include "tests/tool/RunSnippet.h"
#include "tool/Form1Bind.h"

namespace {

// The dialog's controls as values, one per entry of the layout; an option button chosen clears
// the rest of its group, as a window's does.
struct FakeControls {
  struct Control {
    std::u16string text;
    bool checked = false;
    int index = 0;
  };
  std::vector<Control> controls = std::vector<Control>(Form1Controls().size());

  TControlAccess Access() {
    TControlAccess a;
    a.Text = [this](std::size_t i) { return controls[i].text; };
    a.SetText = [this](std::size_t i, const std::u16string& t) { controls[i].text = t; };
    a.Checked = [this](std::size_t i) { return controls[i].checked; };
    a.SetChecked = [this](std::size_t i, bool on) {
      const TControlSpec& entry = Form1Controls()[i];
      if (on && entry.kind == TControlKind::OptionButton) {
        for (const TControlSpec& other : Form1Controls()) {
          if (other.kind == TControlKind::OptionButton && other.group == entry.group) {
            controls[LayoutIndex(other)].checked = false;
          }
        }
      }
      controls[i].checked = on;
    };
    a.ListIndex = [this](std::size_t i) { return controls[i].index; };
    a.SetListIndex = [this](std::size_t i, int index) { controls[i].index = index; };
    return a;
  }
};

// One run from start to close in a folder that holds `drawing`; `edit` plays the user between
// the reading and OK. The answer and the settings it left.
struct Left {
  std::string answer, settings;
  bool accepted = false;
};

template <class Edit>
Left RunWith(const std::u16string& drawing, Edit&& edit) {
  TempFolder folder;
  WriteTextAs(folder.File(u"JWC_TEMP.TXT"), drawing);
  FakeControls fake;
  Left left;
  {
    TDialogBinding binding(folder.File(u"q208"), fake.Access(), TRunSinks{});
    binding.StartUp();
    binding.ShowValues();
    binding.ReadSelection();
    binding.SetPreviewSize(300, 363, 1);
    const TDialogIndices& at = DialogIndices();
    const auto type = [&](std::size_t control, std::u16string_view text) {
      fake.controls[control].text = text;
      binding.DialogChanged();
    };
    edit(binding, fake, type);
    // What OK then takes, whatever came before: row 1 as 0.3, 0.2 with both ends.
    fake.Access().SetChecked(at.RB[1], true);
    type(at.Edit[1][1], u"0.3");
    type(at.Edit[1][2], u"0.2");
    fake.controls[at.CB[1]].index = 0;
    fake.controls[at.CheckBox1].checked = true;
    binding.DialogChanged();
    left.accepted = binding.Accept();
    binding.Close(10, 20);
  }
  left.answer = ReadBytes(folder.File(u"JWC_TEMP.TXT"));
  left.settings = ReadBytes(folder.File(u"q208.dat"));
  return left;
}

TEST(Binding, PreviewUpdatesLeaveTheAnswerAndTheSettingsAsOkAlone) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const std::u16string drawing = Tangle(seed, 200, 2);
    const Left alone = RunWith(drawing, [](TDialogBinding&, FakeControls&, const auto&) {});
    int pictures = 0;
    const Left previewed =
        RunWith(drawing, [&](TDialogBinding& binding, FakeControls& fake, const auto& type) {
          const TDialogIndices& at = DialogIndices();
          TPaneImage image;
          const auto look = [&] {
            binding.WaitForPreview();
            pictures += binding.TakePreview(image) ? 1 : 0;
          };
          for (const std::u16string_view pitch : {u"1", u"0.5", u"", u"0", u"0.25"}) {
            type(at.Edit[1][1], pitch);
            type(at.Edit[1][2], u"0.5");
            look();
            binding.PreviewWheel(2, 40, 60);
            binding.PreviewDrag(15, -7);
            look();
          }
          fake.Access().SetChecked(at.RB[2], true);
          fake.controls[at.CB[2]].index = 1;
          type(at.Edit[2][2], u"1");
          fake.controls[at.CheckBox1].checked = true;
          binding.DialogChanged();
          binding.PreviewFit();
          look();
          // Row 2 back as it was, so that OK reads the dialog of the run alone.
          fake.controls[at.CB[2]].index = 0;
          type(at.Edit[2][2], u"");
        });
    ASSERT_TRUE(alone.accepted);
    EXPECT_TRUE(previewed.accepted);
    EXPECT_EQ(previewed.answer, alone.answer);
    EXPECT_EQ(previewed.settings, alone.settings);
    EXPECT_GT(pictures, 5);
  }
}

}  // namespace
