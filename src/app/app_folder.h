// Where the program keeps its settings file, its working copy and its bases: the application
// folder. A program in a folder that it may write (the build folder, a portable folder of its
// user) works there, as it always has. A program that may not write its own folder, or one
// installed with its shared data (a package in /usr), works in the user's data folder
// ($XDG_DATA_HOME/Parlovex, by default ~/.local/share/Parlovex), made at the first start and
// seeded with the first settings file that came with the program: an installed program never
// writes beside itself, whoever starts it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/env.h"

namespace pvx {

// The package's shared data, relative to the folder of the installed program.
inline constexpr std::string_view kSharedData = "../share/parlovex";

struct ApplicationFolderChoice {
  std::filesystem::path folder;  // the application folder; empty when none could be had
  bool own = true;               // the program's own folder
  std::string failure;           // when `folder` is empty: the box's text (Windows-1251)
};

// The user's data folder of Parlovex, from the values of XDG_DATA_HOME and HOME (null when
// unset). A relative XDG_DATA_HOME is ignored, as the desktop's rules say; nothing when
// neither gives an absolute path.
std::optional<std::filesystem::path> UserDataFolder(const char* xdgDataHome, const char* home);

// Chooses the application folder for the program in `programFolder`, making the data folder
// `dataFolder` (and the folders above it) when the program cannot work in its own. The data
// folder must be one that this process may write.
ApplicationFolderChoice ChooseApplicationFolder(const std::filesystem::path& programFolder,
                                                const std::optional<std::filesystem::path>& dataFolder,
                                                Env& env);

// Gives the data folder `folder` its first settings file when it holds none: a copy of the
// first seed container that came with the program in `programFolder`, beside it or in its
// shared data. Without one nothing is copied (the loader then writes the defaults). The text
// of a box when the copy fails (Windows-1251), else empty. Run while the folder is locked.
std::string SeedApplicationFolder(const std::filesystem::path& folder,
                                  const std::filesystem::path& programFolder,
                                  Env& env);

}  // namespace pvx
