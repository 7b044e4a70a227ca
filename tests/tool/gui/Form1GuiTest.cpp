// The real window, driven offscreen by mouse and keys as a user would, with its two files in a
// private folder beside a pretend executable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/Snippet.h"
#include "tool/Form1.h"

namespace {

// A straight curve 12 long that starts at indicated point 1.
constexpr char16_t kCurve[] = u"hp1 0 0\r\n0 0 12 0\r\n";

constexpr char16_t kNoCurve[] =
    u"曲線の長さが計測されていません。キャンセルをして再選択して下さい。";
constexpr char16_t kNoCount[] = u"指定した線種のピッチの数を選択して下さい。";
constexpr char16_t kZeroBlank[] = u"空白部のピッチは0指定しないで下さい。";
constexpr char16_t kTooLarge[] = u"指定した線種のピッチが大きすぎます。";

int CountLine(int row) { return 5 + 10 * (row - 1); }
int PitchLine(int row, int k) { return CountLine(row) + k; }
int CommentLine(int row) { return 14 + 10 * (row - 1); }

// The 205 lines of a settings file at their defaults, [1]..[205] by line number.
std::vector<std::u16string> DefaultSettings() {
  std::vector<std::u16string> lines(206);
  lines[1] = u"50";
  lines[2] = u"50";
  lines[3] = u"1";
  lines[4] = u"0";
  for (int r = 1; r <= 20; ++r) lines[static_cast<std::size_t>(CountLine(r))] = u"0";
  lines[205] = u"0";
  return lines;
}

// One run of the window in its own folder. Messages are recorded instead of shown.
class Session {
 public:
  void WriteCurve() { WriteTextAs(folder_.File(u"JWC_TEMP.TXT"), kCurve); }

  void WriteSettings(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (std::size_t i = 1; i < lines.size(); ++i) text += lines[i] + u"\r\n";
    WriteTextAs(folder_.File(u"q208.dat"), text);
  }

  TForm1& Open() {
    form_ = std::make_unique<TForm1>(QString::fromStdU16String(folder_.File(u"q208")));
    form_->Run().Sinks.ShowMessage = [this](const std::u16string& m) { messages.push_back(m); };
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    return *form_;
  }

  TForm1& Form() { return *form_; }

  template <class T>
  T* Find(const QString& name) {
    T* w = form_->findChild<T*>(name);
    if (w == nullptr) {
      ADD_FAILURE() << "no control " << name.toStdString();
      std::abort();
    }
    return w;
  }

  void Type(const QString& name, const QString& text) {
    auto* edit = Find<QLineEdit>(name);
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }

  void Click(const QString& name) {
    QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton);
  }

  std::string Bytes(std::u16string_view name) const { return ReadBytes(folder_.File(name)); }

  std::vector<std::u16string> messages;

 private:
  TempFolder folder_;
  std::unique_ptr<TForm1> form_;
};

// The lines of a settings file as written, [1]..[n] by line number, without the byte-order mark.
std::vector<std::string> SavedLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  std::size_t at = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(bytes.substr(at, end - at));
  }
  return lines;
}

QString Name(const char* prefix, int r) { return QString::fromLatin1(prefix) + QString::number(r); }
QString PitchName(int r, int k) { return QStringLiteral("Edit%1_%2").arg(r).arg(k); }

