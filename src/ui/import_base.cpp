/*
 * Builds the fixed-size import dialog and runs one import from it. Browse puts the chosen path
 * into a read-only box, where kNoFile means none, and notes whether the books' filter was used.
 * Start turns the box, the name and the two options into arguments for Core::StartImport. While
 * that call runs, the core drives the dialog through SetBusy, ShowTotal, SetProgress and Close,
 * and ShowTotal disables the whole dialog. When StartImport returns, StartClicked either accepts
 * the dialog or restores it to its state before Start.
 */
#include "ui/import_base.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "app/core.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/resources.h"

namespace pvx::ui {
namespace {

// Shown in the file box when nothing is chosen. StartClicked tests for exactly this text to decide
// that there is no file.
const QString kNoFile = QStringLiteral("Нет файла");
// The chooser's filters: dialogue files first, then what else can be imported. The filter
// chosen decides whether a .txt is a dialogue file or a book; the other kinds are known by
// their names whatever the filter.
const QString kBooks = QStringLiteral("Книги (*.fb2 *.fb2.zip *.txt)");
// kBooks is its own constant because BrowseClicked compares the selected filter text with it
// exactly. The first entry stands for dialogue files.
const QString kFilters = QStringLiteral("*.txt;;") + kBooks +
                         QStringLiteral(";;Субтитры (*.srt);;Переписка Telegram (*.json)");

// The banner at the top of the dialog, from the program's pictures; a plain framed label
// stands in when the picture is missing.
QLabel* MakeBanner(QWidget* parent, QRect place) {
  auto* banner = new QLabel(parent);
  banner->setObjectName(QStringLiteral("banner"));
  banner->setGeometry(place);
  const QPixmap picture = Picture(QStringLiteral("import_banner"), place.size());
  // Picture is asked for at the banner's own size. A null pixmap is the only case that falls back
  // to the text.
  if (!picture.isNull()) {
    banner->setPixmap(picture);
  } else {
    banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    banner->setAlignment(Qt::AlignCenter);
    banner->setText(QStringLiteral("Parlovex"));
  }
  return banner;
}

// Labels are top-left aligned so wrapped text starts at the top of its rectangle. The constructor
// turns wrap on only for the two long paragraphs.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name, QRect place,
                  bool wrap) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(place);
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Keeps a label readable while the dialog around it is disabled during an import.
void KeepReadableWhenDisabled(QLabel* label) {
  // Copies the active text colour into the disabled group. Without this, the total and progress
  // labels would be greyed while ShowTotal keeps the dialog disabled.
  QPalette palette = label->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText,
                   palette.color(QPalette::Active, QPalette::WindowText));
  label->setPalette(palette);
}

// Changes only the Base role, the field's background, and leaves the text colours as the style
// gives them.
void SetBackground(QLineEdit* box, const QColor& colour) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, colour);
  box->setPalette(palette);
}

}  // namespace

