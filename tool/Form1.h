// The tool's only window, in Qt: the dialog of Form1Layout.h over one TDashRun. It reads its
// controls into the run's plain values, calls the run, and shows what the run leaves; every
// check and all output happen in the run.
//
//   first show            -> TDashRun::FormShow, then placed at Fmx, Fmy (or where it can be
//                            seen), controls filled
//   Button1 (OK, Enter)   -> controls into the run, TDashRun::Button1Click; closes when accepted
//   Button2 (Cancel, Esc) -> TDashRun::Button2Click, then closes
//   closing, by any way   -> controls into the run, TDashRun::FormClose(where the window is)
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string>

#include "tool/Form1Layout.h"
#include "tool/Unit1.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // exePath: the executable whose folder holds the exchange file and the settings file.
  explicit TForm1(const QString& exePath, QWidget* parent = nullptr);
  ~TForm1() override;

  // The run behind the window. Replacing Run().Sinks.ShowMessage lets a test record the
  // messages instead of blocking in a modal box.
  TDashRun& Run() { return run_; }
  // True once the selection is read and measured and the window shows its length.
  bool SelectionRead() const { return read_; }

  // The modal box the run's messages appear in: the text, one OK button, the title as caption.
  void ShowMessage(const std::u16string& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Button1Click();
  void Button2Click();

  // Makes every control of the layout, in its order, and sets the Tab order to match.
  void BuildWindow();
  // Moves the window to the saved place, or where it can be seen when the title bar would not.
  void PlaceWindow();
  // Remembers a control the handlers need under its name or its row and position.
  void Keep(const TControlSpec& entry, QWidget* control);
  static void ShowWhole(QLineEdit* edit, const std::u16string& text);
  void ShowStatus(const std::u16string& text);
  void ShowRunValues();
  void ShowRunLabels();
  void ReadControls();
  // The long part of the start-up, once: after the window was first painted, or before
  // anything that needs the curve, should the user get there first.
  void ReadSelection();

  TDashRun run_;
  QString exePath_;
  bool shown_ = false;
  bool readPosted_ = false;
  bool read_ = false;
  bool closed_ = false;

  // The controls the handlers read or set; the rest live on as children of the window.
  QLabel* LabelB1 = nullptr;
  QLabel* LabelM = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

  // Row r of the pattern table at index r, pitch position k at index k; index 0 stays empty
  // so the numbers match the control names.
  std::array<QRadioButton*, kPatternRows + 1> RB{};
  std::array<QComboBox*, kPatternRows + 1> CB{};
  std::array<std::array<QLineEdit*, kPitchesPerRow + 1>, kPatternRows + 1> Edit{};
  std::array<QLineEdit*, kPatternRows + 1> EditC{};
};
