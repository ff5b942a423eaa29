// Starts the desktop program: Qt's Russian captions, the application folder chosen and claimed
// for this window alone, the main window with its load step, then the event loop until it
// closes. "--version" and "--help" answer on the terminal, without a display.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/app_folder.h"
#include "base/places.h"
#include "common/texts.h"
#include "engine/random.h"
#include "ui/main_window.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/qt_russian.h"
#include "ui/resources.h"
#include "ui/single_window.h"

namespace {

constexpr std::string_view kUsage =
    "usage: parlovex [--help | --version]\n"
    "  Opens the conversation window. The settings file PVX.ini, the working copy and the\n"
    "  bases are kept beside the program when it may write its folder (a build folder or a\n"
    "  portable folder), and otherwise, as when it is installed from the package, in\n"
    "  $XDG_DATA_HOME/Parlovex (by default ~/.local/share/Parlovex).\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    return std::printf("parlovex %s\n", PVX_VERSION) < 0 || std::fflush(stdout) != 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    return std::fwrite(kUsage.data(), 1, kUsage.size(), stdout) != kUsage.size() ||
           std::fflush(stdout) != 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Parlovex"));
  QApplication::setDesktopFileName(QStringLiteral("parlovex"));
  QApplication::setWindowIcon(pvx::ui::AppIcon());

  // Standard buttons and choosers in Russian ("Да", "Нет", "Отмена", ...).
  pvx::ui::InstallQtRussian();

  // The program's own folder, or the user's data folder when it cannot work there; a box
  // names the real cause when neither can be had.
  pvx::Env& env = pvx::Env::Default();  // every step of the file system the program takes
  const std::filesystem::path programFolder = pvx::ExecutableFolder();
  const pvx::ApplicationFolderChoice choice = pvx::ChooseApplicationFolder(
      programFolder, pvx::UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")), env);
  const auto failed = [](const std::string& text) {
    pvx::ui::ShowError(nullptr, pvx::ui::ToQt(text),
                       pvx::ui::ToQt(std::string(pvx::text::kTitle)));
    return 1;
  };
  if (choice.folder.empty()) return failed(choice.failure);
  const std::filesystem::path& folder = choice.folder;

  // One window per application folder; the lock is held until the program ends. A data
  // folder gets its first settings file under the lock.
  pvx::FolderLock folderLock;
  if (!pvx::ui::ClaimApplicationFolder(folder, folderLock)) return 1;
  if (!choice.own) {
    const std::string seeded = pvx::SeedApplicationFolder(folder, programFolder, env);
    if (!seeded.empty()) return failed(seeded);
  }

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
