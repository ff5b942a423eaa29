// The dialog "Добавление базы": a shared base (a zip archive or a folder) is chosen, named, and
// added as a new base or to an existing one; the core's AddSharedBase does the work and
// reports through the AddBaseDialogPort this window implements. Also the menu's "Сохранить
// базу в архив...", which needs only a save chooser.
#pragma once

#include <QDialog>

#include "app/adding_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pvx {
class Core;
}

namespace pvx::ui {

// Modal over the main window, made afresh at each opening. After a base has been added it
// stays open, showing what was done, until "Закрыть".
class AddBaseDialog : public QDialog, public pvx::AddBaseDialogPort {
 public:
  AddBaseDialog(pvx::Core& core, QWidget* owner);

  // AddBaseDialogPort (texts are Windows-1251).
  void SetBusy(bool busy) override;
  void ShowReport(const std::string& faultsLabel, const std::string& addedLabel) override;

 private:
  void SourceChosen(const std::optional<QString>& chosen);
  void ModeChanged();
  void AddClicked();

  pvx::Core& core_;
  QLineEdit* sourceBox_ = nullptr;
  QLineEdit* nameBox_ = nullptr;
  QRadioButton* newBase_ = nullptr;
  QRadioButton* existingBase_ = nullptr;
  QLabel* faultsLabel_ = nullptr;
  QLabel* addedLabel_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QString proposed_;  // the name proposed from the chosen archive or folder
};

// The menu's "Сохранить базу в архив...".
void SendBaseFromMenu(pvx::Core& core, QWidget* owner);

}  // namespace pvx::ui
