// The program: one window, one run, then the end. The tool takes no arguments of its own; its
// files are found beside the executable, wherever it was copied and started from.
#include <QApplication>
#include <QLocale>
#include <QString>

#include "common/MyFunc.h"
#include "tool/Form1.h"

namespace {

// The length the dialog shows follows the user's regional number format; the exchange file
// never does. A separator Qt cannot give as one code unit keeps the usual one.
void TakeRegionalSeparators() {
  const QLocale region = QLocale::system();
  const QString decimal = region.decimalPoint();
  const QString group = region.groupSeparator();
  SetNumberSeparators(decimal.size() == 1 ? decimal.front().unicode() : u'.',
                      group.isEmpty()     ? u'\0'
                      : group.size() == 1 ? group.front().unicode()
                                          : u',');
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q208"));
  QApplication::setApplicationDisplayName(QString::fromUtf16(kAppTitle));
  QApplication::setStyle(QStringLiteral("Fusion"));
  TakeRegionalSeparators();

  // The executable's own path as the system knows it (/proc/self/exe on Linux), not argv[0]
  // or the working folder.
  TForm1 form(QCoreApplication::applicationFilePath());
  form.show();
  return QApplication::exec();
}
