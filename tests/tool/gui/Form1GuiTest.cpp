// The real window, driven offscreen by mouse and keys as a user would, with its two files in a
// private folder beside a pretend executable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/RunAccess.h"
#include "tests/support/SettingsText.h"
#include "tests/support/Snippet.h"
#include "tests/support/TestSystem.h"
#include "tool/Preview.h"
#include "tool/qt/Form1.h"
#include "tool/qt/PreviewWidget.h"

namespace {

// A straight curve 12 long that starts at indicated point 1.
constexpr char16_t kCurve[] = u"hp1 0 0\r\n0 0 12 0\r\n";

constexpr char16_t kNoCurve[] =
    u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
constexpr char16_t kNoCount[] = u"指定した線種のピッチの数を選択して下さい。";
constexpr char16_t kZeroBlank[] = u"空白部のピッチは0指定しないで下さい。";
constexpr char16_t kTooLarge[] = u"指定した線種のピッチが大きすぎます。";

// One run of the window in its own folder. Messages are recorded instead of shown.
class Session {
 public:
  void WriteCurve() { WriteDrawing(kCurve); }
  void WriteDrawing(std::u16string_view text) { WriteTextAs(folder_.File(u"JWC_TEMP.TXT"), text); }

  void WriteSettings(const SettingsText& settings) {
    WriteBytes(folder_.File(u"q208.dat"), settings.Utf8Bytes());
  }

  // With `realBoxes` the window's own boxes show, for a test that closes them itself.
  TForm1& Open(bool realBoxes = false) {
    form_ = std::make_unique<TForm1>(QString::fromStdU16String(folder_.File(u"q208")));
    if (!realBoxes) {
      TDashRunTestAccess::Sinks(form_->Binding().TestDoor()).ShowMessage =
          [this](const std::u16string& m) { messages.push_back(m); };
    }
    // Each status the run shows, and whether the window was on the screen when it came.
    TDashRunTestAccess::Sinks(form_->Binding().TestDoor()).ShowStatus =
        [this, show = TDashRunTestAccess::Sinks(form_->Binding().TestDoor()).ShowStatus](
            const std::u16string& text) {
          const QWindow* window = form_->windowHandle();
          statuses.emplace_back(text, window != nullptr && window->isExposed());
          show(text);
        };
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // The window shows before the selection is read; the tests start once it has been.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->SelectionRead(); }));
    return *form_;
  }

  // Only after Open: before it there is no window to refer to.
  TForm1& Form() { return *form_; }

  // A control the window lacks fails the test and gives a stand-in of the same kind that belongs
  // to no window, so that the test goes on to its other checks and the next tests still run.
  template <class T>
  T* Find(const QString& name) {
    if (T* w = form_ ? form_->findChild<T*>(name) : nullptr) return w;
    ADD_FAILURE() << "no control " << name.toStdString();
    // QAbstractButton cannot be made itself; any push button stands in for it.
    using StandIn = std::conditional_t<std::is_abstract_v<T>, QPushButton, T>;
    // standIns_ comes to own it, so the pointer handed out stays good for the whole session; that
    // pointer is taken before the move empties standIn.
    auto standIn = std::make_unique<StandIn>();
    T* w = standIn.get();
    standIns_.push_back(std::move(standIn));
    return w;
  }

  // Sends one key after another, so the box's own limits act as they do for a user. Text already
  // in the box is not cleared first.
  void Type(const QString& name, const QString& text) {
    auto* edit = Find<QLineEdit>(name);
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }

  // Looks for the base class, so one call serves push buttons, radio buttons and check boxes.
  void Click(const QString& name) {
    QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
  }

  std::string Bytes(std::u16string_view name) const { return ReadBytes(folder_.File(name)); }

  // The preview pane as it shows once it has drawn what the dialog shows now: its worker is
  // waited for, then the picture it handed over is painted.
  QImage PanePicture() {
    form_->Binding().WaitForPreview();
    QCoreApplication::sendPostedEvents();
    return Find<QWidget>("Preview")->grab().toImage();
  }

  std::vector<std::u16string> messages;

  std::vector<std::pair<std::u16string, bool>> statuses;

