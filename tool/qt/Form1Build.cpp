// The Qt widgets of the dialog, made one per entry of the shared layout: each under its own name,
// at its pixel place, with its caption, colour, access key and typing limit, in keyboard order.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <map>

#include "tool/qt/Form1.h"
#include "tool/qt/PreviewWidget.h"
#include "tool/qt/QtValues.h"

namespace {

QString ToQString(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// Refuses typing that would make a text longer than its limit, yet keeps a longer text that
// was put in whole (from the settings file) and lets the user shorten it.
class TTypingLimit : public QValidator {
 public:
  TTypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

  State validate(QString& input, int& /*pos*/) const override {
    if (input.size() > limit_ && input.size() > length_) return Invalid;
    length_ = input.size();
    return Acceptable;
  }

  // Called before a whole text is put in, so that it counts as already there.
  void Admit(qsizetype length) { length_ = length; }

 private:
  int limit_;
  mutable qsizetype length_ = 0;
};

// A count box that only answers the wheel when it has the focus; otherwise the wheel scrolls
// the pattern table and cannot change a count the user is merely passing over.
class TCountBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    QComboBox::wheelEvent(event);
  }
};

void Paint(QWidget* w, QPalette::ColorRole role, const TColour& colour) {
  QPalette pal = w->palette();
  pal.setColor(role, ColourOf(colour));
  w->setPalette(pal);
}

// The picture icon.py draws at build time, which q208.exe carries too, at every size it drew.
QIcon MakeIcon() {
  QIcon icon;
  for (const QFileInfo& size : QDir(QStringLiteral(":/icon")).entryInfoList(QDir::Files)) {
    icon.addFile(size.filePath());
  }
  return icon;
}

// Labels keep their place and grow to the right when the font needs more room than the
// layout gives, so no caption is ever cut.
QWidget* MakeLabel(const TControlSpec& entry, QWidget* parent) {
  auto* label = new QLabel(ToQString(entry.caption), parent);
  label->setTextFormat(Qt::PlainText);
  if (entry.centred) label->setAlignment(Qt::AlignCenter);
  label->setGeometry(entry.x, entry.y, std::max(entry.w, label->sizeHint().width()), entry.h);
  return label;
}

QWidget* MakeEdit(const TControlSpec& entry, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  // Qt's own maximum length, 32767 unless raised, cuts whatever is put in as well as what is
  // typed, and a text cut on display would be saved cut. Typing is held by the validator alone.
  edit->setMaxLength(std::numeric_limits<int>::max());
  if (entry.maxLength > 0) edit->setValidator(new TTypingLimit(entry.maxLength, edit));
  if (entry.colour) Paint(edit, QPalette::Base, *entry.colour);
  return edit;
}

QWidget* MakeComboBox(const TControlSpec& entry, QWidget* parent) {
  auto* box = new TCountBox(parent);
  for (const std::u16string& item : entry.items) box->addItem(ToQString(item));
  box->setCurrentIndex(0);
  return box;
}

QWidget* MakeButton(const TControlSpec& entry, QWidget* parent) {
  auto* button = new QPushButton(ToQString(entry.caption), parent);
  // Enter reaches the default button from every control but a push button, and a focused
  // push button answers Enter itself.
  button->setDefault(entry.role == TButtonRole::Default);
  button->setAutoDefault(entry.role != TButtonRole::Default);
  return button;
}

}  // namespace

