// The Qt preview pane: Qt draws it off-screen and shows it whole, so it never flickers.
#include "tool/qt/PreviewWidget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "tool/qt/QtValues.h"

TPreviewWidget::TPreviewWidget(TDialogBinding& binding, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewWidget::Arrived() {
  if (binding_.TakePreview(image_)) update();
}

void TPreviewWidget::Release() { image_ = TPaneImage{}; }

void PaintPane(QPainter& painter, const TPaneImage& image, int width, int height) {
  painter.fillRect(QRect(0, 0, width, height), ColourOf(kPreviewBackground));
  // A run of lines in one ink is painted with one pen in one call, which is most of a picture.
  // The selection's own lines, thin and pale, need no smoothing: painted without it they cost a
  // fraction, and a dense drawing is mostly they.
  std::vector<QLineF> run;
  std::vector<QPointF> points;
  TInk runInk = TInk::Other;
  const auto paintRun = [&] {
    const bool smooth = runInk != TInk::Other;
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    const QPen pen(ColourOf(InkColour(runInk)), smooth ? InkWidth(runInk) : 0, Qt::SolidLine,
                   Qt::FlatCap);
    painter.setPen(pen);
    if (!run.empty()) painter.drawLines(run.data(), static_cast<int>(run.size()));
    if (!points.empty()) painter.drawPoints(points.data(), static_cast<int>(points.size()));
    run.clear();
    points.clear();
  };
  for (const TStroke& s : image.strokes) {
    if (s.ink != runInk) paintRun();
    runInk = s.ink;
    if (s.x1 != s.x2 || s.y1 != s.y2) {
      run.emplace_back(s.x1, s.y1, s.x2, s.y2);
    } else if (s.ink == TInk::Other) {
      points.emplace_back(s.x1, s.y1);
    } else {
      paintRun();
      const double radius = InkWidth(s.ink) / 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(ColourOf(InkColour(s.ink)));
      painter.drawEllipse(QPointF(s.x1, s.y1), radius, radius);
    }
  }
  paintRun();
  // The band's lines, each in the pane's width: a long one in a smaller font, never cut off.
  const double line = image.bandHeight / static_cast<double>(kPaneBandLines);
  const double room = width - 2 * kPaneBandMargin * image.picture.scale;
  const QFont font = painter.font();
  const std::u16string* texts[kPaneBandLines] = {&image.summary, &image.finding};
  painter.setPen(Qt::black);
  for (int i = 0; i < kPaneBandLines; ++i) {
    const QString text = QString::fromStdU16String(*texts[i]);
    QFont fitted = font;
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide > room && room > 0) {
      // A font given in pixels has no point size, and one in points no pixel size.
      if (font.pixelSize() > 0) {
        fitted.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * room / wide)));
      } else if (font.pointSizeF() > 0) {
        fitted.setPointSizeF(font.pointSizeF() * room / wide);
      }
    }
    painter.setFont(fitted);
    painter.drawText(QRectF(0, image.picture.height + i * line, width, line), Qt::AlignCenter,
                     text);
  }
  painter.setFont(font);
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

bool TPreviewWidget::InBand(const QMouseEvent* event) const {
  return event->position().y() >= image_.picture.height && image_.bandHeight > 0;
}

void TPreviewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragFrom_ = event->position();
    if (InBand(event) && binding_.PreviewNextFinding(image_)) update();
  }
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
  // On the band, the second click of a double-click goes on to the finding after.
  if (event->button() == Qt::LeftButton) {
    if (!InBand(event)) {
      binding_.PreviewFit();
    } else if (binding_.PreviewNextFinding(image_)) {
      update();
    }
  }
  event->accept();
}
