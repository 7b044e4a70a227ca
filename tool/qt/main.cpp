// The program: one window, one run, then the end. The tool takes no arguments of its own; its
// files are found beside the executable, wherever it was copied and started from.
#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "common/MyFunc.h"
#include "common/Platform.h"
#include "tool/qt/Form1.h"

int main(int argc, char* argv[]) {
  // Without a display QApplication aborts the process, which a host cannot tell from a crash.
  // Exit code 1, as when an OK could not be written: the exchange file and the settings are
  // left as they were. A platform named outright (offscreen, for one) is the caller's choice.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if ((platform == nullptr || *platform == '\0') && !DisplayReachable()) {
    std::fputs("q208: the window needs a display, and none can be opened.\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q208"));
  QApplication::setApplicationDisplayName(QString::fromUtf16(kAppTitle));
  QApplication::setStyle(QStringLiteral("Fusion"));

  FollowUserNumberFormat();

  TForm1 form(QString::fromStdU16String(ExecutablePath()));
  form.show();
  const int loop = QApplication::exec();
  // Non-zero tells the host that the user's OK could not be written, not that it was cancelled.
  return loop != 0 ? loop : form.ExitCode();
}