TEST(Dialog, StartsWithDefaultsWithoutSettingsFile) {
  Session s;
  s.WriteCurve();
  TForm1& form = s.Open();

  EXPECT_EQ(form.windowTitle(), QString::fromUtf16(kAppTitle));
  EXPECT_EQ(form.pos(), QPoint(50, 50));
  EXPECT_EQ(form.size(), QSize(471, 363));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Find<QRadioButton>(Name("RB", r))->isChecked(), r == 1);
    EXPECT_EQ(s.Find<QComboBox>(Name("CB", r))->currentText(), QStringLiteral("2"));
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(s.Find<QLineEdit>(PitchName(r, k))->text().isEmpty());
    EXPECT_TRUE(s.Find<QLineEdit>(QStringLiteral("Edit%1c").arg(r))->text().isEmpty());
  }
  EXPECT_TRUE(s.Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_FALSE(s.Find<QRadioButton>("RadioButton2")->isChecked());
  EXPECT_FALSE(s.Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(s.Find<QLabel>("LabelB1")->text(), QStringLiteral("長さ：12.000 実寸mm"));
  EXPECT_TRUE(s.Find<QLabel>("LabelM")->text().isEmpty());
}

TEST(Dialog, StartsFromSettingsFile) {
  Session s;
  std::vector<std::u16string> dat = DefaultSettings();
  dat[1] = u"120";
  dat[2] = u"80";
  dat[3] = u"7";
  dat[4] = u"1";
  dat[CountLine(7)] = u"2";
  dat[PitchLine(7, 3)] = u"1.5";
  dat[CommentLine(7)] = u"一点鎖線";
  dat[205] = u"1";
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
    std::vector<std::u16string> dat = DefaultSettings();
    dat[1] = c.left;
    dat[2] = c.top;
    dat[PitchLine(1, 1)] = u"3";
    dat[PitchLine(1, 2)] = u"2";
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
    const std::vector<std::string> saved = SavedLines(s.Bytes(u"q208.dat"));
    ASSERT_EQ(saved.size(), 206u);
    EXPECT_EQ(saved[1], std::to_string(opened.x()));
    EXPECT_EQ(saved[2], std::to_string(opened.y()));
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

struct OkCase {
  const char* name;
  bool curve;
  int countIndex;
  const char16_t* solid;
  const char16_t* blank;
  const char16_t* message;
};
constexpr OkCase kOkCases[] = {
    {"NoCurveIsToldFirst", false, -1, u"", u"", kNoCurve},
    {"NoCountBeforeAnyPitch", true, -1, u"", u"", kNoCount},
    {"ZeroBlankBeforeTooLarge", true, 0, u"20", u"", kZeroBlank},
    {"MalformedBlankCountsAsZero", true, 0, u"5", u"abc", kZeroBlank},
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
    EXPECT_FALSE(form.Run().OKflag);
  }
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
  EXPECT_EQ(form.Run().selN, 5);
  EXPECT_EQ(form.Run().selA, 1);
  EXPECT_EQ(form.Run().hosei, 0);
  EXPECT_FALSE(form.Run().OKflag);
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
  EXPECT_TRUE(form.Run().OKflag);
  EXPECT_EQ(s.Find<QLabel>("LabelM")->text(), QStringLiteral("ファイル生成中です"));
  EXPECT_EQ(s.Bytes(u"JWC_TEMP.TXT").substr(0, 7), "\xEF\xBB\xBFhd\r\n");
  const std::string dat = s.Bytes(u"q208.dat");
  // Position, row 2, current attributes, then row 1 untouched and row 2 as typed.
  std::string want =
      "\xEF\xBB\xBF"
      "50\r\n50\r\n2\r\n0\r\n"
      "0\r\n";
  for (int line = 0; line < 9; ++line) want += "\r\n";
  want += "0\r\n3\r\n2\r\n";
  EXPECT_EQ(dat.substr(0, want.size()), want);
  EXPECT_NE(dat.find("\r\n\"fine dots\"\r\n"), std::string::npos);
}

TEST(Dialog, EnterPressesOkFromEveryKindOfControl) {
  const char* controls[] = {"Edit1_1", "Edit20_8",     "Edit3c",    "CB1",    "RB1",
                            "RB20",    "RadioButton2", "CheckBox1", "Button1"};
  for (const char* name : controls) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(std::string(name) + (key == Qt::Key_Return ? " Return" : " Enter"));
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
  EXPECT_EQ(s.Bytes(u"JWC_TEMP.TXT").substr(0, 7), "\xEF\xBB\xBFhd\r\n");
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
    std::vector<std::u16string> dat = DefaultSettings();
    dat[PitchLine(1, 1)] = u"4";
    s.WriteSettings(dat);
    const std::string exchangeBefore = s.Bytes(u"JWC_TEMP.TXT");
    const std::string settingsBefore = s.Bytes(u"q208.dat");

    TForm1& form = s.Open();
    s.Find<QComboBox>("CB1")->setCurrentIndex(1);
    s.Type("Edit1_2", QStringLiteral("2"));
    s.Click("CheckBox1");
    way.leave(s);

    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Run().OKflag);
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
  const KeyCase cases[] = {{Qt::Key_K, "RB20"}, {Qt::Key_A, "RB10"}, {Qt::Key_9, "RB9"}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.row);
    Session s;
    TForm1& form = s.Open();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, c.key, Qt::AltModifier);
    // An access key clicks its button a moment later, as a press the user can see.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.Find<QRadioButton>(c.row)->isChecked(); }));
    EXPECT_FALSE(s.Find<QRadioButton>("RB1")->isChecked());
  }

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
  std::vector<std::u16string> dat = DefaultSettings();
  dat[PitchLine(1, 2)] = u"123456789";
  s.WriteSettings(dat);
  s.Open();

  s.Type("Edit1_1", QStringLiteral("123456789"));
  EXPECT_EQ(s.Find<QLineEdit>("Edit1_1")->text(), QStringLiteral("12345678"));

  QLineEdit* saved = s.Find<QLineEdit>("Edit1_2");
  EXPECT_EQ(saved->text(), QStringLiteral("123456789"));
  saved->setFocus();
  saved->end(false);
  QTest::keyClicks(saved, QStringLiteral("0"));
  EXPECT_EQ(saved->text(), QStringLiteral("123456789"));
  QTest::keyClick(saved, Qt::Key_Backspace);
  QTest::keyClicks(saved, QStringLiteral("9"));
  EXPECT_EQ(saved->text(), QStringLiteral("12345678"));

  s.Type("Edit1c", QString(81, QLatin1Char('c')));
  EXPECT_EQ(s.Find<QLineEdit>("Edit1c")->text(), QString(80, QLatin1Char('c')));
}

