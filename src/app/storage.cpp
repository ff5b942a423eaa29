// Loading, saving, backing up and staging the base files (Core members). Every step is
// failure-tolerant: a failing removal or copy is skipped and only noted in the failure record.
//
// Stored files, backups and staging copies are never removed before they are replaced: a copy
// writes a temporary file and renames it over its target, so a copy whose source is missing, a
// full disk or a folder without write access leaves the previous file whole. The working copy
// alone is removed before a load, so that a failed load never leaves the old base in use.
#include <string>
#include <system_error>

#include "app/core.h"
#include "common/text_file.h"
#include "common/texts.h"

namespace pvx {

namespace {

// Copies a file of the stored base `baseName`. A name that cannot be a folder name, and a path
// that cannot even be looked up (a name too long for the file system), count as a missing file.
FsError CopyFromStored(const Places& places, const std::string& baseName, std::string_view file,
                       const std::filesystem::path& target) {
  const auto source = places.StoredFile(baseName, file);
  if (!source) return FsError::FileNotFound;
  const FsError e = CopyFile(*source, target);
  if (e == FsError::Other) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(*source, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return FsError::FileNotFound;
  }
  return e;
}

FsError CopyToStored(const Places& places, const std::string& baseName, std::string_view file) {
  const auto target = places.StoredFile(baseName, file);
  if (!target) return FsError::FileNotFound;
  return CopyFile(places.AppFile(file), *target);
}

}  // namespace

void Core::CopyBase() {
  failure_.Note(RemoveFile(places_.AppFile(kWordList)));
  failure_.Note(RemoveFile(places_.AppFile(kSentList)));
  failure_.Clear();  // a working copy that was not there is no failure of the load
  failure_.Note(CopyFromStored(places_, state_.BaseName, kWordList, places_.AppFile(kWordList)));
  failure_.Note(CopyFromStored(places_, state_.BaseName, kSentList, places_.AppFile(kSentList)));
  // The settings dialog may load another base (re-entering the loader and this operation); what
  // follows uses the name and the backup switch that it left.
  if (failure_.Last() == FsError::FileNotFound) window_.OpenSettingsDialog();
  window_.SetCaption(std::string(text::kTitle) + " - [" + state_.BaseName + "]");
  if (state_.BackupOn == 1) CBak();
}

void Core::UpdQuest() {
  if (!window_.Question(W("Сохранить изменения текущей базы [") + state_.BaseName + "] ?",
                        std::string(text::kTitle))) {
    return;
  }
  // The stored folder is not made when it is missing: such a save writes nothing.
  failure_.Note(CopyToStored(places_, state_.BaseName, kWordList));
  failure_.Note(CopyToStored(places_, state_.BaseName, kSentList));
}

void Core::CBak() {
  failure_.Note(CopyFromStored(places_, state_.BaseName, kWordList, places_.AppFile(kWordBackup)));
  failure_.Note(CopyFromStored(places_, state_.BaseName, kSentList, places_.AppFile(kSentBackup)));
}

void Core::appendCopy(const std::string& path) {
  failure_.Note(RemoveFile(places_.AppFile(kSentList)));
  failure_.Note(RemoveFile(places_.AppFile(kWordList)));
  failure_.Note(CopyFromStored(places_, path, kWordList, places_.AppFile(kWordList)));
  failure_.Note(CopyFromStored(places_, path, kSentList, places_.AppFile(kSentList)));
  failure_.Note(CopyFromStored(places_, path, kWordList, places_.AppFile(kWordStaging)));
  failure_.Note(CopyFromStored(places_, path, kSentList, places_.AppFile(kSentStaging)));
}

void Core::appendRem(const std::string& path) {
  // The import's final copy replaces the stored files of `path` crash-safely, so they are kept
  // until then: removing them here would leave the base without its files if that copy failed.
  // The staging copies made by appendCopy still hold the base as it was before the import.
  (void)path;
}

void Core::ReloadBase() {
  if (window_.Question(W("Перезагрузить базу [") + state_.BaseName + "] ?",
                       std::string(text::kTitle))) {
    CopyBase();
  }
}

void Core::DiscardAtClose() {
  UpdQuest();
  failure_.Note(RemoveFile(places_.AppFile(kSentList)));
  failure_.Note(RemoveFile(places_.AppFile(kWordList)));
}

bool Core::CloseRequested() {
  if (!window_.Question(W("Закончить диалог ?"), std::string(text::kTitle))) return false;
  DiscardAtClose();
  return true;
}

}  // namespace pvx
