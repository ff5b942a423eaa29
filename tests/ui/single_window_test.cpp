// One window per application folder: a second start in a folder where a window works says so
// in a box titled "Parlovex" and does not go on; the first window keeps its folder, and the
// folder is free again once the first has ended.
#include "ui/single_window.h"

#include <QMessageBox>
#include <QtTest>

#include "common/folder_lock.h"
#include "support/temp_folder.h"
#include "ui/prompts.h"
#include "window_helpers.h"

using pvx::test::NextModal;

class SingleWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { pvx::ui::SetPromptHook({}); }

  void aSecondWindowSaysSoAndEnds() {
    pvx::test::TempFolder dir;
    pvx::FolderLock first;
    QVERIFY(pvx::ui::ClaimApplicationFolder(dir.path(), first));
    QVERIFY(first.Held());

    // The real box: an error icon, the title, the text.
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    NextModal close([&](QWidget* open) {
      auto* box = qobject_cast<QMessageBox*>(open);
      QVERIFY(box != nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->accept();
    });
    pvx::FolderLock second;
    QVERIFY(!pvx::ui::ClaimApplicationFolder(dir.path(), second));
    QVERIFY(!second.Held());
    QCOMPARE(title, QStringLiteral("Parlovex"));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(text.startsWith(QStringLiteral("Parlovex уже открыт в этой папке программы.")),
             qPrintable(text));

    // Once the first window has ended, the folder takes a window again, without a box.
    first.Release();
    QStringList asked;
    pvx::ui::SetPromptHook([&](const pvx::ui::PromptRecord& r) {
      asked << r.text;
      return QVariant();
    });
    QVERIFY(pvx::ui::ClaimApplicationFolder(dir.path(), second));
    QVERIFY(asked.isEmpty());
  }

  void theWindowFindsItsFolderSettled() {
    pvx::test::TempFolder dir;
    dir.Write(".pvx-0123456789abcdef.tmp", "left by a window that was killed");
    pvx::FolderLock lock;
    QVERIFY(pvx::ui::ClaimApplicationFolder(dir.path(), lock));
    QVERIFY(!dir.Exists(".pvx-0123456789abcdef.tmp"));
  }
};

QTEST_MAIN(SingleWindowTest)
#include "single_window_test.moc"
