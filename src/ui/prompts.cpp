/*
 * Provides the program's message boxes and choosers. Each public function first looks at one
 * shared hook: when it is set, the function passes it a `PromptRecord` and turns its `QVariant`
 * answer into the return value, with an invalid answer meaning Cancel. When it is not set, a real
 * Qt box or chooser is shown. The Yes/No prompts go through `AskYesNo`, which supplies Russian
 * captions when no translation is loaded. The file-open chooser uses a subclass that refuses a
 * folder that does not exist, and the font chooser maps substituted faces back to the names it was
 * given.
 */
#include "ui/prompts.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/qt_text.h"

namespace pvx::ui {
namespace {

// The hook is a function-local static built on first use and shared by every prompt. While it
// holds an empty function, real boxes are shown.
PromptHook& Hook() {
  static PromptHook hook;
  return hook;
}

// A Yes/No box; the captions come from the loaded Russian translation, or are set here when
// none is loaded.
bool AskYesNo(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
              QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(defaultButton);
  // Esc counts as No, so closing the box that way returns false.
  box.setEscapeButton(QMessageBox::No);
  // A Yes caption still reading "&Yes" shows that no translation replaced it, so both captions are
  // set here.
  if (box.button(QMessageBox::Yes)->text() == QStringLiteral("&Yes")) {
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Нет"));
  }
  return box.exec() == QMessageBox::Yes;
}

// The file-open chooser: any file name, but only in a folder that exists.
class OpenFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // An empty selection leaves the dialog open. A folder is passed to the base class, which enters
  // it. A name whose folder is missing, for example "/tmp/none/a.txt" when "/tmp/none" does not
  // exist, shows an error naming that folder in native separators and keeps the dialog open.
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    const QFileInfo chosen(files.first());
    if (chosen.isDir()) {
      QFileDialog::accept();  // opens the folder
      return;
    }
    if (!chosen.absoluteDir().exists()) {
      ShowError(this, QStringLiteral("Папка \"%1\" не существует.")
                          .arg(QDir::toNativeSeparators(chosen.absolutePath())),
                windowTitle());
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

// The hook is moved into the shared slot. An empty function here switches the real boxes back on.
void SetPromptHook(PromptHook hook) { Hook() = std::move(hook); }

bool AskQuestion(QWidget* parent, const QString& text, const QString& title) {
  // The answer goes through `toBool`, so an invalid answer counts as No.
  if (Hook()) return Hook()({PromptRecord::Question, text, title}).toBool();
  return AskYesNo(parent, QMessageBox::Question, text, title, QMessageBox::Yes);
}

bool AskWarning(QWidget* parent, const QString& text, const QString& title) {
  if (Hook()) return Hook()({PromptRecord::Warning, text, title}).toBool();
  // Unlike `AskQuestion`, this uses the Critical icon and makes No the default, so a plain Enter
  // answers No.
  return AskYesNo(parent, QMessageBox::Critical, text, title, QMessageBox::No);
}

void ShowError(QWidget* parent, const QString& text, const QString& title) {
  if (Hook()) {
    // For an error box the hook's answer is ignored.
    Hook()({PromptRecord::Error, text, title});
    return;
  }
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

void ShowWarning(QWidget* parent, const QString& text, const QString& title) {
  if (Hook()) {
    Hook()({PromptRecord::WarningBox, text, title});
    return;
  }
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

FontChoice ChooseFont(QWidget* parent, const QString& title, const FontChoice& start) {
  if (Hook()) {
    const QVariant answer = Hook()({PromptRecord::Font, QString(), title});
    // An answer that is not a `FontChoice`, including an invalid one, gives back `start` as if the
    // user had cancelled.
    return answer.canConvert<FontChoice>() ? answer.value<FontChoice>() : start;
  }
  QFont initial(start.family);
  // A size of zero or less leaves the font at its default size.
  if (start.size > 0) initial.setPointSizeF(start.size);
  initial.setBold(start.bold);
  initial.setItalic(start.italic);
  // The chooser lists installed faces only: a face the system substitutes ("Arial" shown as
  // "Liberation Sans") is offered as its substitute, and keeps its own name when left as it is.
  const QString shown = QFontInfo(initial).family();
  initial.setFamily(shown);
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent, title);
  if (!ok) return start;
  // If the face was left as the substitute shown, the name passed in is kept. For example, "Arial"
  // shown as "Liberation Sans" comes back as "Arial", while choosing "DejaVu Sans" returns "DejaVu
  // Sans".
  const QString family = font.family() == shown ? start.family : font.family();
  // The chooser offers whole sizes only: a size left as it was keeps its fraction (11.25).
  double size = font.pointSizeF();
  // Start 11.25 with 11 returned: both round to 11, so 11.25 is kept. Choosing 12 gives 12. A
  // start of 0 takes the chooser's size.
  if (start.size > 0 && qRound(start.size) == qRound(size)) size = start.size;
  return FontChoice{family, size, font.bold(), font.italic()};
}

int32_t ChooseColour(QWidget* parent, const QString& title, int32_t startBgr) {
  if (Hook()) {
    const QVariant answer = Hook()({PromptRecord::Colour, QString(), title});
    // An invalid answer keeps the starting colour. Any other answer is read as a 0xBBGGRR integer.
    return answer.isValid() ? answer.toInt() : startBgr;
  }
  const QColor colour = QColorDialog::getColor(ColorFromBgr(startBgr), parent, title);
  // On Cancel the chooser returns an invalid colour, so the starting colour comes back.
  return colour.isValid() ? BgrFromColor(colour) : startBgr;
}

std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title, const QString& filters,
                                      QString* chosenFilter) {
  if (Hook()) {
    // The hook receives the filters as the record's text. A plain string answer becomes a one-item
    // list, so the filter falls back to the first section before ";;". For example, "Text
    // (*.txt);;All (*)" gives "Text (*.txt)".
    const QVariant answer = Hook()({PromptRecord::File, filters, title});
    if (!answer.isValid()) return std::nullopt;
    const QStringList parts = answer.toStringList();
    if (chosenFilter) {
      *chosenFilter = parts.size() > 1 ? parts[1] : filters.section(QStringLiteral(";;"), 0, 0);
    }
    return parts.value(0);
  }
  OpenFileDialog dialog(parent, title, QString(), filters);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile lets the user type a name that does not exist yet; the `accept` override above then
  // requires only that its folder exists.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // A cancelled dialog and an empty selection both give nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  if (chosenFilter) *chosenFilter = dialog.selectedNameFilter();
  return dialog.selectedFiles().first();
}

std::optional<QString> ChooseFolder(QWidget* parent, const QString& title) {
  if (Hook()) {
    const QVariant answer = Hook()({PromptRecord::File, QString(), title});
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
  }
  // The chooser returns an empty string on Cancel, which becomes nothing.
  const QString folder = QFileDialog::getExistingDirectory(
      parent, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& title,
                                      const QString& filters, const QString& proposed) {
  if (Hook()) {
    // The save chooser sends the hook the same File record as the file-open chooser, but takes a
    // single path string as its answer.
    const QVariant answer = Hook()({PromptRecord::File, filters, title});
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
  }
  const QString file = QFileDialog::getSaveFileName(parent, title, proposed, filters, nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  return file.isEmpty() ? std::nullopt : std::optional<QString>(file);
}

}  // namespace pvx::ui
