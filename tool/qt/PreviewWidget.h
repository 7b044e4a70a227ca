// The preview pane in Qt: paints the strokes and the band the binding made, and hands the
// wheel, drags and double-clicks over it, and clicks on its band, to the binding. It never takes
// the focus.
#pragma once

#include <QPointF>
#include <QWidget>

#include "tool/Form1Bind.h"

class QPainter;

// Paints `image` into `painter` over `width` x `height` pixels: the paper, the strokes, and the
// band's lines. The pane's paint, and what its benchmark times.
void PaintPane(QPainter& painter, const TPaneImage& image, int width, int height);

class TPreviewWidget : public QWidget {
 public:
  TPreviewWidget(TDialogBinding& binding, QWidget* parent);
  // A new picture waits in the binding.
  void Arrived();
  // The window is closing: it paints nothing more, and its picture's memory goes.
  void Release();
  // What it paints now.
  const TPaneImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool InBand(const QMouseEvent* event) const;
  TDialogBinding& binding_;
  TPaneImage image_;
  QPointF dragFrom_;
};
