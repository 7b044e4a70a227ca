// The window's events: what each one reads from the controls, which step of the run it calls,
// and what it shows afterwards.
#include "tool/qt/Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tool/Form1Place.h"
#include "tool/qt/PreviewWidget.h"

TForm1::TForm1(const QString& exePath, QWidget* parent)
    : QWidget(parent),
      binding_(exePath.toStdU16String(), Controls(),
               TRunSinks{[this](const std::u16string& text) { ShowStatus(text); },
                         [this](const std::u16string& text) { ShowMessage(text); }},
               [this] {
                 QMetaObject::invokeMethod(
                     this, [this] { PreviewArrived(); }, Qt::QueuedConnection);
               }) {
  BuildWindow();
}

void TForm1::PreviewArrived() {
  static_cast<TPreviewWidget*>(controls_[DialogIndices().Preview])->Arrived();
}

TForm1::~TForm1() = default;

void TForm1::ShowMessage(const std::u16string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kAppTitle),
                  QString::fromStdU16String(text), QMessageBox::Ok, this);
  box.exec();
}

void TForm1::ShowStatus(const std::u16string& text) {
  auto* LabelM = qobject_cast<QLabel*>(controls_[DialogIndices().LabelM]);
  LabelM->setText(QString::fromStdU16String(text));
  // The long steps hold the event loop, so the text must reach the screen now or not at all.
  LabelM->repaint();
}

void TForm1::showEvent(QShowEvent* event) {
  // Runs before the window is mapped, so the placement below is where it first appears. Only
  // the quick part of the start-up runs here: a big selection takes seconds to read, and the
  // user sees the window during them.
  if (!shown_ && !event->spontaneous()) {
    shown_ = true;
    binding_.StartUp();
    PlaceWindow();
    binding_.ShowValues();
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
  }
  QWidget::showEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The first exposure paints the whole window once this returns; the reading, posted from
  // here, runs after that, so the window is on the screen while the reading holds the loop.
  if (event->type() == QEvent::Expose && watched == windowHandle() && !readPosted_ &&
      windowHandle()->isExposed()) {
    readPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { binding_.ReadSelection(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::PlaceWindow() {
  const auto rectOf = [](const QRect& r) {
    return TScreenRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  };
  std::vector<TScreenRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    areas.push_back(rectOf(screen->availableGeometry()));
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  // Before the window is first mapped its frame may not be known yet; the style's title bar
  // stands in for it then.
  const QRect frame = frameGeometry();
  const int frameTop = geometry().top() - frame.top();
  const int title =
      std::max(frameTop, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
  const QSize outer(frame.width(), frame.height() - frameTop + title);
  const TScreenPoint at = VisiblePlace(
      binding_.SavedLeft(), binding_.SavedTop(), outer.width(), outer.height(), title, areas,
      primary != nullptr ? rectOf(primary->availableGeometry()) : TScreenRect{});
  move(at.x, at.y);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    // The picture goes before the answer is made, which wants the memory.
    static_cast<TPreviewWidget*>(controls_[DialogIndices().Preview])->Release();
    binding_.Close(pos().x(), pos().y());
  }
  event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Keys reach here only when the focused control has no use for them, which for Enter is
  // every control but a push button.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Click(DialogIndices().Button1);
        return;
      case Qt::Key_Escape:
        Click(DialogIndices().Button2);
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void TForm1::Click(std::size_t button) { qobject_cast<QPushButton*>(controls_[button])->click(); }

void TForm1::Button1Click() {
  if (binding_.Accept()) close();
}

void TForm1::Button2Click() {
  binding_.Cancel();
  close();
}
