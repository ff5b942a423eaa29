// The menu's commands for shared bases in the real window: the dialog "Добавление базы" from
// the choice of an archive to the loaded new base, the switch to adding to an existing base,
// and "Сохранить базу в архив..." through its save chooser.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "app/base_sharing.h"
#include "ui/add_base_dialog.h"
#include "ui/prompts.h"
#include "window_helpers.h"

using pvx::test::AppFixture;
using pvx::test::W1251;
using pvx::ui::AddBaseDialog;
using pvx::ui::MenuCommand;

class AddBaseTest : public QObject {
  Q_OBJECT

 private slots:
  // Writes a one-sentence base folder, packs it, then drives the dialog. Choosing the archive
  // fills the name box. Switching to an existing base shows the current base's name, and switching
  // back restores the archive's name. Adding loads the new base.
  void addsAPackedBaseAndLoadsIt() {
    AppFixture app;
    app.Started();
    app.dir.Write("friend/SentList.dat", W1251("Хорошо\r\n"));
    app.dir.Write("friend/WordList.dat", W1251("дела>1-\r\n"));
    // Only the write flag is checked; the archive matters because the file prompt returns its path
    // later.
    QVERIFY(pvx::PackBase(app.dir / "friend", app.dir / "Друг.zip", "2026-12-13", pvx::Env::Default()).write);
    const QString archive = QString::fromStdString((app.dir / "Друг.zip").string());
    QStringList asked;
    // The hook answers prompts instead of real dialogs. A file prompt gets the archive path. A
    // question gets Yes only when its text starts with the loading question, so saving the current
    // base is refused.
    pvx::ui::SetPromptHook([&](const pvx::ui::PromptRecord& r) -> QVariant {
      asked << r.title + '|' + r.text;
      if (r.kind == pvx::ui::PromptRecord::File) return archive;
      return r.text.startsWith(QStringLiteral("Загрузить"));  // No to saving, Yes to loading
    });
    AddBaseDialog dialog(app.Main().GetCore(), &app.Main());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавление базы"));
    dialog.findChild<QPushButton*>(QStringLiteral("archiveButton"))->click();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameBox"));
    QCOMPARE(name->text(), QStringLiteral("Друг"));
    dialog.findChild<QRadioButton*>(QStringLiteral("existingBaseOption"))->setChecked(true);
    QCOMPARE(name->text(), QStringLiteral("Default"));
    dialog.findChild<QRadioButton*>(QStringLiteral("newBaseOption"))->setChecked(true);
    QCOMPARE(name->text(), QStringLiteral("Друг"));
    dialog.findChild<QPushButton*>(QStringLiteral("addButton"))->click();
    // The hook captures asked and archive by reference, so it is cleared before this test's locals
    // go out of scope.
    pvx::ui::SetPromptHook({});

    QCOMPARE(asked, (QStringList{QStringLiteral("Архив с базой|Архивы zip (*.zip);;Все файлы (*)"),
                                 QStringLiteral("Parlovex|Сохранить изменения текущей базы [Default] ?"),
                                 QStringLiteral("Parlovex|Загрузить новую базу?")}));
    QCOMPARE(app.Read("BaseДруг/SentList.dat"), QStringLiteral("Хорошо\r\n"));
    QCOMPARE(app.Main().GetCore().State().BaseName, W1251("Друг"));
    auto* added = dialog.findChild<QLabel*>(QStringLiteral("addedLabel"));
    QVERIFY(!added->isHidden());
    // The counts come from the two files written above: one sentence line and one keyword line.
    QCOMPARE(added->text(), QStringLiteral("Новая база: фраз 1, ключевых слов 1, связей 1."));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("faultsLabel"))->text(),
             QStringLiteral("Ошибок в базе нет."));
    // After a successful addition the add button is disabled, so the same archive cannot be added
    // again from this dialog.
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("addButton"))->isEnabled());
  }

  // SendBase first asks whether to save the current base (the hook answers No), then asks for the
  // archive path. The archive read back holds the starting base's single sentence.
  void sendsTheBaseAsAnArchive() {
    AppFixture app;
    app.Started();
    const QString archive = QString::fromStdString((app.dir / "out.zip").string());
    QStringList asked;
    pvx::ui::SetPromptHook([&](const pvx::ui::PromptRecord& r) -> QVariant {
      asked << r.title + '|' + r.text;
      if (r.kind == pvx::ui::PromptRecord::File) return archive;
      return false;
    });
    app.Main().RunMenuCommand(MenuCommand::SendBase);
    pvx::ui::SetPromptHook({});
    QCOMPARE(asked, (QStringList{QStringLiteral("Parlovex|Сохранить изменения текущей базы [Default] ?"),
                                 QStringLiteral("Сохранить базу в архив|Архивы zip (*.zip)")}));
    pvx::ShippedBase sent;
    QVERIFY(pvx::ReadShippedBase(app.dir / "out.zip", sent));
    QCOMPARE(sent.sentences, W1251("Привет\r\n"));
  }
};

QTEST_MAIN(AddBaseTest)
#include "add_base_test.moc"
