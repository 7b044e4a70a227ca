// The tool's only window in Qt: the dialog of Form1Layout.h made of Qt widgets. What it shows
// and what its events do are Form1Bind.h's; here are only the widgets and Qt's events.
#pragma once

#include <QButtonGroup>
#include <QString>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "tool/Form1Bind.h"

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // exePath: the executable whose folder holds the exchange file and the settings file.
  explicit TForm1(const QString& exePath, QWidget* parent = nullptr);
  ~TForm1() override;

  // True once the selection is read and measured and the window shows its length.
  bool SelectionRead() const { return binding_.SelectionRead(); }
  // What the program returns to the host once the window has closed.
  int ExitCode() const { return binding_.ExitCode(); }
  // The binding behind the window, for a test to wait on the preview pane or, through its test
  // door, to record the run's messages instead of blocking in a modal box.
  TDialogBinding& Binding() { return binding_; }

  // The modal box the run's messages appear in: the text, one OK button, the title as caption.
  void ShowMessage(const std::u16string& text);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The controls as the binding reaches them; both windows use the layout's word for them
  // (TControlSpec, Form1Controls), so one name finds the same thing in either.
  TControlAccess Controls();
  // Makes every control of the layout, in its order, and sets the Tab order to match.
  void BuildWindow();
  // One control of the layout, on its parent, which is made before it.
  QWidget* MakeControl(const TControlSpec& entry);
  // Each control's change to the binding, and the two buttons to their steps.
  void ConnectControls();
  // Moves the window to the saved place, or where it can be seen when the title bar would not.
  void PlaceWindow();
  void ShowStatus(const std::u16string& text);
  void Click(std::size_t button);
  void Button1Click();
  void Button2Click();
  // On the window's thread, after the pane's worker said a picture waits.
  void PreviewArrived();

  std::vector<QWidget*> controls_;       // one per entry of Form1Controls(), in its order
  std::map<int, QButtonGroup*> groups_;  // the option buttons' groups, by the layout's number
  TDialogBinding binding_;
  bool shown_ = false;
  bool readPosted_ = false;
  bool closed_ = false;
};
