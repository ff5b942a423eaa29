/*
 * Picks the folder the program keeps its files in and prepares it. ChooseApplicationFolder keeps
 * the program's own folder when that folder is writable and no settings file sits in the shared
 * data beside it. Otherwise it builds the user data folder (from UserDataFolder) with MakeFolders,
 * or returns a failure text for a box. Once a folder is chosen, SeedApplicationFolder gives it a
 * first settings file copied from a seed container, but only when it has none. Every check and
 * change goes through Env.
 */
#include "app/app_folder.h"

#include <system_error>
#include <vector>

#include "base/places.h"
#include "common/conversions.h"
#include "common/text_file.h"
#include "common/texts.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

// A path in a box's text: its name on the disk, in quotes.
std::string Named(const fs::path& path) { return W("«") + W(path.string()) + W("»"); }

// Makes `folder` and the missing folders above it.
FsError MakeFolders(const fs::path& folder, Env& env) {
  // Walks upward from `folder`, collecting each path that Inspect reports as FileNotFound. It
  // stops at the first existing path or at the root, and any other error returns at once. For
  // /h/u/.local/share/P with only /h/u present, `missing` holds P, share, .local, which are then
  // made in reverse, top first.
  std::vector<fs::path> missing;
  for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    EntryInfo info;
    const FsError e = env.Inspect(p, info);
    if (e == FsError::None) break;
    if (e != FsError::FileNotFound) return e;
    missing.push_back(p);
  }
  for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
    const FsError e = env.MakeFolder(*p);
    // FolderExists counts as success, so a folder that appeared after the walk does not fail the
    // run.
    if (e != FsError::None && e != FsError::FolderExists) return e;
  }
  std::error_code ec;
  // Catches a path that exists but is not a folder (the walk stopped at it) and a folder this
  // process may not write.
  if (!fs::is_directory(folder, ec)) return FsError::NotAFolder;
  return env.MayWrite(folder);
}

bool IsSeedContainer(const fs::path& file) {
  std::string bytes;
  // A seed container is a readable file whose first line is exactly "//". An unreadable or empty
  // file is not one.
  if (ReadFile(file, bytes) != FsError::None) return false;
  TextReader reader(bytes);
  std::string first;
  return reader.ReadLine(first) && first == "//";
}

fs::path SharedData(const fs::path& programFolder) {
  // lexically_normal folds the ".." of kSharedData: /usr/bin gives /usr/share/parlovex.
  return (programFolder / kSharedData).lexically_normal();
}

}  // namespace

std::optional<fs::path> UserDataFolder(const char* xdgDataHome, const char* home) {
  // Only absolute values count. An empty or relative XDG_DATA_HOME falls through to HOME, then to
  // nothing.
  if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "Parlovex";
  if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local/share/Parlovex";
  return std::nullopt;
}

ApplicationFolderChoice ChooseApplicationFolder(const fs::path& programFolder,
                                                const std::optional<fs::path>& dataFolder,
                                                Env& env) {
  EntryInfo shared;
  const bool installed =
      env.Inspect(Places(SharedData(programFolder)).SettingsFile(), shared) == FsError::None;
  const bool readOnly = env.MayWrite(programFolder) != FsError::None;
  // The own folder is used only when writable and not installed.
  if (!installed && !readOnly) return {programFolder, true, {}};

  // The read-only explanation is put in front of whichever failure text follows.
  const std::string said =
      readOnly ? W("Папка программы ") + Named(programFolder) +
                     W(" закрыта для записи: в ней нельзя ни распаковать базу, ни сохранить то, "
                       "чему научится программа. ")
               : std::string();
  const std::string end = W(" Parlovex не может работать без неё.");
  if (!dataFolder) {
    return {{}, false,
            said + W("Папку для настроек и баз найти не удалось: не задана переменная окружения "
                     "HOME.") + end};
  }
  const FsError made = MakeFolders(*dataFolder, env);
  if (made == FsError::None) return {*dataFolder, false, {}};
  return {{}, false,
          said + W("Папку для настроек и баз ") + Named(*dataFolder) +
              W(made == FsError::NoPermission ? " создать или записать не удалось. "
                                              : " создать не удалось. ") +
              W(FsErrorReasonRussian(made)) + end};
}

std::string SeedApplicationFolder(const fs::path& folder, const fs::path& programFolder,
                                  Env& env) {
  const Places places(folder);
  EntryInfo info;
  // Any result but FileNotFound, a read error included, leaves the folder as it is, so an existing
  // settings file is never overwritten.
  if (env.Inspect(places.SettingsFile(), info) != FsError::FileNotFound) return {};
  // Tried in order, beside the program then in the shared data. The first seed container ends the
  // loop whether its copy succeeds or fails. With none, the text is empty.
  for (const fs::path& from : {Places(programFolder).SettingsFile(),
                               Places(SharedData(programFolder)).SettingsFile()}) {
    if (!IsSeedContainer(from)) continue;
    const FsError e = CopyFile(from, places.SettingsFile(), env);
    if (e == FsError::None) return {};
    return W("Не удалось скопировать первый файл параметров ") + Named(from) + W(" в папку ") +
           Named(folder) + ". " + W(FsErrorReasonRussian(e));
  }
  return {};
}

}  // namespace pvx
