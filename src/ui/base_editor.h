// The base editor "Редактор базы": the working copy's sentences in a list that follows a search
// box, each with the keywords that lead to it. A sentence can be forgotten, given a new text
// (its id keeps its links) or unlinked from one keyword. The editor works on a copy of the
// working copy; OK hands the copy back to be written once, Cancel drops it.
#pragma once

#include <QDialog>
#include <cstddef>

#include "engine/sentence_links.h"
#include "engine/working_base.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

namespace pvx {
class Core;
}

namespace pvx::ui {

class SentenceModel;

// Modal over the main window; made afresh at each opening.
class BaseEditor : public QDialog {
 public:
  BaseEditor(pvx::Core& core, QWidget* owner);

  // False when the working copy could not be read (an error box has been shown): the editor
  // is not to be opened then.
  bool Loaded() const { return loaded_; }

  // The controls and the copy, for the tests and the screenshot tool.
  QLineEdit* SearchBox() const { return searchBox_; }
  QListView* SentenceList() const { return sentenceList_; }
  SentenceModel* Model() const { return model_; }
  QLabel* CountLabel() const { return countLabel_; }
  QLineEdit* TextBox() const { return textBox_; }
  QPushButton* EditButton() const { return editButton_; }
  QPushButton* ForgetButton() const { return forgetButton_; }
  QListWidget* KeywordList() const { return keywordList_; }
  QPushButton* UnlinkButton() const { return unlinkButton_; }
  QDialogButtonBox* Buttons() const { return buttons_; }
  const WorkingBase& Copy() const { return copy_; }
  // The id (from 1) of the sentence chosen in the list, or 0.
  size_t ChosenId() const;

  // The commands behind the buttons, on the chosen sentence.
  void ForgetChosen();
  void EditChosen();
  void UnlinkChosen();  // from the keyword chosen in the keyword list

  // OK: an edited copy is written as the working copy; when it cannot be, the editor stays.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ShowChosen();
  void ShowCount();
  // After a change of the copy: the links and the list made anew, the row `row` chosen.
  void AfterChange(int row);
  // Chooses the row wanted once the list has it, or the last row when the search ends short.
  void ChooseWantedRow();

  pvx::Core& core_;
  WorkingBase copy_;
  SentenceLinks links_;
  bool loaded_ = false;
  bool changed_ = false;
  int wantedRow_ = 0;  // the row to choose once the list has it

  QLineEdit* searchBox_ = nullptr;
  QListView* sentenceList_ = nullptr;
  SentenceModel* model_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLineEdit* textBox_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* forgetButton_ = nullptr;
  QListWidget* keywordList_ = nullptr;
  QPushButton* unlinkButton_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace pvx::ui
