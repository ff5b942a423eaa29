// Where the program's files live: the application folder, the working copy, the stored bases,
// the backups, the staging copies and the settings file. Names are matched without regard to
// letter case (Latin and Cyrillic alike) and created under their proper spelling.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pvx {

// File names, as the program creates them.
inline constexpr std::string_view kSentList = "SentList.dat";
inline constexpr std::string_view kWordList = "WordList.dat";
inline constexpr std::string_view kSentBackup = "SentList.BAK";
inline constexpr std::string_view kWordBackup = "WordList.BAK";
inline constexpr std::string_view kSentStaging = "SentList.bk1";
inline constexpr std::string_view kWordStaging = "WordList.bk1";
inline constexpr std::string_view kSettingsName = "PVX.ini";
inline constexpr std::string_view kBasePrefix = "Base";

// The files that commits change, in the application folder and in the base folders: what
// recovery may take from a change record there (common/file_commit.h).
inline constexpr std::string_view kPairFiles[] = {kSentList,   kWordList,    kSentBackup,
                                                  kWordBackup, kSentStaging, kWordStaging};

class Places {
 public:
  explicit Places(std::filesystem::path applicationFolder);

  const std::filesystem::path& ApplicationFolder() const { return folder_; }

  // The entry `name` (Windows-1251) of `folder`: an existing entry whose name equals it without
  // regard to letter case (the exact spelling preferred), or else `folder` / `name` spelt as
  // given, for creating it.
  std::filesystem::path Resolve(const std::filesystem::path& folder, std::string_view name) const;

  // A file of the application folder: the working copy, backups, staging copies, settings.
  std::filesystem::path AppFile(std::string_view name) const { return Resolve(folder_, name); }
  std::filesystem::path SettingsFile() const { return AppFile(kSettingsName); }

  // The folder "Base" + name of a stored base, or nothing when the name is not a plain folder
  // name part (it holds "/", "\\" or a NUL byte, or is "." or "..").
  std::optional<std::filesystem::path> StoredBase(std::string_view baseName) const;

  // A file of a stored base; nothing when the base name is not usable.
  std::optional<std::filesystem::path> StoredFile(std::string_view baseName,
                                                  std::string_view file) const;

 private:
  std::filesystem::path folder_;
};

// Folder path of the running executable.
std::filesystem::path ExecutableFolder();

}  // namespace pvx