 private:
  // Members are destroyed from the last to the first, so the folder outlives the window that works
  // in it.
  TempFolder folder_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::unique_ptr<QWidget>> standIns_;
};

QString Name(const char* prefix, int r) { return QString::fromLatin1(prefix) + QString::number(r); }
// Row 7 and pitch 3 give Edit7_3. The row's comment box is Edit7c.
QString PitchName(int r, int k) { return QStringLiteral("Edit%1_%2").arg(r).arg(k); }

// A big selection takes seconds to read: the window is on the screen, with its status line,
// before the reading and the curve's measuring begin.
TEST(Dialog, IsOnTheScreenWhileTheSelectionIsMeasured) {
  Session s;
  s.WriteCurve();
  s.Open();
  const auto measuring = std::find_if(s.statuses.begin(), s.statuses.end(), [](const auto& status) {
    return status.first == u"端点を検索中です";
  });
  // Has to stop the test, since the next line reads through the iterator.
  ASSERT_NE(measuring, s.statuses.end());
  EXPECT_TRUE(measuring->second);
}

TEST(Dialog, StartsWithDefaultsWithoutSettingsFile) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();

  EXPECT_EQ(form.windowTitle(), QString::fromUtf16(kAppTitle));
  EXPECT_EQ(form.pos(), QPoint(50, 50));
  // The dialog's 471 pixels and the preview pane's 300 beside them.
  EXPECT_EQ(form.size(), QSize(771, 363));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  for (int r = 1; r <= kPatternRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Find<QRadioButton>(Name("RB", r))->isChecked(), r == 1);
    EXPECT_EQ(s.Find<QComboBox>(Name("CB", r))->currentText(), QStringLiteral("2"));
    for (int k = 1; k <= kPitchesPerRow; ++k)
      EXPECT_TRUE(s.Find<QLineEdit>(PitchName(r, k))->text().isEmpty());
    EXPECT_TRUE(s.Find<QLineEdit>(QStringLiteral("Edit%1c").arg(r))->text().isEmpty());
  }
  EXPECT_TRUE(s.Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_FALSE(s.Find<QRadioButton>("RadioButton2")->isChecked());
  EXPECT_FALSE(s.Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(s.Find<QLabel>("LabelB1")->text(), QStringLiteral("長さ：12.000 実寸mm"));
  EXPECT_TRUE(s.Find<QLabel>("LabelM")->text().isEmpty());
}

// The icon is drawn at build time; a window that lost it would show the toolkit's blank one.
TEST(Dialog, ShowsItsIconAtEverySizeOnTheDialogsGreen) {
  Session s;
  s.WriteCurve();
  const QIcon icon = s.Open().windowIcon();
  for (const int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    // Asked first because pixmap() would also scale a larger picture down, and the test wants each
    // size to be there in its own right.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.pixelColor(size - 1, size - 1),
              QColor(kForm1.colour.r, kForm1.colour.g, kForm1.colour.b));
    // At 16 pixels this is (13, 2), at 256 it is (223, 32).
    EXPECT_EQ(image.pixelColor(size * 7 / 8 - 1, size / 8), QColor(Qt::black));  // the top end
  }
}

