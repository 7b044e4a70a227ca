// The Qt preview pane: Qt draws it off-screen and shows it whole, so it never flickers.
#include "tool/qt/PreviewWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QWheelEvent>

#include "tool/qt/QtValues.h"

TPreviewWidget::TPreviewWidget(TDialogBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewWidget::Arrived() {
  if (binding_.TakePreview(image_)) update();
}

void PaintPane(QPainter& painter, const TPaneImage& image, int width, int height) {
  painter.fillRect(QRect(0, 0, width, height), ColourOf(kPreviewBackground));
  painter.setRenderHint(QPainter::Antialiasing);
  for (const TStroke& s : image.strokes) {
    const QColor colour = ColourOf(InkColour(s.ink));
    const double inkWidth = InkWidth(s.ink);
    if (s.x1 == s.x2 && s.y1 == s.y2) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(QPointF(s.x1, s.y1), inkWidth / 2, inkWidth / 2);
      continue;
    }
    painter.setPen(QPen(colour, inkWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
  }
  painter.setPen(Qt::black);
  painter.drawText(QRect(0, image.picture.height, width, image.summaryHeight), Qt::AlignCenter,
                   QString::fromStdU16String(image.summary));
}

void TPreviewWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  PaintPane(painter, image_, width(), height());
}

void TPreviewWidget::resizeEvent(QResizeEvent* event) {
  binding_.SetPreviewSize(event->size().width(), event->size().height(), 1);
  QWidget::resizeEvent(event);
}

void TPreviewWidget::wheelEvent(QWheelEvent* event) {
  binding_.PreviewWheel(event->angleDelta().y() / 120.0, event->position().x(),
                        event->position().y());
  event->accept();
}

void TPreviewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_ = event->position();
  event->accept();
}

void TPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  const QPointF at = event->position();
  binding_.PreviewDrag(at.x() - dragFrom_.x(), at.y() - dragFrom_.y());
  dragFrom_ = at;
  event->accept();
}

void TPreviewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) binding_.PreviewFit();
  event->accept();
}