// Longer than a line edit holds unless told otherwise.
TEST(Dialog, LongSavedTextsComeBackWholeAfterOk) {
  const std::u16string pitch(40000, u'7');
  std::u16string comment;
  for (int i = 0; i < 10000; ++i) comment += u"破線ab";
  Session s;
  s.WriteCurve();
  std::vector<std::u16string> dat = DefaultSettings();
  dat[PitchLine(1, 1)] = u"3";
  dat[PitchLine(1, 2)] = u"2";
  dat[PitchLine(4, 5)] = pitch;
  dat[CommentLine(4)] = comment;
  s.WriteSettings(dat);
  s.Open();

  EXPECT_EQ(s.Find<QLineEdit>("Edit4_5")->text().size(), 40000);
  EXPECT_EQ(s.Find<QLineEdit>("Edit4c")->text().size(), 40000);
  s.Click("Button1");
  ASSERT_TRUE(s.messages.empty());
  const std::vector<std::string> saved = SavedLines(s.Bytes(u"q208.dat"));
  ASSERT_EQ(saved.size(), 206u);
  EXPECT_TRUE(saved[static_cast<std::size_t>(PitchLine(4, 5))] == std::string(40000, '7'));
  EXPECT_TRUE(saved[static_cast<std::size_t>(CommentLine(4))] ==
              QString::fromStdU16String(comment).toStdString());
}

TEST(Dialog, TabFollowsTheRowsThenTheComments) {
  Session s;
  s.Open();
  s.Find<QWidget>("RadioButton1")->setFocus();
  std::vector<QString> seen;
  for (int i = 0; i < 14; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen.push_back(QApplication::focusWidget()->objectName());
  }
  const std::vector<QString> want = {"RB1",     "CB1",     "Edit1_1", "Edit1_2", "Edit1_3",
                                     "Edit1_4", "Edit1_5", "Edit1_6", "Edit1_7", "Edit1_8",
                                     "CB2",     "Edit2_1", "Edit2_2", "Edit2_3"};
  EXPECT_EQ(seen, want);

  s.Find<QWidget>("Button1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("CheckBox1"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Edit20c"));
}

}  // namespace