TEST(Dialog, StartsFromSettingsFile) {
  Session s;
  SettingsText dat = SettingsText::Defaults();
  dat[SettingsText::kLeft] = u"120";
  dat[SettingsText::kTop] = u"80";
  dat[SettingsText::kRow] = u"7";
  dat[SettingsText::kAttributes] = u"1";
  // An index and not a number of pitches: 0 shows 2, so 2 shows (2 + 1) * 2 = 6 in the box.
  dat[SettingsText::CountLine(7)] = u"2";
  dat[SettingsText::PitchLine(7, 3)] = u"1.5";
  dat[SettingsText::CommentLine(7)] = u"一点鎖線";
  dat[SettingsText::kBothEnds] = u"1";
  s.WriteSettings(dat);
  TForm1& form = s.Open();

  EXPECT_EQ(form.pos(), QPoint(120, 80));
  EXPECT_TRUE(s.Find<QRadioButton>("RB7")->isChecked());
  EXPECT_FALSE(s.Find<QRadioButton>("RB1")->isChecked());
  EXPECT_TRUE(s.Find<QRadioButton>("RadioButton2")->isChecked());
  EXPECT_FALSE(s.Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_TRUE(s.Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(s.Find<QComboBox>("CB7")->currentText(), QStringLiteral("6"));
  EXPECT_EQ(s.Find<QLineEdit>("Edit7_3")->text(), QStringLiteral("1.5"));
  EXPECT_EQ(s.Find<QLineEdit>("Edit7c")->text(), QStringLiteral("一点鎖線"));
  // No exchange file beside it: nothing measured.
  EXPECT_EQ(s.Find<QLabel>("LabelB1")->text(), QStringLiteral("長さ：0.000 実寸mm"));
}

TEST(Dialog, OpensWhereItCanBeSeenAndSavesWhereItOpened) {
  struct PlaceCase {
    const char* name;
    const char16_t* left;
    const char16_t* top;
    // Tells whether the window opens exactly at the saved place. If not, it must have been moved
    // wholly onto the screen, frame included.
    bool kept;
  };
  const PlaceCase cases[] = {
      {"FarUpAndLeft", u"-5000", u"-5000", false},
      {"FarDownAndRight", u"40000", u"40000", false},
      {"FarRightOnly", u"40000", u"50", false},
      {"LargestInt", u"2147483647", u"2147483647", false},
      {"SmallestInt", u"-2147483648", u"-2147483648", false},
      // 171 pixels of the title bar still on the 800 pixels wide screen: enough to grab it.
      // (Off to the left would do as well, but the offscreen screen nudges a window that starts
      // left of it by its pretend frame.)
      {"PartlyOffToTheRightButGrabbable", u"629", u"100", true},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.WriteCurve();
    SettingsText dat = SettingsText::Defaults();
    dat[SettingsText::kLeft] = c.left;
    dat[SettingsText::kTop] = c.top;
    // OK has to be accepted for the place to be saved, so row 1 gets a pattern that fits the
    // curve: 3 + 2 = 5 against 12.
    dat[SettingsText::PitchLine(1, 1)] = u"3";
    dat[SettingsText::PitchLine(1, 2)] = u"2";
    s.WriteSettings(dat);
    TForm1& form = s.Open();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint opened = form.pos();
    if (c.kept) {
      EXPECT_EQ(opened,
                QPoint(QString::fromUtf16(c.left).toInt(), QString::fromUtf16(c.top).toInt()));
    } else {
      EXPECT_TRUE(screen.contains(form.frameGeometry()))
          << form.frameGeometry().x() << "," << form.frameGeometry().y();
    }
    s.Click("Button1");
    ASSERT_TRUE(s.messages.empty());
    const SettingsText saved = SettingsText::Saved(s.Bytes(u"q208.dat"));
    // Counted before any line is looked up by its number.
    ASSERT_EQ(saved.Count(), kSettingsLines);
    // Compared with where the window really stood, so for a place off the screen the moved one
    // replaces the one in the file.
    EXPECT_EQ(saved[SettingsText::kLeft], IntToText(opened.x()));
    EXPECT_EQ(saved[SettingsText::kTop], IntToText(opened.y()));
  }
}

TEST(Dialog, ControlsStandWhereThePlanPutsThem) {
  Session s;
  s.Open();
  struct Place {
    const char* name;
    QRect rect;
  };
  const Place places[] = {
      {"Panel2", {0, 322, 471, 41}},    {"Button1", {4, 4, 85, 35}},
      {"Button2", {100, 4, 130, 35}},   {"ScrollBox2", {0, 112, 465, 113}},
      {"RB20", {3, 462, 33, 17}},       {"CB20", {40, 460, 40, 24}},
      {"Edit20_8", {360, 460, 41, 24}}, {"Edit1_1", {80, 4, 41, 24}},
      {"Edit20c", {404, 460, 194, 24}}, {"CheckBox1", {10, 287, 289, 17}},
      {"LabelM", {0, 306, 471, 16}},    {"Panel4", {0, 0, 600, 488}},
      {"Preview", {471, 0, 300, 363}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(s.Find<QWidget>(p.name)->geometry(), p.rect);
  }
  // Labels may grow to the right to hold their text, never shrink or move.
  for (const char* name : {"Label1", "Label2", "Label4", "Label6", "Label7", "LabelB1"}) {
    SCOPED_TRACE(name);
    const QLabel* label = s.Find<QLabel>(name);
    EXPECT_GE(label->width(), label->sizeHint().width());
  }
  EXPECT_FALSE(s.Find<QLineEdit>("Edit3_5")->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(s.Find<QComboBox>("CB3")->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(s.Find<QPushButton>("Button1")->isDefault());
}

// Along the 12-long curve, fitted into the pane's 300 x 323 picture with a margin of 24 pixels:
// 21 pixels a millimetre from x = 24, on the picture's middle row.
constexpr int kCurveRow = kPreviewPictureHeight / 2;
int PaneX(double mm) { return static_cast<int>(24 + 21 * mm); }

// What the pane shows at a millimetre of the curve: 'S' a solid piece (black), 'b' a blank
// (the curve's own light colour), '?' anything else.
char ShownAt(const QImage& pane, double mm) {
  const QColor c = pane.pixelColor(PaneX(mm), kCurveRow);
  if (c == QColor(0, 0, 0)) return 'S';
  const TColour curve = InkColour(TInk::Curve);
  if (c == QColor(curve.r, curve.g, curve.b)) return 'b';
  return '?';
}

std::string Along(const QImage& pane, std::initializer_list<double> mms) {
  std::string shown;
  for (const double mm : mms) shown += ShownAt(pane, mm);
  return shown;
}

TEST(Dialog, PreviewPaneShowsTheDashesOfTheChosenRowAsTheyAreTyped) {
  Session s;
  s.WriteCurve();
  s.Open();
  s.Type("Edit1_1", "3");
  s.Type("Edit1_2", "2");
  s.Type("Edit2_1", "1");
  s.Type("Edit2_2", "1");
  const auto along = [&s] { return Along(s.PanePicture(), {1.5, 3.5, 5.5, 7.5, 9.5, 11.5}); };
  // Row 1, 3 and 2: solid 0-3, 5-8 and 10-12.
  EXPECT_EQ(along(), "SbSSbS");
  // Both ends drawn: the pattern moves on by 1, solid 0-4, 6-9 and 11-12.
  s.Click("CheckBox1");
  EXPECT_EQ(along(), "SSbSbS");
  s.Click("CheckBox1");
  // Row 2, 1 and 1: solid 0-1, 2-3 ... 10-11, the last millimetre blank.
  s.Click("RB2");
  EXPECT_EQ(Along(s.PanePicture(), {0.5, 1.5, 2.5, 4.5, 5.5, 11.5}), "SbSSbb");
  // Row 1 again, its blank typed as 1: solid 0-3, 4-7, 8-11, and the end a dot.
  s.Click("RB1");
  s.Find<QLineEdit>("Edit1_2")->clear();
  s.Type("Edit1_2", "1");
  EXPECT_EQ(along(), "SbSbSb");
  EXPECT_EQ(dynamic_cast<TPreviewWidget*>(s.Find<QWidget>("Preview"))->Image().summary,
            u"実線 3 本、点 1 個、終わりは点");
}

TEST(Dialog, PreviewPaneShowsTheRefusalAndTakesNoFocus) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();
  s.Type("Edit1_1", "3");
  const QImage pane = s.PanePicture();
  EXPECT_EQ(Along(pane, {1.5, 4, 6.5}), "bbb");
  EXPECT_EQ(dynamic_cast<TPreviewWidget*>(s.Find<QWidget>("Preview"))->Image().summary, kZeroBlank);
  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(s.Find<QWidget>("Preview")->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
}

// The longest lines the band says, in the pane's own font, painted at 96, 144 and 192 dpi: each
// shows whole, with paper left at both ends, on its own line.
TEST(Dialog, PreviewBandFitsThePaneAtEveryScale) {
  Session s;
  s.WriteCurve();
  s.Open();
  QWidget* preview = s.Find<QWidget>("Preview");
  TPaneImage image = EmptyPaneImage(preview->width(), preview->height(), 1);
  image.summary = u"実線 999999 本、点 999999 個まで（多すぎるため途中まで表示）";
  TFinding other;
  other.kind = TFindingKind::OtherAttributes;
  other.element = {1, 0};
  other.curve = {10, 10, 10, 10};
  other.other = {15, 15, 15, 15};
  other.diffs = KeyDiffs(other.curve, other.other);
  other.count = 99999;
  image.finding = u"99/99 " + FindingText(other, true);
  for (const double ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    QImage painted(static_cast<int>(preview->width() * ratio),
                   static_cast<int>(preview->height() * ratio), QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    QPainter painter(&painted);
    painter.setFont(preview->font());
    PaintPane(painter, image, preview->width(), preview->height());
    painter.end();
    const int line = image.bandHeight / kPaneBandLines;
    for (int i = 0; i < kPaneBandLines; ++i) {
      SCOPED_TRACE(i);
      int first = -1, last = -1;
      const int top = static_cast<int>((image.picture.height + i * line) * ratio);
      const int bottom = static_cast<int>((image.picture.height + (i + 1) * line) * ratio);
      bool spills = false;
      for (int y = top; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
          if (qGray(painted.pixel(x, y)) >= 128) continue;
          // Ink of the line below its own strip, or of the line above at its top row, would
          // run the two together.
          if (y >= bottom || y == top) {
            spills = spills || (y == top || i + 1 == kPaneBandLines);
            continue;
          }
          if (first < 0 || x < first) first = x;
          last = std::max(last, x);
        }
      }
      EXPECT_FALSE(spills);
      EXPECT_GT(first, 0);
      EXPECT_LT(last, painted.width() - 1);
      EXPECT_GT(last - first, painted.width() / 2);
    }
  }
}

// A drawing whose start lies inside the first line and whose far end meets a line of another
// colour: the pane marks both, its band says the first, and a click on the band the next.
TEST(Dialog, PreviewBandSaysEachFindingInTurn) {
  Session s;
  s.WriteDrawing(u"hp1 2 1\r\nlc2\r\n0 0 12 0\r\nlc5\r\n12 0 12 6\r\n");
  s.Open();
  s.Type("Edit1_1", "3");
  s.Type("Edit1_2", "2");
  const QImage pane = s.PanePicture();
  auto* widget = dynamic_cast<TPreviewWidget*>(s.Find<QWidget>("Preview"));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->Image().summary, u"実線 2 本、点 1 個、終わりは点");
  EXPECT_EQ(widget->Image().finding, u"1/2 始点より手前の 2.000 実寸mm は消えます");
  // The part that goes, from the line's own end to the start, and the line up from the far end.
  const TPreviewView view = FitView(
      s.Form().Binding().TestDoor().Walk(), *TDashRunTestAccess::JG(s.Form().Binding().TestDoor()),
      widget->Image().picture, s.Form().Binding().TestDoor().Findings().list);
  const auto colourAt = [&](double x, double y) {
    const TPoint p = ViewPixel(view, widget->Image().picture, {x, y});
    const QColor c = pane.pixelColor(static_cast<int>(p.x), static_cast<int>(p.y));
    return TColour{c.red(), c.green(), c.blue()};
  };
  EXPECT_EQ(colourAt(1, 0), InkColour(TInk::Lost));
  EXPECT_EQ(colourAt(12, 3), InkColour(TInk::Foreign));

  const QPoint band(widget->width() / 2, widget->height() - 5);
  QTest::mouseClick(widget, Qt::LeftButton, {}, band);
  EXPECT_EQ(widget->Image().finding, u"2/2 終点の先の線は線色が違います（2 → 5）");
  // A dialog change makes a new picture, which keeps the finding the user reached.
  s.Type("Edit1_2", "1");
  s.PanePicture();
  EXPECT_EQ(widget->Image().finding, u"2/2 終点の先の線は線色が違います（2 → 5）");
  QTest::mouseClick(widget, Qt::LeftButton, {}, band);
  EXPECT_EQ(widget->Image().finding, u"1/2 始点より手前の 2.000 実寸mm は消えます");
  // A click on the picture is no click on the band.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, 10));
  EXPECT_EQ(widget->Image().finding, u"1/2 始点より手前の 2.000 実寸mm は消えます");
}

struct OkCase {
  const char* name;
  bool curve;
  int countIndex;
  const char16_t* solid;
  const char16_t* blank;
  const char16_t* message;
};
// Each case but the last breaks more than one rule, so the message shown proves the order of the
// checks. With 20 and an empty blank the period is also longer than the curve of 12, yet the blank
// is told. In the last case 10 + 2.5 = 12.5 is just over 12.
constexpr OkCase kOkCases[] = {
    {"NoCurveIsToldFirst", false, -1, u"", u"", kNoCurve},
    {"NoCountBeforeAnyPitch", true, -1, u"", u"", kNoCount},
    {"ZeroBlankBeforeTooLarge", true, 0, u"20", u"", kZeroBlank},
    {"PeriodLongerThanCurve", true, 0, u"10", u"2.5", kTooLarge},
};

TEST(Dialog, RefusedOkShowsTheFirstFailingMessageOnly) {
  for (const OkCase& c : kOkCases) {
    SCOPED_TRACE(c.name);
    Session s;
    if (c.curve) s.WriteCurve();
    TForm1& form = s.Open();
    s.Find<QComboBox>("CB1")->setCurrentIndex(c.countIndex);
    s.Type("Edit1_1", QString::fromUtf16(c.solid));
    s.Type("Edit1_2", QString::fromUtf16(c.blank));
    s.Click("Button1");

    EXPECT_EQ(s.messages, std::vector<std::u16string>{c.message});
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
  }
}

// The window's own box, as it shows: what standard error held by then and the box's text. It is
// closed from the box's own event loop, once that runs.
class BoxWatch : public QObject {
 public:
  explicit BoxWatch(const RedirectedStandardError& error) : error_(error) {
    qApp->installEventFilter(this);
  }
  ~BoxWatch() override { qApp->removeEventFilter(this); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;
  std::vector<std::pair<std::string, QString>> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && event->type() == QEvent::Show) {
      seen.emplace_back(error_.Written(), box->text());
      QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  const RedirectedStandardError& error_;
};

TEST(Dialog, RefusedOkIsOnStandardErrorByTheTimeItsBoxShows) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open(true);
  s.Find<QComboBox>("CB1")->setCurrentIndex(0);
  s.Type("Edit1_1", QStringLiteral("10"));
  s.Type("Edit1_2", QStringLiteral("2.5"));
  const RedirectedStandardError error(StandardErrorTo::File);
  ASSERT_TRUE(error.Active());
  BoxWatch watch(error);
  s.Click("Button1");

  // The line alone, by then; Qt's own warnings may follow it once the box is up.
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0].first, QString::fromUtf16(kTooLarge).toStdString() + "\n");
  EXPECT_EQ(watch.seen[0].second, QString::fromUtf16(kTooLarge));
  EXPECT_TRUE(form.isVisible());
}

TEST(Dialog, RefusedOkAlreadyKeepsRowAndAttributeChoiceButNotBothEnds) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();
  s.Click("RB5");
  s.Click("RadioButton2");
  s.Click("CheckBox1");
  s.Click("Button1");

  EXPECT_EQ(s.messages, std::vector<std::u16string>{kZeroBlank});
  EXPECT_EQ(TDashRunTestAccess::selN(form.Binding().TestDoor()), 5);
  EXPECT_EQ(TDashRunTestAccess::selA(form.Binding().TestDoor()), 1);
  EXPECT_EQ(TDashRunTestAccess::hosei(form.Binding().TestDoor()), 0);
  EXPECT_FALSE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
}

TEST(Dialog, AcceptedOkWritesBothFilesAndCloses) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();
  s.Click("RB2");
  s.Type("Edit2_1", QStringLiteral("3"));
  s.Type("Edit2_2", QStringLiteral("2"));
  s.Type("Edit2c", QStringLiteral("\"fine dots\""));
  s.Click("Button1");

  EXPECT_TRUE(s.messages.empty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
  EXPECT_EQ(s.Find<QLabel>("LabelM")->text(), QStringLiteral("ファイル生成中です"));
  // The row typed in the window is the pattern drawn and the row saved.
  const std::string answer = s.Bytes(u"JWC_TEMP.TXT");
  EXPECT_EQ(answer.substr(0, 7), "\xEF\xBB\xBFhd\r\n");
  EXPECT_NE(answer.find("\r\n0 0 3 0\r\n5 0 8 0\r\n10 0 12 0\r\n"), std::string::npos) << answer;
  SettingsText want = SettingsText::Defaults();
  want[SettingsText::kRow] = u"2";
  want[SettingsText::PitchLine(2, 1)] = u"3";
  want[SettingsText::PitchLine(2, 2)] = u"2";
  want[SettingsText::CommentLine(2)] = u"\"fine dots\"";
  EXPECT_EQ(s.Bytes(u"q208.dat"), want.Utf8Bytes());
}

TEST(Dialog, EnterPressesOkFromEveryKindOfControl) {
  // Cancel is left out, as it takes Enter for itself; that is tried with the other ways out below.
  const char* controls[] = {"Edit1_1", "Edit20_8",     "Edit3c",    "CB1",    "RB1",
                            "RB20",    "RadioButton2", "CheckBox1", "Button1"};
  for (const char* name : controls) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(std::string(name) + (key == Qt::Key_Return ? " Return" : " Enter"));
      // A new session for each control and key, so an earlier message cannot pass for this one's.
      Session s;
      s.Open();
      QWidget* control = s.Find<QWidget>(name);
      control->setFocus();
      QTest::keyClick(control, key);
      // Without a curve, OK answers with its first message and the dialog stays.
      EXPECT_EQ(s.messages, std::vector<std::u16string>{kNoCurve});
    }
  }
}

