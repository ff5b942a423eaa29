// Loading, saving, backing up and staging the base files (Core members). Every step is
// failure-tolerant: a failing step is skipped and only noted in the failure record.
//
// Each pair of files (the working copy, the backups, the staging copies, a stored base) is
// replaced as a whole (common/file_commit.h): a copy whose source is missing, a full disk or a
// folder without write access leaves the previous pair whole, and a crash leaves the old pair
// or the new one, never one file of each. A stored base is read and written under its lock,
// once it has been settled (base/opening.h). The working copy alone is emptied when a load
// fails, so that a failed load never leaves the old base in use.
#include <string>

#include "app/core.h"
#include "app/storage_texts.h"
#include "base/opening.h"
#include "base/pair_commit.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "common/texts.h"

namespace pvx {

namespace {

// A stored base that cannot be opened, as a failure of reading its files: a name that cannot
// be a folder name, a path that cannot even be looked up (a name too long for the file system)
// and one that leads through something else than a folder count as a missing file.
FsError AsReadFailure(FsError opened) {
  switch (opened) {
    case FsError::NameTooLong:
    case FsError::NotAFolder:
      return FsError::FileNotFound;
    default:
      return opened;
  }
}

// Each file's copy fails by its source, or else by the writing they share.
void NoteCopy(FailureRecord& failure, const PairCopy& copy) {
  failure.Note(copy.word != FsError::None ? copy.word : copy.write);
  failure.Note(copy.sent != FsError::None ? copy.sent : copy.write);
}

}  // namespace

FsError Core::LockStored(const std::filesystem::path& folder, FolderLock& lock, bool forReading) {
  if (importLock_.Held() && folder == importFolder_) return FsError::None;
  const FsError e =
      forReading ? OpenBaseForReading(folder, lock, env_) : OpenBaseFolder(folder, lock, env_);
  if (e != FsError::ForeignRecord) return e;
  window_.ErrorBox(W(text::kForeignRecordIn) + Utf8ToCp1251(folder.filename().string()) + "]. " +
                       W(FsErrorReasonRussian(e)),
                   std::string(text::kTitle));
  return FsError::None;
}

void Core::TellUnopened(std::string_view what, FsError opened) {
  if (opened == FsError::Locked || opened == FsError::PendingChange ||
      opened == FsError::NoLocking) {
    window_.ErrorBox(W(what) + state_.BaseName + "]. " + W(FsErrorReasonRussian(opened)),
                     std::string(text::kTitle));
  }
}

void Core::CopyBase() {
  failure_.Clear();  // a working copy that was not there is no failure of the load
  const PairPaths working = PairIn(places_.ApplicationFolder(), kBaseFiles);
  const auto folder = places_.StoredBase(state_.BaseName);
  FsError opened = FsError::FileNotFound;
  {
    FolderLock lock(env_);
    if (folder) opened = LockStored(*folder, lock, true);
    PairCopy copy;
    if (opened == FsError::None) {
      copy = CopyPair(PairIn(*folder, kBaseFiles), working, true, env_);
    } else {
      copy.word = copy.sent = AsReadFailure(opened);
      copy.write = RemovePair(working, env_);
    }
    if (copy.write != FsError::None) {
      // The working copy could not be replaced: it goes, as its load failed.
      RemoveFile(working.word, env_);
      RemoveFile(working.sent, env_);
    }
    NoteCopy(failure_, copy);
  }
  TellUnopened(text::kCannotLoadBase, opened);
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
  const auto folder = places_.StoredBase(state_.BaseName);
  FolderLock lock(env_);
  const FsError opened = folder ? LockStored(*folder, lock, false) : FsError::FileNotFound;
  if (opened != FsError::None) {
    failure_.Note(AsReadFailure(opened));
    TellUnopened(text::kCannotSaveBase, opened);
    return;
  }
  NoteCopy(failure_, CopyPair(PairIn(places_.ApplicationFolder(), kBaseFiles),
                              PairIn(*folder, kBaseFiles), false, env_));
}

void Core::CBak() {
  const auto folder = places_.StoredBase(state_.BaseName);
  FolderLock lock(env_);
  const FsError opened = folder ? LockStored(*folder, lock, true) : FsError::FileNotFound;
  if (opened != FsError::None) {
    failure_.Note(AsReadFailure(opened));
    return;
  }
  NoteCopy(failure_, CopyPair(PairIn(*folder, kBaseFiles),
                              PairIn(places_.ApplicationFolder(), kBackupFiles), false, env_));
}

void Core::appendCopy(const std::string& path) {
  const PairPaths working = PairIn(places_.ApplicationFolder(), kBaseFiles);
  const auto folder = places_.StoredBase(path);
  FolderLock lock(env_);
  const FsError opened = folder ? LockStored(*folder, lock, true) : FsError::FileNotFound;
  if (opened != FsError::None) {
    failure_.Note(RemovePair(working, env_));
    failure_.Note(AsReadFailure(opened));
    return;
  }
  // The working copy becomes the target base; the staging copies keep it as it was, and stay
  // as they were when it cannot be read whole.
  const PairPaths stored = PairIn(*folder, kBaseFiles);
  const PairCopy copy = CopyPair(stored, working, true, env_);
  if (copy.write != FsError::None) failure_.Note(RemovePair(working, env_));
  NoteCopy(failure_, copy);
  NoteCopy(failure_, KeepBeforeImport(stored, places_.ApplicationFolder(), env_));
}

void Core::appendRem(const std::string& path) {
  // The import's final copy replaces the stored files of `path` together, so they are kept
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
  failure_.Note(RemovePair(PairIn(places_.ApplicationFolder(), kBaseFiles), env_));
}

bool Core::CloseRequested() {
  if (!window_.Question(W("Закончить диалог ?"), std::string(text::kTitle))) return false;
  DiscardAtClose();
  return true;
}

}  // namespace pvx
