// The import dialog "Импорт диалога": the file (a dialogue file, a book, subtitles or a
// Telegram chat) and the name of the target base are chosen here, and Start hands them to the
// core's import, which reports its progress back through the ImportDialogPort this window
// implements.
#pragma once

#include "app/window_port.h"
#include "ui/boxless_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace pvx {
class Core;
}

namespace pvx::ui {

// Modal over the main window; made afresh at each opening. Escape and the window system's
// close request do nothing; "Отмена" closes it, and so does the import when it has run.
class ImportBase : public BoxlessDialog, public pvx::ImportDialogPort {
 public:
  ImportBase(pvx::Core& core, QWidget* owner);

  // ImportDialogPort (texts are Windows-1251).
  void SetBusy(bool busy) override;
  void ShowTotal(const std::string& totalLabel) override;
  void SetProgress(const std::string& progressLabel) override;
  void Close() override;

 private:
  void BrowseClicked();
  void StartClicked();

  pvx::Core& core_;
  QLineEdit* fileBox_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QCheckBox* twoKeys_ = nullptr;
  QCheckBox* repeatCheck_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  bool bookFilter_ = false;  // the file was chosen with the books' filter: a .txt is a book
};

}  // namespace pvx::ui
