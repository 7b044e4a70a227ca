// The program: one window, one run, then the end. The tool takes no arguments of its own; its
// files are found beside the executable, wherever it was copied and started from.
#include <QApplication>
#include <QString>

#include "tool/Form1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q208"));
  QApplication::setApplicationDisplayName(QString::fromUtf16(kAppTitle));
  QApplication::setStyle(QStringLiteral("Fusion"));

  // The executable's own path as the system knows it (/proc/self/exe on Linux), not argv[0]
  // or the working folder.
  TForm1 form(QCoreApplication::applicationFilePath());
  form.show();
  return QApplication::exec();
}