TEST(Dialog, EnterAcceptsFromAPitchBox) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();
  s.Type("Edit1_1", QStringLiteral("3"));
  s.Type("Edit1_2", QStringLiteral("2"));
  QTest::keyClick(s.Find<QLineEdit>("Edit1_2"), Qt::Key_Return);

  EXPECT_TRUE(s.messages.empty());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
}

// Every way out without an accepted OK, after the table was edited.
TEST(Dialog, LeavingWithoutOkChangesNeitherFile) {
  struct Way {
    const char* name;
    void (*leave)(Session&);
  };
  const Way ways[] = {
      {"EscapeInPitchBox",
       [](Session& s) { QTest::keyClick(s.Find<QLineEdit>("Edit1_2"), Qt::Key_Escape); }},
      {"EscapeInCountBox",
       [](Session& s) { QTest::keyClick(s.Find<QComboBox>("CB1"), Qt::Key_Escape); }},
      {"CancelClicked", [](Session& s) { s.Click("Button2"); }},
      {"EnterOnFocusedCancel",
       [](Session& s) {
         QPushButton* cancel = s.Find<QPushButton>("Button2");
         cancel->setFocus();
         QTest::keyClick(cancel, Qt::Key_Return);
       }},
      {"WindowClosed", [](Session& s) { s.Form().close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Session s;
    s.WriteCurve();
    SettingsText dat = SettingsText::Defaults();
    dat[SettingsText::PitchLine(1, 1)] = u"4";
    s.WriteSettings(dat);
    const std::string exchangeBefore = s.Bytes(u"JWC_TEMP.TXT");
    const std::string settingsBefore = s.Bytes(u"q208.dat");

    TForm1& form = s.Open();
    s.Find<QComboBox>("CB1")->setCurrentIndex(1);
    s.Type("Edit1_2", QStringLiteral("2"));
    s.Click("CheckBox1");
    way.leave(s);

    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(TDashRunTestAccess::OKflag(form.Binding().TestDoor()));
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(s.Bytes(u"JWC_TEMP.TXT"), exchangeBefore);
    EXPECT_EQ(s.Bytes(u"q208.dat"), settingsBefore);
  }
}

TEST(Dialog, AccessKeysChooseRowsAndPressButtons) {
  struct KeyCase {
    Qt::Key key;
    const char* row;
  };
  // Samples of a run of keys that goes from the digits on to the letters: 9 is row 9, A row 10 and
  // K, the eleventh letter, row 20.
  const KeyCase cases[] = {{Qt::Key_K, "RB20"}, {Qt::Key_A, "RB10"}, {Qt::Key_9, "RB9"}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.row);
    Session s;
    TForm1& form = s.Open();
    // Shortcuts reach the active window only, so the key waits until the form is that.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, c.key, Qt::AltModifier);
    // An access key clicks its button a moment later, as a press the user can see.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.Find<QRadioButton>(c.row)->isChecked(); }));
    EXPECT_FALSE(s.Find<QRadioButton>("RB1")->isChecked());
  }

  // Alt+Y stands for a press of OK; with no exchange file, its first message is the proof that it
  // arrived.
  Session s;
  TForm1& form = s.Open();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_Y, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.messages.empty(); }));
  EXPECT_EQ(s.messages, std::vector<std::u16string>{kNoCurve});
}

