// The window's commands for bases people share: the "Добавление базы" dialog's Add button (a
// shipped base as a new base, or merged into an existing one) and "Сохранить базу в архив...".
// The dialog itself is a thin Qt window; everything it decides is here, tested through a fake
// window.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pvx {

class Core;

// What the dialog needs while the base is added. Texts are Windows-1251.
class AddBaseDialogPort {
 public:
  virtual ~AddBaseDialogPort() = default;
  virtual void SetBusy(bool busy) = 0;
  // Shows what was done: the faults repaired in the copy taken, and what was added.
  virtual void ShowReport(const std::string& faultsLabel, const std::string& addedLabel) = 0;
};

// The name proposed for a base shipped in `source`: the archive's name without ".zip", or the
// folder's, without a leading "Base" (Windows-1251; characters the code page lacks become "?").
std::string ProposedBaseName(const std::filesystem::path& source);

enum class AddBaseOutcome {
  NoSource,   // no archive or folder chosen: nothing happens
  BadName,    // the name is empty or would leave the application folder: error box shown
  NameTaken,  // a new base's folder exists already: error box shown
  NoSuchBase, // the base to add to does not exist: error box shown
  Failed,     // the shipped base could not be taken or written: error box shown
  Added,      // done: the report is shown, and the user was offered to load the base
};

// The dialog's Add button: `nameBox` is the base's name (Windows-1251); `merge` adds to the
// existing base of that name instead of making a new one. Asks first to save the working
// copy, as an import does.
AddBaseOutcome AddSharedBase(Core& core, AddBaseDialogPort& dialog,
                             const std::optional<std::filesystem::path>& source,
                             const std::string& nameBox, bool merge);

// "Сохранить базу в архив...": offers to save the working copy, then asks `chooseArchive`
// (given the proposed file name, "<name>.zip", in Windows-1251) where to write the current
// base's archive; nothing is written when it gives nothing. An error box tells a failure.
void SendBase(Core& core,
              const std::function<std::optional<std::filesystem::path>(const std::string&)>&
                  chooseArchive);

}  // namespace pvx
