#include "ui/single_window.h"

#include "app/storage_texts.h"
#include "base/opening.h"
#include "common/texts.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

namespace pvx::ui {

bool ClaimApplicationFolder(const std::filesystem::path& folder, FolderLock& lock) {
  // A folder that cannot be settled is still worked in: the storage steps meet what is wrong.
  // A change record there that this program did not make is told of, and worked on without.
  const FsError e = OpenApplicationFolder(folder, lock);
  if (e == FsError::ForeignRecord) {
    ShowError(nullptr, ToQt(W(text::kForeignRecordHere) + W(FsErrorReasonRussian(e))),
              ToQt(std::string(text::kTitle)));
  }
  if (e != FsError::Locked) return true;
  ShowError(nullptr, ToQt(W(text::kAlreadyRunning)), ToQt(std::string(text::kTitle)));
  return false;
}

}  // namespace pvx::ui