TEST(Dialog, TypingStopsAtTheLimitWhileASavedLongerTextShowsWhole) {
  Session s;
  SettingsText dat = SettingsText::Defaults();
  // One character over the limit of 8.
  dat[SettingsText::PitchLine(1, 2)] = u"123456789";
  s.WriteSettings(dat);
  s.Open();

  s.Type("Edit1_1", QStringLiteral("123456789"));
  EXPECT_EQ(s.Find<QLineEdit>("Edit1_1")->text(), QStringLiteral("12345678"));

  QLineEdit* saved = s.Find<QLineEdit>("Edit1_2");
  EXPECT_EQ(saved->text(), QStringLiteral("123456789"));
  saved->setFocus();
  // Moves the cursor behind the last character without selecting, so the next key would be added
  // and not replace the text.
  saved->end(false);
  QTest::keyClicks(saved, QStringLiteral("0"));
  EXPECT_EQ(saved->text(), QStringLiteral("123456789"));
  // The text is now 8 long and the ordinary limit holds again, so the 9 typed next is refused.
  QTest::keyClick(saved, Qt::Key_Backspace);
  QTest::keyClicks(saved, QStringLiteral("9"));
  EXPECT_EQ(saved->text(), QStringLiteral("12345678"));

  s.Type("Edit1c", QString(81, QLatin1Char('c')));
  EXPECT_EQ(s.Find<QLineEdit>("Edit1c")->text(), QString(80, QLatin1Char('c')));
}

