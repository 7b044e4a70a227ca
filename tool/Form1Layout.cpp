// The dialog's fixed layout: every control under its own name, at its pixel position, with its
// caption, colours, access key and keyboard order.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>

#include "tool/Form1.h"

namespace {

constexpr int kClientWidth = 471;
constexpr int kClientHeight = 363;
constexpr int kButtonStripHeight = 41;
constexpr int kMainAreaHeight = kClientHeight - kButtonStripHeight;
constexpr int kStatusHeight = 16;

constexpr int kRowCount = 20;
constexpr int kPitchCount = 8;
constexpr int kPitchTypingLimit = 8;
constexpr int kCommentTypingLimit = 80;
constexpr int kRowPitch = 24;

const QColor kFormGreen(192, 220, 192);
const QColor kStripGrey(232, 232, 232);
const QColor kBlankPitchGrey(221, 221, 221);
const QColor kSolidPitchWhite(255, 255, 255);

// The row option buttons' access keys: digits for rows 1 to 9, then A to K for rows 10 to 20.
constexpr char kRowKeys[] = "123456789ABCDEFGHIJK";

int RowTop(int row) { return 4 + kRowPitch * (row - 1); }

// Refuses typing that would make a text longer than its limit, yet keeps a longer text that
// was put in whole (from the settings file) and lets the user shorten it. Qt's own maximum
// length would cut such a text on display and so lose it at the next save.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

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
class CountBox : public QComboBox {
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

void Paint(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette pal = w->palette();
  pal.setColor(role, colour);
  w->setPalette(pal);
}

QFrame* MakePanel(const char* name, QWidget* parent, const QRect& rect) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(rect);
  return panel;
}

// Labels keep their place and grow to the right when the font needs more room than the
// layout gives, so no caption is ever cut.
QLabel* MakeLabel(const char* name, QWidget* parent, int x, int y, int w, int h,
                  const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(x, y, std::max(w, label->sizeHint().width()), h);
  return label;
}

QIcon MakeIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(kFormGreen);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::black, 3, Qt::CustomDashLine, Qt::FlatCap);
  pen.setDashPattern({2.0, 1.2});
  painter.setPen(pen);
  painter.drawArc(QRectF(4, 4, 48, 48), 90 * 16, 90 * 16);
  return QIcon(pixmap);
}

}  // namespace

void TForm1::BuildWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf16(kAppTitle));
  setWindowIcon(MakeIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);

  // Tahoma where it exists; otherwise a proportional Japanese gothic, which holds every
  // caption in the room the layout gives.
  QFont font;
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  font.setPixelSize(13);
  setFont(font);

  Paint(this, QPalette::Window, kFormGreen);
  setAutoFillBackground(true);

  Panel1 = MakePanel("Panel1", this, QRect(0, 0, kClientWidth, kMainAreaHeight));
  Panel2 = MakePanel("Panel2", this, QRect(0, kMainAreaHeight, kClientWidth, kButtonStripHeight));
  BuildMainArea();
  BuildPatternRows();
  BuildButtons();
  SetTabOrder();
}

