// Renders every window of the program to PNG files on the offscreen platform, for checking
// their look without a display: the main window after a few turns, its popup menu, a question
// box, the About window (plain and with its hidden picture), the Manual, the settings and
// import dialogs (the latter also as it looks while a book is imported), the base editor
// with a search typed, and the dialog adding a shared base as it looks when a base has been
// merged (the README shows the last three).
//
//   render_windows [output folder]   (default: the current folder)
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "common/texts.h"
#include "engine/random.h"
#include "ui/about_window.h"
#include "ui/add_base_dialog.h"
#include "ui/base_editor.h"
#include "ui/import_base.h"
#include "ui/main_window.h"
#include "ui/manual_window.h"
#include "ui/prompts.h"
#include "ui/prop_window.h"
#include "ui/qt_russian.h"
#include "ui/sentence_model.h"

namespace {

QString g_out;
int g_failures = 0;

void Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QString path = QDir(g_out).filePath(name + QStringLiteral(".png"));
  if (!widget->grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    ++g_failures;
  } else {
    std::printf("%s\n", qPrintable(path));
  }
}

// Renders the modal box that `open` shows, then closes it.
template <typename Open>
void SaveModal(const QString& name, Open open) {
  QTimer::singleShot(50, [name] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      Save(box, name);
      box->close();
    }
  });
  open();
}

class FixedRandom : public pvx::RandomSource {
 public:
  void SeedFromClock() override {}
  double Next() override { return 0.4; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(g_out);
  pvx::ui::InstallQtRussian();

  QTemporaryDir folder;
  const std::filesystem::path appFolder = folder.path().toStdString();
  std::filesystem::copy_file(PVX_SEED_FILE, appFolder / "PVX.ini");

  FixedRandom random;
  pvx::ui::MainW window(appFolder, random);
  window.Start();
  window.show();
  for (const char* phrase : {"привет, как дела?", "Хорошо. А у тебя?", "Расскажи что-нибудь"}) {
    window.InputLine()->setText(QString::fromUtf8(phrase));
    window.SendButton()->click();
  }
  window.InputLine()->setText(QStringLiteral("Что ты умеешь?"));
  Save(&window, QStringLiteral("main_window"));
  // The status bar three times enlarged, with the second panel pressed.
  window.SetPanelPressed(2, true);
  QApplication::processEvents();
  {
    const QPixmap bar = window.StatusBar()->grab();
    bar.scaled(bar.size() * 3).save(QDir(g_out).filePath(QStringLiteral("status_bar_x3.png")));
  }
  window.SetPanelPressed(2, false);

  window.PopupMenu()->popup(window.mapToGlobal(QPoint(0, window.height() - 25)));
  Save(window.PopupMenu(), QStringLiteral("popup_menu"));
  window.PopupMenu()->hide();

  SaveModal(QStringLiteral("question_box"), [] {
    pvx::ui::AskQuestion(nullptr, QStringLiteral("Закончить диалог ?"), QStringLiteral("Parlovex"));
  });
  SaveModal(QStringLiteral("error_box"), [] {
    pvx::ui::ShowError(nullptr, QStringLiteral("Файл не найден."), QStringLiteral("Parlovex"));
  });

  {
    pvx::ui::AboutMe about(&window);
    about.show();
    Save(&about, QStringLiteral("about"));
    about.HiddenPicture()->show();
    Save(&about, QStringLiteral("about_hidden"));
  }
  {
    pvx::ui::UsMan manual(&window);
    manual.show();
    Save(&manual, QStringLiteral("manual"));
  }
  {
    pvx::ui::PropWindow settings(window.GetCore(), &window);
    settings.show();
    Save(&settings, QStringLiteral("settings"));
  }
  {
    pvx::ui::ImportBase import(window.GetCore(), &window);
    import.show();
    Save(&import, QStringLiteral("import"));
    // As it looks while a book is imported: the file chosen, the labels counting its replies.
    import.findChild<QLineEdit*>(QStringLiteral("fileBox"))
        ->setText(QStringLiteral("/home/vera/Книги/Вечер на веранде.fb2"));
    import.findChild<QLineEdit*>(QStringLiteral("nameBox"))->setText(QStringLiteral("Веранда"));
    import.ShowTotal(pvx::W("Всего реплик: 1840"));
    import.SetProgress(pvx::W("Обработано: 612"));
    Save(&import, QStringLiteral("import_running"));
  }
  {
    pvx::ui::AddBaseDialog add(window.GetCore(), &window);
    add.show();
    add.findChild<QLineEdit*>(QStringLiteral("sourceBox"))
        ->setText(QStringLiteral("/home/vera/Загрузки/Друг.zip"));
    add.findChild<QRadioButton*>(QStringLiteral("existingBaseOption"))->setChecked(true);
    add.findChild<QLineEdit*>(QStringLiteral("nameBox"))->setText(QStringLiteral("Default"));
    add.ShowReport(pvx::W("Исправлено ошибок в принятой базе: 1.\r\nWordList.dat:12: номер "
                          "«907» вне базы (в ней фраз: 880)"),
                   pvx::W("Добавлено фраз: 874, связей: 1630, ключевых слов: 412."));
    add.findChild<QPushButton*>(QStringLiteral("addButton"))->setEnabled(false);
    Save(&add, QStringLiteral("add_base"));
  }
  {
    pvx::ui::BaseEditor editor(window.GetCore(), &window);
    editor.show();
    editor.SearchBox()->setText(QStringLiteral("привет"));
    while (editor.Model()->Searching()) QApplication::processEvents();
    editor.SentenceList()->setCurrentIndex(editor.Model()->index(1, 0));
    Save(&editor, QStringLiteral("base_editor"));
  }
  return g_failures == 0 ? 0 : 1;
}