// Longer than a line edit holds unless told otherwise.
TEST(Dialog, LongSavedTextsComeBackWholeAfterOk) {
  // A QLineEdit holds 32767 characters by default, so 40000 would be cut. The comment reaches the
  // same length with 10000 times four characters.
  const std::u16string pitch(40000, u'7');
  std::u16string comment;
  for (int i = 0; i < 10000; ++i) comment += u"破線ab";
  Session s;
  s.WriteCurve();
  SettingsText dat = SettingsText::Defaults();
  // Row 1 is the chosen row and has to pass the checks; the long texts sit in row 4, which is only
  // carried through.
  dat[SettingsText::PitchLine(1, 1)] = u"3";
  dat[SettingsText::PitchLine(1, 2)] = u"2";
  dat[SettingsText::PitchLine(4, 5)] = pitch;
  dat[SettingsText::CommentLine(4)] = comment;
  s.WriteSettings(dat);
  s.Open();

  EXPECT_EQ(s.Find<QLineEdit>("Edit4_5")->text().size(), 40000);
  EXPECT_EQ(s.Find<QLineEdit>("Edit4c")->text().size(), 40000);
  s.Click("Button1");
  ASSERT_TRUE(s.messages.empty());
  const SettingsText saved = SettingsText::Saved(s.Bytes(u"q208.dat"));
  ASSERT_EQ(saved.Count(), kSettingsLines);
  // Compared as truth values: a failure would print 40000 characters twice.
  EXPECT_TRUE(saved[SettingsText::PitchLine(4, 5)] == pitch);
  EXPECT_TRUE(saved[SettingsText::CommentLine(4)] == comment);
}