// Every control is placed at fixed coordinates with setGeometry. Moving one control therefore
// means changing its rectangle and possibly those of its neighbours.
ImportBase::ImportBase(pvx::Core& core, QWidget* owner) : BoxlessDialog(owner), core_(core) {
  setObjectName(QStringLiteral("ImportBase"));
  setWindowTitle(QStringLiteral("Импорт диалога"));
  setFixedSize(393, 373);
  setSizeGripEnabled(false);

  MakeBanner(this, QRect(6, 3, 382, 58));

  auto* infoFrame = new QGroupBox(QStringLiteral("Информация"), this);
  infoFrame->setObjectName(QStringLiteral("infoFrame"));
  infoFrame->setGeometry(6, 66, 382, 79);
  MakeLabel(infoFrame,
            QStringLiteral("  Parlovex cпособен конвертировать текстовые файлы диалогов в базы "
                           "словарного запаса. Не добавляются пустые строки. Строка вида "
                           "\"-----\" воспринимается как конец одного диалога и начало другого."),
            QStringLiteral("infoText"), QRect(9, 18, 367, 58), true);

  auto* settingsFrame = new QGroupBox(QStringLiteral("Настройки"), this);
  settingsFrame->setObjectName(QStringLiteral("settingsFrame"));
  settingsFrame->setGeometry(6, 147, 382, 112);
  MakeLabel(settingsFrame,
            QStringLiteral("Для текстовых файлов размером более 50КБ рекомендуется отключить "
                           "нахождение двух ключевых слов, а также проверку на повторяющиеся "
                           "фразы. Это поможет увиличить скорость выполнения."),
            QStringLiteral("adviceText"), QRect(6, 18, 367, 58), true);
  twoKeys_ = new QCheckBox(QStringLiteral("Поиск двух ключевых слов"), settingsFrame);
  twoKeys_->setObjectName(QStringLiteral("twoKeysOption"));
  twoKeys_->setGeometry(6, 63, 211, 19);
  twoKeys_->setChecked(true);
  repeatCheck_ = new QCheckBox(QStringLiteral("Проверка на повторяющиеся фразы"), settingsFrame);
  repeatCheck_->setObjectName(QStringLiteral("repeatOption"));
  repeatCheck_->setGeometry(6, 84, 238, 19);
  // Both options start checked, and their values are read only when Start is pressed.
  repeatCheck_->setChecked(true);

  MakeLabel(this, QStringLiteral("Имя импортируемого файла:"), QStringLiteral("fileCaption"),
            QRect(6, 261, 235, 13), false);
  fileBox_ = new QLineEdit(kNoFile, this);
  fileBox_->setObjectName(QStringLiteral("fileBox"));
  fileBox_->setGeometry(6, 276, 280, 22);
  // The path enters only through Browse, so the box holds either kNoFile or a chosen path. The
  // button-coloured background shows that it cannot be typed in.
  fileBox_->setReadOnly(true);
  SetBackground(fileBox_, palette().color(QPalette::Button));
  auto* browse = MakeButton(this, QStringLiteral("Обзор..."), QStringLiteral("browseButton"),
                            QRect(294, 276, 91, 25));

  MakeLabel(this, QStringLiteral("Имя создаваемой базы словарного запаса"),
            QStringLiteral("nameCaption"), QRect(6, 303, 235, 13), false);
  // Any text is accepted here. StartClicked is what checks that it converts without loss.
  nameBox_ = new QLineEdit(QStringLiteral("NewBase"), this);
  nameBox_->setObjectName(QStringLiteral("nameBox"));
  nameBox_->setGeometry(6, 318, 379, 22);
  SetBackground(nameBox_, Qt::white);

  totalLabel_ = MakeLabel(this, QStringLiteral("Всего строк:"), QStringLiteral("totalLabel"),
                          QRect(6, 342, 175, 13), false);
  // Hidden until the core calls ShowTotal. StartClicked hides both labels again after any outcome
  // other than Imported.
  totalLabel_->hide();
  KeepReadableWhenDisabled(totalLabel_);
  progressLabel_ = MakeLabel(this, QStringLiteral("Обработано:"), QStringLiteral("progressLabel"),
                             QRect(6, 357, 175, 13), false);
  progressLabel_->hide();
  KeepReadableWhenDisabled(progressLabel_);

  auto* start = MakeButton(this, QStringLiteral("Начать"), QStringLiteral("startButton"),
                           QRect(198, 345, 91, 25));
  // Being the default button, Start is pressed by Enter in the name box.
  start->setDefault(true);
  auto* cancel = MakeButton(this, QStringLiteral("Отмена"), QStringLiteral("cancelButton"),
                            QRect(294, 345, 91, 25));

  connect(browse, &QPushButton::clicked, this, &ImportBase::BrowseClicked);
  connect(start, &QPushButton::clicked, this, &ImportBase::StartClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  CentreOnScreen(this, owner);
}

void ImportBase::BrowseClicked() {
  QString filter;
  const std::optional<QString> chosen =
      ChooseOpenFile(this, QStringLiteral("Импорт файла"), kFilters, &filter);
  // A dismissed chooser (empty optional) and an empty path both reset the box to kNoFile, so
  // dismissing also clears an earlier choice.
  fileBox_->setText(chosen && !chosen->isEmpty() ? *chosen : kNoFile);
  // Example: picking notes.txt under the books' filter sets this flag. Picking the same file under
  // the "*.txt" filter, or dismissing the chooser, leaves it false.
  bookFilter_ = chosen && filter == kBooks;
}

void ImportBase::StartClicked() {
  std::optional<std::filesystem::path> file;
  if (fileBox_->text() != kNoFile) {
    // encodeName gives the path in the local 8-bit file name encoding, so non-ASCII paths reach
    // std::filesystem as the bytes the system expects.
    file = std::filesystem::path(QFile::encodeName(fileBox_->text()).toStdString());
  }
  // Base names are Windows-1251, like everything the program stores; a name that the code
  // page cannot hold would be stored under a different name, so it is refused with a message.
  bool lossy = false;
  const std::string name = FromQt(nameBox_->text(), &lossy);
  // The refusal applies only when a file was chosen. With no file, the name goes on unchecked and
  // the core receives an empty optional.
  if (file && lossy) {
    ShowError(this,
              QStringLiteral("Имя базы содержит знаки, которых нет в кодировке Windows-1251. "
                             "Выберите другое имя."),
              QStringLiteral("Импорт диалога"));
    return;
  }
  // Example: the books' filter with "Story.TXT" gives Book. The books' filter with "story.fb2", or
  // the "*.txt" filter with "story.txt", gives Auto.
  const bool textBook =
      bookFilter_ && fileBox_->text().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
  // Blocks until the import ends. Meanwhile the core calls back into this dialog through the
  // ImportDialogPort methods below.
  const ImportStartOutcome outcome =
      core_.StartImport(*this, file, name, twoKeys_->isChecked(), repeatCheck_->isChecked(),
                        textBook ? SourceFormat::Book : SourceFormat::Auto);
  // The import closes the dialog when it has run; whatever ended it, the dialog is never left
  // disabled or busy, nor with the labels that counting a book, subtitles or a chat showed.
  unsetCursor();
  if (outcome == ImportStartOutcome::Imported) {
    // Close may already have accepted the dialog from inside StartImport, and isVisible keeps it
    // from being accepted a second time.
    if (isVisible()) accept();
  } else {
    setEnabled(true);
    totalLabel_->hide();
    progressLabel_->hide();
    // Resets the total caption for the next try. The progress caption keeps its last text but
    // stays hidden until ShowTotal shows it again.
    totalLabel_->setText(QStringLiteral("Всего строк:"));
  }
}

void ImportBase::SetBusy(bool busy) {
  if (busy) {
    setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
  }
}

// Shows both labels and disables the whole dialog, so no button works until StartClicked
// re-enables it or the dialog closes.
void ImportBase::ShowTotal(const std::string& totalLabel) {
  totalLabel_->setText(ToQt(totalLabel));
  totalLabel_->show();
  progressLabel_->show();
  setEnabled(false);
}

// Replaces the text on each call. The label is visible only after ShowTotal has shown it.
void ImportBase::SetProgress(const std::string& progressLabel) {
  progressLabel_->setText(ToQt(progressLabel));
}

// Accepting hides the dialog, which StartClicked then sees through isVisible.
void ImportBase::Close() { accept(); }

}  // namespace pvx::ui