void TForm1::BuildWindow() {
  setObjectName(ToQString(kForm1.name));
  setWindowTitle(ToQString(kForm1.caption));
  setWindowIcon(MakeIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kForm1.clientWidth, kForm1.clientHeight);

  // The layout's font where it exists; otherwise a proportional Japanese gothic, which holds
  // every caption in the room the layout gives.
  QFont font;
  font.setFamilies(
      {ToQString(kForm1.fontName), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(kForm1.fontPixelHeight);
  setFont(font);
  Paint(this, QPalette::Window, kForm1.colour);
  setAutoFillBackground(true);

  QList<QWidget*> tabOrder;
  for (const TControlSpec& entry : Form1Controls()) {
    QWidget* control = MakeControl(entry);
    if (TakesFocus(entry.kind)) tabOrder << control;
    controls_.push_back(control);
  }
  for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  ConnectControls();
}

QWidget* TForm1::MakeControl(const TControlSpec& entry) {
  const TControlSpec* parentEntry = FindControl(entry.parent);
  QWidget* parent = parentEntry == nullptr ? this : controls_[LayoutIndex(*parentEntry)];
  auto* scrollArea = qobject_cast<QScrollArea*>(parent);
  QWidget* control = nullptr;
  switch (entry.kind) {
    case TControlKind::Panel:
      control = new QFrame(scrollArea != nullptr ? nullptr : parent);
      break;
    case TControlKind::ScrollBox: {
      auto* area = new QScrollArea(parent);
      area->setFocusPolicy(Qt::NoFocus);
      area->horizontalScrollBar()->setSingleStep(entry.stepX);
      area->verticalScrollBar()->setSingleStep(entry.stepY);
      area->horizontalScrollBar()->setTracking(true);
      area->verticalScrollBar()->setTracking(true);
      control = area;
      break;
    }
    case TControlKind::Label:
      control = MakeLabel(entry, parent);
      break;
    case TControlKind::Edit:
      control = MakeEdit(entry, parent);
      break;
    case TControlKind::ComboBox:
      control = MakeComboBox(entry, parent);
      break;
    case TControlKind::OptionButton: {
      auto* option = new QRadioButton(ToQString(entry.caption), parent);
      option->setChecked(entry.chosen);
      QButtonGroup*& group = groups_[entry.group];
      if (group == nullptr) group = new QButtonGroup(this);
      group->addButton(option);
      control = option;
      break;
    }
    case TControlKind::CheckBox:
      control = new QCheckBox(ToQString(entry.caption), parent);
      break;
    case TControlKind::Button:
      control = MakeButton(entry, parent);
      break;
    case TControlKind::Preview:
      control = new TPreviewWidget(binding_, parent);
      break;
  }
  control->setObjectName(ToQString(entry.name));
  if (entry.kind != TControlKind::Label) control->setGeometry(entry.x, entry.y, entry.w, entry.h);
  if (!entry.inputMethod) control->setAttribute(Qt::WA_InputMethodEnabled, false);
  if (entry.colour && entry.kind == TControlKind::Panel) {
    Paint(control, QPalette::Window, *entry.colour);
    control->setAutoFillBackground(true);
  }
  // The scrolling area's content is larger than the area and keeps its own size.
  if (scrollArea != nullptr) {
    control->setFixedSize(entry.w, entry.h);
    scrollArea->setWidget(control);
  }
  return control;
}

void TForm1::ConnectControls() {
  // Whatever the user changes, the pane follows what the dialog shows; the binding tells which
  // changes bear on it.
  const auto changed = [this] { binding_.DialogChanged(); };
  for (QWidget* control : controls_) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      connect(edit, &QLineEdit::textChanged, this, changed);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
      connect(box, &QComboBox::currentIndexChanged, this, changed);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      if (button->isCheckable()) connect(button, &QAbstractButton::toggled, this, changed);
    }
  }
  const TDialogIndices& at = DialogIndices();
  connect(qobject_cast<QPushButton*>(controls_[at.Button1]), &QPushButton::clicked, this,
          [this] { Button1Click(); });
  connect(qobject_cast<QPushButton*>(controls_[at.Button2]), &QPushButton::clicked, this,
          [this] { Button2Click(); });
}

TControlAccess TForm1::Controls() {
  const auto at = [this](std::size_t control) { return controls_[control]; };
  TControlAccess access;
  access.Text = [at](std::size_t control) {
    return qobject_cast<QLineEdit*>(at(control))->text().toStdU16String();
  };
  access.SetText = [at](std::size_t control, const std::u16string& text) {
    const QString shown = QString::fromStdU16String(text);
    if (auto* label = qobject_cast<QLabel*>(at(control))) {
      label->setText(shown);
      label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
      return;
    }
    auto* edit = qobject_cast<QLineEdit*>(at(control));
    if (auto* limit = dynamic_cast<TTypingLimit*>(const_cast<QValidator*>(edit->validator()))) {
      limit->Admit(shown.size());
    }
    edit->setText(shown);
  };
  access.Checked = [at](std::size_t control) {
    return qobject_cast<QAbstractButton*>(at(control))->isChecked();
  };
  access.SetChecked = [at](std::size_t control, bool on) {
    qobject_cast<QAbstractButton*>(at(control))->setChecked(on);
  };
  access.ListIndex = [at](std::size_t control) {
    return qobject_cast<QComboBox*>(at(control))->currentIndex();
  };
  access.SetListIndex = [at](std::size_t control, int index) {
    qobject_cast<QComboBox*>(at(control))->setCurrentIndex(index);
  };
  return access;
}