// Presses `key` where the focus is and names where it went; empty when no control has it, which
// fails the test rather than ending the program.
QString PressOnFocused(Qt::Key key) {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) {
    ADD_FAILURE() << "no control has the focus";
    return {};
  }
  QTest::keyClick(focused, key);
  focused = QApplication::focusWidget();
  return focused ? focused->objectName() : QString();
}

TEST(Dialog, TabFollowsTheRowsThenTheComments) {
  Session s;
  s.Open();
  s.Find<QWidget>("RadioButton1")->setFocus();
  std::vector<QString> seen;
  seen.reserve(14);
  for (int i = 0; i < 14; ++i) seen.push_back(PressOnFocused(Qt::Key_Tab));
  // The rows' radio buttons count as one stop, at the chosen RB1, so CB2 follows Edit1_8 and RB2
  // is passed over. Comment boxes do not come between rows either.
  const std::vector<QString> want = {"RB1",     "CB1",     "Edit1_1", "Edit1_2", "Edit1_3",
                                     "Edit1_4", "Edit1_5", "Edit1_6", "Edit1_7", "Edit1_8",
                                     "CB2",     "Edit2_1", "Edit2_2", "Edit2_3"};
  EXPECT_EQ(seen, want);

  s.Find<QWidget>("Button1")->setFocus();
  // Going backwards from OK shows the other end of the order: the comments come after the last
  // row, with Edit20c just before CheckBox1.
  EXPECT_EQ(PressOnFocused(Qt::Key_Backtab), QStringLiteral("CheckBox1"));
  EXPECT_EQ(PressOnFocused(Qt::Key_Backtab), QStringLiteral("Edit20c"));
}

}  // namespace
