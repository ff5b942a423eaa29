// Starts the desktop program: Qt's Russian captions, the application folder claimed for this
// window alone, the main window with its load step, then the event loop until it closes.
#include <QApplication>

#include "base/places.h"
#include "engine/random.h"
#include "ui/main_window.h"
#include "ui/qt_russian.h"
#include "ui/resources.h"
#include "ui/single_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Parlovex"));
  QApplication::setDesktopFileName(QStringLiteral("parlovex"));
  QApplication::setWindowIcon(pvx::ui::AppIcon());

  // Standard buttons and choosers in Russian ("Да", "Нет", "Отмена", ...).
  pvx::ui::InstallQtRussian();

  // One window per application folder; the lock is held until the program ends.
  const std::filesystem::path folder = pvx::ExecutableFolder();
  pvx::FolderLock folderLock;
  if (!pvx::ui::ClaimApplicationFolder(folder, folderLock)) return 1;

  pvx::ClockRandom random;
  pvx::ui::MainW window(folder, random);
  // A settings dialog opened by the load step, before the window is shown, must not end the
  // program when it closes.
  QApplication::setQuitOnLastWindowClosed(false);
  window.Start();
  QApplication::setQuitOnLastWindowClosed(true);
  window.show();
  return QApplication::exec();
}
