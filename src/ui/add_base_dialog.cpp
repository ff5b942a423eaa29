/*
 * Builds the add-base dialog, in which an archive or folder is chosen, the base is named, and
 * either the new-base or existing-base option is picked. A chosen source goes to SourceChosen,
 * which asks the core for a proposed name. ModeChanged swaps the name box between that proposal
 * and the current base's name. AddClicked converts the source and name and calls AddSharedBase,
 * which calls back SetBusy and ShowReport on this window while it works. SendBaseFromMenu gives
 * the core's SendBase a save chooser that returns a path, or nothing when the user cancels.
 */
#include "ui/add_base_dialog.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "app/core.h"
#include "ui/boxless_dialog.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"

namespace pvx::ui {
namespace {

const QString kTitle = QStringLiteral("Добавление базы");
const QString kNoSource = QStringLiteral("Нет файла");

// QFile::encodeName turns the Qt text into local 8-bit bytes, and the path is built from those
// bytes.
std::filesystem::path PathOf(const QString& text) {
  return std::filesystem::path(QFile::encodeName(text).toStdString());
}

// Report labels stay hidden until ShowReport fills them; their text can be selected with the mouse
// so it can be copied.
QLabel* ReportLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->hide();
  return label;
}

}  // namespace

AddBaseDialog::AddBaseDialog(pvx::Core& core, QWidget* owner) : QDialog(owner), core_(core) {
  setObjectName(QStringLiteral("AddBaseDialog"));
  setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(this);

  auto* sourceCaption = new QLabel(QStringLiteral("&Архив или папка с базой:"), this);
  layout->addWidget(sourceCaption);
  auto* sourceRow = new QHBoxLayout;
  // The placeholder text also serves as the mark for "no source": AddClicked compares the box's
  // text against it.
  sourceBox_ = new QLineEdit(kNoSource, this);
  sourceBox_->setObjectName(QStringLiteral("sourceBox"));
  sourceBox_->setReadOnly(true);
  sourceBox_->setMinimumWidth(300);
  sourceCaption->setBuddy(sourceBox_);
  auto* archive = new QPushButton(QStringLiteral("Архив..."), this);
  archive->setObjectName(QStringLiteral("archiveButton"));
  auto* folder = new QPushButton(QStringLiteral("Папка..."), this);
  folder->setObjectName(QStringLiteral("folderButton"));
  sourceRow->addWidget(sourceBox_, 1);
  sourceRow->addWidget(archive);
  sourceRow->addWidget(folder);
  layout->addLayout(sourceRow);

  auto* nameCaption = new QLabel(QStringLiteral("&Имя базы:"), this);
  layout->addWidget(nameCaption);
  nameBox_ = new QLineEdit(this);
  nameBox_->setObjectName(QStringLiteral("nameBox"));
  nameCaption->setBuddy(nameBox_);
  layout->addWidget(nameBox_);

  newBase_ = new QRadioButton(QStringLiteral("&Новая база"), this);
  newBase_->setObjectName(QStringLiteral("newBaseOption"));
  // The new-base option starts checked, so the first source chosen also fills in the name.
  newBase_->setChecked(true);
  existingBase_ = new QRadioButton(QStringLiteral("&Добавить к существующей базе"), this);
  existingBase_->setObjectName(QStringLiteral("existingBaseOption"));
  layout->addWidget(newBase_);
  layout->addWidget(existingBase_);

  faultsLabel_ = ReportLabel(this, QStringLiteral("faultsLabel"));
  addedLabel_ = ReportLabel(this, QStringLiteral("addedLabel"));
  layout->addWidget(faultsLabel_);
  layout->addWidget(addedLabel_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  addButton_ = new QPushButton(QStringLiteral("Добавить"), this);
  addButton_->setObjectName(QStringLiteral("addButton"));
  addButton_->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  buttons->addWidget(addButton_);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(archive, &QPushButton::clicked, this, [this] {
    SourceChosen(ChooseOpenFile(this, QStringLiteral("Архив с базой"),
                                QStringLiteral("Архивы zip (*.zip);;Все файлы (*)")));
  });
  connect(folder, &QPushButton::clicked, this,
          [this] { SourceChosen(ChooseFolder(this, QStringLiteral("Папка с базой"))); });
  // Only the new-base button is connected. Because the two options are exclusive, switching either
  // way toggles it, so ModeChanged runs once per switch.
  connect(newBase_, &QRadioButton::toggled, this, &AddBaseDialog::ModeChanged);
  connect(addButton_, &QPushButton::clicked, this, &AddBaseDialog::AddClicked);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  CentreOnScreen(this, owner);
}

void AddBaseDialog::SourceChosen(const std::optional<QString>& chosen) {
  // A cancelled or empty choice leaves the earlier source and name as they were.
  if (!chosen || chosen->isEmpty()) return;
  sourceBox_->setText(*chosen);
  proposed_ = ToQt(pvx::ProposedBaseName(PathOf(*chosen)));
  // In the existing-base mode the name box is left alone. The proposal is kept in proposed_ for a
  // later switch back to the new-base option.
  if (newBase_->isChecked()) nameBox_->setText(proposed_);
}

// A new base is named after what it came from; an existing one is at first the current base.
void AddBaseDialog::ModeChanged() {
  nameBox_->setText(newBase_->isChecked() ? proposed_ : ToQt(core_.State().BaseName));
}

void AddBaseDialog::AddClicked() {
  std::optional<std::filesystem::path> source;
  // With no source chosen, source stays empty and AddSharedBase receives it that way.
  if (sourceBox_->text() != kNoSource) source = PathOf(sourceBox_->text());
  bool lossy = false;
  // FromQt sets lossy when some character of the name has no Windows-1251 form.
  const std::string name = FromQt(nameBox_->text(), &lossy);
  // The name is refused only when a source is set; without one, it goes on to AddSharedBase
  // unchecked.
  if (source && lossy) {
    ShowError(this,
              QStringLiteral("Имя базы содержит знаки, которых нет в кодировке Windows-1251. "
                             "Выберите другое имя."),
              kTitle);
    return;
  }
  // The report from an earlier attempt is hidden before a new one starts.
  faultsLabel_->hide();
  addedLabel_->hide();
  if (pvx::AddSharedBase(core_, *this, source, name, existingBase_->isChecked()) ==
      pvx::AddBaseOutcome::Added) {
    // After a successful add, Add is disabled so the same source cannot be added twice. The dialog
    // stays open to show the report.
    addButton_->setEnabled(false);
  }
}

// Disabling the whole dialog blocks every control while the core works; the wait cursor shows that
// work is under way.
void AddBaseDialog::SetBusy(bool busy) {
  setEnabled(!busy);
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// The core sends both texts in Windows-1251; TranscriptToQt converts them before display.
void AddBaseDialog::ShowReport(const std::string& faultsLabel, const std::string& addedLabel) {
  faultsLabel_->setText(TranscriptToQt(faultsLabel));
  addedLabel_->setText(TranscriptToQt(addedLabel));
  faultsLabel_->show();
  addedLabel_->show();
}

void SendBaseFromMenu(pvx::Core& core, QWidget* owner) {
  // SendBase passes in a proposed file name, and the chooser opens with it filled in. A cancelled
  // or empty choice returns nothing.
  pvx::SendBase(core, [owner](const std::string& proposed)
                          -> std::optional<std::filesystem::path> {
    const std::optional<QString> chosen =
        ChooseSaveFile(owner, QStringLiteral("Сохранить базу в архив"),
                       QStringLiteral("Архивы zip (*.zip)"), ToQt(proposed));
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return PathOf(*chosen);
  });
}

}  // namespace pvx::ui
