// Starts the desktop program: Qt's Russian captions, the main window with its load step, then
// the event loop until the window closes.
#include <QApplication>

#include "base/places.h"
#include "engine/random.h"
#include "ui/main_window.h"
#include "ui/qt_russian.h"
#include "ui/resources.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Parlovex"));
  QApplication::setDesktopFileName(QStringLiteral("parlovex"));
  QApplication::setWindowIcon(pvx::ui::AppIcon());

  // Standard buttons and choosers in Russian ("Да", "Нет", "Отмена", ...).
  pvx::ui::InstallQtRussian();

  pvx::ClockRandom random;
  pvx::ui::MainW window(pvx::ExecutableFolder(), random);
  // A settings dialog opened by the load step, before the window is shown, must not end the
  // program when it closes.
  QApplication::setQuitOnLastWindowClosed(false);
  window.Start();
  QApplication::setQuitOnLastWindowClosed(true);
  window.show();
  return QApplication::exec();
}