void TForm1::BuildMainArea() {
  MakeLabel("Label1", Panel1, 8, 8, 246, 16, QStringLiteral("◆選択した曲線を破線状態に変更します"));
  MakeLabel("Label2", Panel1, 32, 30, 201, 16, QStringLiteral("短い実線の集まりとして表現します"));
  MakeLabel("Label4", Panel1, 32, 56, 402, 16,
            QStringLiteral("曲線は同一のレイヤ・線色・線種での端点同士が同一で連続する線"));
  MakeLabel("Label6", Panel1, 32, 74, 346, 16,
            QStringLiteral("であるとします　　指示した開始点からスタートする線とします"));

  Panel3 = MakePanel("Panel3", Panel1, QRect(0, 96, 465, 17));
  Paint(Panel3, QPalette::Window, kStripGrey);
  Panel3->setAutoFillBackground(true);
  MakeLabel("Label3", Panel3, 56, 0, 13, 16, QStringLiteral("数"));
  MakeLabel("Label7", Panel3, 88, 0, 200, 16, QStringLiteral("ピッチ（図寸mm） 実線部・空白部…～"));
  MakeLabel("Label8", Panel3, 409, 0, 52, 16, QStringLiteral("コメント"));

  ScrollBox2 = new QScrollArea(Panel1);
  ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
  ScrollBox2->setGeometry(0, 112, 465, 113);
  ScrollBox2->setFocusPolicy(Qt::NoFocus);
  ScrollBox2->horizontalScrollBar()->setSingleStep(40);
  ScrollBox2->verticalScrollBar()->setSingleStep(9);
  ScrollBox2->horizontalScrollBar()->setTracking(true);
  ScrollBox2->verticalScrollBar()->setTracking(true);

  LabelB1 = MakeLabel("LabelB1", Panel1, 8, 226, 44, 16, QString());

  RadioButton1 = new QRadioButton(QStringLiteral("現在のレイヤ・線色・線幅で作図"), Panel1);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setGeometry(10, 244, 273, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QStringLiteral("選択要素のレイヤ・線色・線幅で作図"), Panel1);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton2->setGeometry(10, 264, 273, 17);

  CheckBox1 = new QCheckBox(QStringLiteral("両端補正を行う（始点・終点に必ず作図）"), Panel1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(10, 287, 289, 17);

  LabelM = MakeLabel("LabelM", Panel1, 0, kMainAreaHeight - kStatusHeight, kClientWidth,
                     kStatusHeight, QString());
  LabelM->setAlignment(Qt::AlignCenter);
}

void TForm1::BuildPatternRows() {
  Panel4 = new QFrame;
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setFixedSize(600, 488);
  Paint(Panel4, QPalette::Window, kStripGrey);
  Panel4->setAutoFillBackground(true);

  rowGroup_ = new QButtonGroup(this);
  rowGroup_->setExclusive(true);

  for (int r = 1; r <= kRowCount; ++r) {
    const int y = RowTop(r);

    const QString number = QString::number(r);
    RB[r] = new QRadioButton(
        QStringLiteral("%1 (&%2)").arg(number, QChar::fromLatin1(kRowKeys[r - 1])), Panel4);
    RB[r]->setObjectName(QStringLiteral("RB") + number);
    RB[r]->setGeometry(3, y + 2, 33, 17);
    rowGroup_->addButton(RB[r], r);

    CB[r] = new CountBox(Panel4);
    CB[r]->setObjectName(QStringLiteral("CB") + number);
    CB[r]->setGeometry(40, y, 40, 24);
    CB[r]->addItems(
        {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    CB[r]->setCurrentIndex(0);
    CB[r]->setAttribute(Qt::WA_InputMethodEnabled, false);

    for (int k = 1; k <= kPitchCount; ++k) {
      QLineEdit* edit = new QLineEdit(Panel4);
      edit->setObjectName(QStringLiteral("Edit%1_%2").arg(r).arg(k));
      edit->setGeometry(80 + 40 * (k - 1), y, 41, 24);
      edit->setValidator(new TypingLimit(kPitchTypingLimit, edit));
      edit->setAttribute(Qt::WA_InputMethodEnabled, false);
      Paint(edit, QPalette::Base, k % 2 == 1 ? kSolidPitchWhite : kBlankPitchGrey);
      Edit[r][k] = edit;
    }

    EditC[r] = new QLineEdit(Panel4);
    EditC[r]->setObjectName(QStringLiteral("Edit%1c").arg(r));
    EditC[r]->setGeometry(404, y, 194, 24);
    EditC[r]->setValidator(new TypingLimit(kCommentTypingLimit, EditC[r]));
  }
  RB[1]->setChecked(true);

  ScrollBox2->setWidget(Panel4);
}

void TForm1::BuildButtons() {
  Button1 = new QPushButton(QStringLiteral("ＯＫ (&Y)"), Panel2);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(4, 4, 85, 35);
  Button1->setDefault(true);
  Button1->setAutoDefault(false);

  // A focused Cancel answers Enter itself, as a focused push button does; every other control
  // leaves Enter to OK.
  Button2 = new QPushButton(QStringLiteral("キャンセル (&N)"), Panel2);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(100, 4, 130, 35);
  Button2->setAutoDefault(true);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm1::SetTabOrder() {
  QList<QWidget*> order{RadioButton1, RadioButton2};
  for (int r = 1; r <= kRowCount; ++r) {
    order << RB[r] << CB[r];
    for (int k = 1; k <= kPitchCount; ++k) order << Edit[r][k];
  }
  for (int r = 1; r <= kRowCount; ++r) order << EditC[r];
  order << CheckBox1 << Button1 << Button2;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::ShowWhole(QLineEdit* edit, const std::u16string& text) {
  const QString shown = QString::fromStdU16String(text);
  if (auto* limit = dynamic_cast<TypingLimit*>(const_cast<QValidator*>(edit->validator()))) {
    limit->Admit(shown.size());
  }
  edit->setText(shown);
}
