// The binding of the dialog's controls to the run, shared by both windows.
#include "tool/Form1Bind.h"

#include <utility>

#include "common/MyFunc.h"
#include "common/Platform.h"

namespace {

// One pass over the table fills every place: pattern controls by row and kind, the rest by name. A
// name that matches no entry keeps its place at 0, which is also the index of the table's first
// entry, so the spelling here has to follow the layout.
TDialogIndices FindPlaces() {
  TDialogIndices p;
  const std::pair<std::u16string_view, std::size_t*> named[] = {
      {u"RadioButton1", &p.RadioButton1},
      {u"RadioButton2", &p.RadioButton2},
      {u"CheckBox1", &p.CheckBox1},
      {u"LabelB1", &p.LabelB1},
      {u"LabelM", &p.LabelM},
      {u"Button1", &p.Button1},
      {u"Button2", &p.Button2},
      {u"ScrollBox2", &p.ScrollBox2},
      {u"Panel4", &p.Panel4},
      {u"Preview", &p.Preview},
  };
  for (const TControlSpec& entry : Form1Controls()) {
    // LayoutIndex works from the entry's address, so the loop must bind by reference; a copy would
    // not give a place in the table.
    const std::size_t at = LayoutIndex(entry);
    const auto r = static_cast<std::size_t>(entry.row);
    // Row 0 means outside the pattern table. Edit5_3 carries row 5 and pitch 3 and goes to
    // Edit[5][3]; Edit5c carries no pitch and goes to EditC[5].
    if (r == 0) {
      for (const auto& [name, place] : named) {
        if (entry.name == name) *place = at;
      }
    } else if (entry.kind == TControlKind::OptionButton) {
      p.RB[r] = at;
    } else if (entry.kind == TControlKind::ComboBox) {
      p.CB[r] = at;
    } else if (entry.kind == TControlKind::Edit) {
      (entry.pitch > 0 ? p.Edit[r][static_cast<std::size_t>(entry.pitch)] : p.EditC[r]) = at;
    }
  }
  return p;
}

}  // namespace

const TDialogIndices& DialogIndices() {
  static const TDialogIndices places = FindPlaces();
  return places;
}

void ShowDialog(const TControlAccess& controls, const TDialogValues& values) {
  const TDialogIndices& at = DialogIndices();
  for (std::size_t r = 1; r <= kPatternRows; ++r) {
    const TPitchRow& row = values.Rows[r];
    controls.SetListIndex(at.CB[r], row.CntIdx);
    for (std::size_t k = 1; k <= kPitchesPerRow; ++k) {
      controls.SetText(at.Edit[r][k], row.PitchText[k]);
    }
    controls.SetText(at.EditC[r], row.Comment);
  }
  // A chosen row outside 1 to kPatternRows, such as the 0 ReadDialog gives for no choice, leaves
  // the option buttons as they stand.
  if (values.ChosenRow >= 1 && values.ChosenRow <= kPatternRows) {
    controls.SetChecked(at.RB[static_cast<std::size_t>(values.ChosenRow)], true);
  }
  // Only the button to be chosen is set; SetChecked clears the other one of the group.
  controls.SetChecked(values.AttrOfFirstElement ? at.RadioButton2 : at.RadioButton1, true);
  controls.SetChecked(at.CheckBox1, values.BothEnds);
}

TDialogValues ReadDialog(const TControlAccess& controls) {
  const TDialogIndices& at = DialogIndices();
  TDialogValues values;
  values.ChosenRow = 0;
  for (std::size_t r = 1; r <= kPatternRows; ++r) {
    TPitchRow& row = values.Rows[r];
    row.CntIdx = controls.ListIndex(at.CB[r]);
    for (std::size_t k = 1; k <= kPitchesPerRow; ++k) {
      row.PitchText[k] = controls.Text(at.Edit[r][k]);
    }
    row.Comment = controls.Text(at.EditC[r]);
    if (controls.Checked(at.RB[r])) values.ChosenRow = static_cast<int>(r);
  }
  values.AttrOfFirstElement = controls.Checked(at.RadioButton2);
  values.BothEnds = controls.Checked(at.CheckBox1);
  return values;
}

void FollowUserNumberFormat() {
  char16_t decimal = u'.';
  char16_t thousands = u',';
  UserNumberSeparators(decimal, thousands);
  SetNumberSeparators(decimal, thousands);
}

TDialogBinding::TDialogBinding(std::u16string exePath, TControlAccess controls, TRunSinks sinks,
                               std::function<void()> previewReady)
    : exePath_(std::move(exePath)),
      controls_(std::move(controls)),
      preview_(std::move(previewReady)) {
  run_.SetSinks(std::move(sinks));
  SetEscapeProbe(&SystemEscapeKeyDown);
}

// The probe was installed through a free function and not on run_, so it does not go with the
// members and has to be cleared here.
TDialogBinding::~TDialogBinding() {
  previewLease_ = {};
  SetEscapeProbe({});
}

void TDialogBinding::StartUp() { run_.StartUp(exePath_); }

void TDialogBinding::ShowValues() {
  ShowDialog(controls_, run_.DialogValues());
  ShowLabels();
}

void TDialogBinding::ReadSelection() {
  if (!read_) ReadSelection(ReadDialog(controls_));
}

void TDialogBinding::ReadSelection(const TDialogValues& shown) {
  if (read_) return;
  // Set before the reading starts, so a call that comes in while it runs, say from a sink that
  // lets window events through, returns at once and does not read twice.
  read_ = true;
  run_.ReadSelection();
  ShowLabels();
  // Without a selection there is nothing to lend the pane, and the lease stays empty.
  if (const TJGdata* jg = run_.Selection()) {
    previewLease_ =
        preview_.Attach(run_.Walk(), *jg, run_.Findings(), run_.EndPointCount(), run_.Length());
  }
  preview_.Show(shown);
}

void TDialogBinding::DialogChanged() {
  // Changes before the reading need no picture: ReadSelection takes the dialog's values itself
  // when it runs.
  if (read_) preview_.Show(ReadDialog(controls_));
}

bool TDialogBinding::Accept() {
  // One snapshot serves the pane, the run and the later close, so all three work from the same
  // values. If the run refuses, accepted_ stays unset and the dialog remains open.
  const TDialogValues shown = ReadDialog(controls_);
  ReadSelection(shown);
  if (!run_.Button1Click(shown)) return false;
  accepted_ = shown;
  return true;
}

void TDialogBinding::Cancel() { run_.Button2Click(); }

void TDialogBinding::Close(int left, int top) {
  // A window closed before its first paint has not read the selection yet, so that is made up here
  // before FormClose.
  ReadSelection();
  // The close changes the store and gives it back; the pane must be done reading it first.
  previewLease_ = {};
  run_.FormClose(accepted_ ? *accepted_ : ReadDialog(controls_), left, top);
}

void TDialogBinding::ShowLabels() {
  const TDialogIndices& at = DialogIndices();
  controls_.SetText(at.LabelB1, run_.LengthLine());
  controls_.SetText(at.LabelM, run_.StatusLine());
}
