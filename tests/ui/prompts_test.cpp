// The standard prompts and choosers with real boxes (icons, buttons, default buttons, Russian
// captions with and without Qt's translation, what each answer returns), the file-open
// chooser's folder rule, the test hook, and the text and colour conversions at the Qt edge.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "common/cp1251.h"
#include "support/temp_folder.h"
#include "ui/prompts.h"
#include "ui/qt_russian.h"
#include "ui/qt_text.h"
#include "window_helpers.h"

using pvx::test::NextModal;
using pvx::ui::FontChoice;

namespace {

// Each test arms a NextModal with a callback that receives the next modal widget, checks it and
// answers it, then calls the prompt under test, which stays blocked until the callback accepts,
// rejects or closes that widget. The callbacks write into locals captured by reference, such as a
// SeenBox or a title string, and the slot compares those locals and the return value once the call
// comes back. Data slots feed one row at a time into their matching test slot. Qt's Russian
// translation, once installed in boxes, is never removed here, so every later slot runs with it.
// The hook test replaces every box with a callback and clears the hook again before it ends.
QString Caption(QAbstractButton* button) { return button->text().remove('&'); }

// Filled by AnswerBox's callback; defaultCaption stays empty when the box has no default button,
// and captions keep no ampersands so "&Да" compares as "Да".
struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title, text, defaultCaption;
  QStringList captions;
};

// Records the box that opens next, then answers it with `answer` ("enter", "esc", or a
// button caption to click).
std::unique_ptr<NextModal> AnswerBox(SeenBox& seen, const QString& answer) {
  // seen is captured by reference, so the caller's SeenBox must outlive the prompt call; the
  // caller holds the returned object while calling the prompt.
  return std::make_unique<NextModal>([&seen, answer](QWidget* open) {
    auto* box = qobject_cast<QMessageBox*>(open);
    QVERIFY(box != nullptr);
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* b : box->buttons()) seen.captions << Caption(b);
    // Sorting makes the comparison independent of button order; as QString order puts Д (U+0414)
    // before Н (U+041D), the list reads {"Да", "Нет"}.
    seen.captions.sort();
    if (box->defaultButton() != nullptr) seen.defaultCaption = Caption(box->defaultButton());
    if (answer == QStringLiteral("enter")) {
      QTest::keyClick(box, Qt::Key_Return);
    } else if (answer == QStringLiteral("esc")) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      // Clicks every button whose caption matches; if none matches, nothing is clicked and the box
      // stays open.
      for (QAbstractButton* b : box->buttons()) {
        if (Caption(b) == answer) b->click();
      }
    }
  });
}

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs first, before Qt's translation is installed: the prompts set Russian captions
  // themselves.
  void russianCaptionsWithoutTranslation() {
    SeenBox seen;
    auto answer = AnswerBox(seen, QStringLiteral("enter"));
    QVERIFY(pvx::ui::AskQuestion(nullptr, QStringLiteral("Начать новый диалог ?"),
                                 QStringLiteral("Parlovex")));
    // With no translation installed, the two captions must still be the Russian Yes and No.
    QCOMPARE(seen.captions, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
  }

  void boxes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("defaultCaption");
    // Icons go into int columns, so the enum values are stored as plain ints; the "warning" prompt
    // expects the Critical icon, while only the "warning box" expects Warning.
    const int question = QMessageBox::Question, error = QMessageBox::Critical,
              warningIcon = QMessageBox::Warning;
    QTest::newRow("question, Enter is Yes") << "question" << "enter" << true << question << "Да";
    QTest::newRow("question, No") << "question" << "Нет" << false << question << "Да";
    QTest::newRow("question, Esc is No") << "question" << "esc" << false << question << "Да";
    // The warning question defaults to No, so Enter returns false and only an explicit Да click
    // returns true.
    QTest::newRow("warning, Enter is No") << "warning" << "enter" << false << error << "Нет";
    QTest::newRow("warning, Yes") << "warning" << "Да" << true << error << "Нет";
    QTest::newRow("error, Enter") << "error" << "enter" << false << error << "OK";
    QTest::newRow("warning box, Enter") << "warning box" << "enter" << false << warningIcon
                                        << "OK";
  }
  void boxes() {
    QFETCH(QString, kind);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QFETCH(int, icon);
    QFETCH(QString, defaultCaption);
    // Called on every row, so installing the translation again must keep succeeding.
    QVERIFY(pvx::ui::InstallQtRussian());
    // The kind goes into the text so that each row shows a different message.
    const QString text = QStringLiteral("Файл \"%1\" не найден.").arg(kind);
    const QString title = QStringLiteral("Импорт диалога");
    SeenBox seen;
    auto answering = AnswerBox(seen, answer);
    bool returned = false;
    // Exactly one branch runs; for the two message-only kinds, returned stays false, which is what
    // their rows expect.
    if (kind == QStringLiteral("question")) returned = pvx::ui::AskQuestion(nullptr, text, title);
    if (kind == QStringLiteral("warning")) returned = pvx::ui::AskWarning(nullptr, text, title);
    if (kind == QStringLiteral("error")) pvx::ui::ShowError(nullptr, text, title);
    if (kind == QStringLiteral("warning box")) pvx::ui::ShowWarning(nullptr, text, title);
    QVERIFY(answering->Seen());
    QCOMPARE(returned, result);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    // Compared without regard to case, so "OK" matches the default caption in any letter case.
    QCOMPARE(seen.defaultCaption.toUpper(), defaultCaption.toUpper());
    if (kind == QStringLiteral("error") || kind == QStringLiteral("warning box")) {
      // Single-button boxes are checked only for their count of one, not for the caption.
      QCOMPARE(seen.captions.size(), 1);
    } else {
      QCOMPARE(seen.captions, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    }
  }

  void openFileChooser_data() {
    QTest::addColumn<QString>("chosen");  // relative to a temporary folder; "" cancels
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a file that does not exist yet") << "new.txt" << true;
    QTest::newRow("an existing file") << "dialogue.txt" << true;
    QTest::newRow("a folder that does not exist") << "missing/new.txt" << false;
    QTest::newRow("cancel") << "" << false;
  }
  void openFileChooser() {
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);
    pvx::test::TempFolder dir;
    dir.Write("dialogue.txt", "x\r\n");
    const QString folder = QString::fromStdString(dir.path().string());
    // For the missing-folder row this gives "<temp>/missing/new.txt"; for cancel it is just the
    // folder plus a slash and is never used.
    const QString path = folder + '/' + chosen;
    QString title;
    QString errorText;
    bool stayedOpen = false;
    // Declared outside the callback so the error box's callback and its Seen() flag remain
    // readable after the chooser callback returns.
    std::unique_ptr<NextModal> errorBox;
    NextModal choose([&](QWidget* open) {
      auto* dialog = qobject_cast<QFileDialog*>(open);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      if (chosen.isEmpty()) {
        dialog->reject();
        return;
      }
      // Typed into the name box: selectFile() depends on the folder model loading in the
      // background.
      dialog->setDirectory(folder);
      auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(nameBox != nullptr);
      nameBox->setText(path);
      QCOMPARE(dialog->selectedFiles(), QStringList{path});
      // Armed before the accept below, so any message box the chooser opens in response to it is
      // captured and closed.
      errorBox = std::make_unique<NextModal>([&](QWidget* box) {
        // A widget that is not a message box records "not a box", which then fails the "missing"
        // check and is printed by QVERIFY2.
        errorText = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text()
                                                   : QStringLiteral("not a box");
        box->close();
      });
      static_cast<QDialog*>(dialog)->accept();  // the chooser's own accept, which checks the folder
      if (!accepted) {
        // QTRY_VERIFY keeps processing events until the error box has been seen or the wait times
        // out.
        QTRY_VERIFY(errorBox->Seen());
        // Recorded after the error box closed: a refused path must leave the chooser open, and the
        // reject then ends it so ChooseOpenFile returns.
        stayedOpen = dialog->isVisible();
        dialog->reject();
      }
    });
    // Blocks until the chooser callback accepts or rejects the dialog.
    const std::optional<QString> result =
        pvx::ui::ChooseOpenFile(nullptr, QStringLiteral("Импорт файла"), QStringLiteral("*.txt"));
    QCOMPARE(title, QStringLiteral("Импорт файла"));
    QCOMPARE(result.has_value(), accepted);
    if (accepted) QCOMPARE(*result, path);
    if (!accepted && !chosen.isEmpty()) {
      QVERIFY(stayedOpen);
      // The error text must mention the missing folder by name.
      QVERIFY2(errorText.contains(QStringLiteral("missing")), qPrintable(errorText));
    }
  }

  void fontChooser_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("cancel keeps the start") << "cancel";
    QTest::newRow("OK unchanged keeps the fractional size") << "unchanged";
    QTest::newRow("a chosen font") << "changed";
  }
  // Under Qt's Russian translation, whose style names would make the chooser pick the wrong
  // style of the starting font.
  void fontChooser() {
    QFETCH(QString, answer);
    QVERIFY(pvx::ui::InstallQtRussian());
    // Starts at Arial, 11.25 points, bold and not italic, as the unchanged checks below confirm.
    const FontChoice start{QStringLiteral("Arial"), 11.25, true, false};
    NextModal answering([&](QWidget* open) {
      auto* dialog = qobject_cast<QFontDialog*>(open);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Шрифт"));
      // Arial is offered as the face the system shows for it.
      QCOMPARE(dialog->currentFont().family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
      QVERIFY(dialog->currentFont().bold());
      if (answer == QStringLiteral("cancel")) {
        dialog->reject();
        return;
      }
      if (answer == QStringLiteral("changed")) {
        // The changed answer is 14 points, italic and not bold, and all of these must come back in
        // the result.
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(14);
        chosen.setItalic(true);
        dialog->setCurrentFont(chosen);
      }
      dialog->accept();
    });
    const FontChoice result = pvx::ui::ChooseFont(nullptr, QStringLiteral("Шрифт"), start);
    QVERIFY(answering.Seen());
    if (answer == QStringLiteral("changed")) {
      QCOMPARE(result.family, QStringLiteral("Liberation Serif"));
      QCOMPARE(result.size, 14.0);
      QVERIFY(result.italic);
      QVERIFY(!result.bold);
    } else {
      QCOMPARE(result.family, QStringLiteral("Arial"));
      // After OK with no change, 11.25 must come back exactly rather than as the size the dialog
      // shows.
      QCOMPARE(result.size, 11.25);
      QVERIFY(result.bold && !result.italic);
    }
  }

  void colourChooser_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancel keeps the start") << false;
    QTest::newRow("a chosen colour") << true;
  }
  void colourChooser() {
    QFETCH(bool, accept);
    NextModal answer([&](QWidget* open) {
      auto* dialog = qobject_cast<QColorDialog*>(open);
      QVERIFY(dialog != nullptr);
      // 12374977 is 0xBCD3C1: red is the low byte 0xC1 = 193, green 0xD3 = 211 and blue 0xBC =
      // 188.
      QCOMPARE(dialog->currentColor(), QColor(193, 211, 188));
      if (!accept) {
        dialog->reject();
        return;
      }
      dialog->setCurrentColor(QColor(10, 20, 30));
      dialog->accept();
    });
    const int32_t result = pvx::ui::ChooseColour(nullptr, QStringLiteral("Цвет"), 12374977);
    QVERIFY(answer.Seen());
    // Choosing (10, 20, 30) packs to 30·65536 + 20·256 + 10 = 1971210; a cancel returns the start
    // value unchanged.
    QCOMPARE(result, accept ? (30 << 16 | 20 << 8 | 10) : 12374977);
  }

  // With the hook set no box opens; a QVariant() answer is a cancel.
  void hookAnswersInsteadOfBoxes() {
    QList<pvx::ui::PromptRecord> asked;
    // Only the non-box prompts take from this list: Question true, Warning false, Font cancel,
    // then 255 and cancel for the two colours, and a path and cancel for the two files.
    QList<QVariant> answers = {true, false, QVariant(), QVariant(), 255, QVariant(),
                               QStringLiteral("/tmp/a.txt"), QVariant()};
    pvx::ui::SetPromptHook([&](const pvx::ui::PromptRecord& r) {
      asked << r;
      const bool box = r.kind == pvx::ui::PromptRecord::Error ||
                       r.kind == pvx::ui::PromptRecord::WarningBox;
      // The Error and WarningBox kinds take no answer, so they leave the list untouched.
      return box ? QVariant() : answers.takeFirst();
    });
    const FontChoice start{QStringLiteral("Arial"), 11, true, false};
    QVERIFY(pvx::ui::AskQuestion(nullptr, QStringLiteral("q"), QStringLiteral("Parlovex")));
    QVERIFY(!pvx::ui::AskWarning(nullptr, QStringLiteral("w"), QStringLiteral("Parlovex")));
    pvx::ui::ShowError(nullptr, QStringLiteral("e"), QStringLiteral("Parlovex"));
    pvx::ui::ShowWarning(nullptr, QStringLiteral("n"), QStringLiteral("Импорт диалога"));
    QCOMPARE(pvx::ui::ChooseFont(nullptr, QStringLiteral("f"), start), start);
    // Drops the fourth entry, which no prompt takes, so the first colour call receives 255 and the
    // second a cancel.
    answers.takeFirst();
    QCOMPARE(pvx::ui::ChooseColour(nullptr, QStringLiteral("c"), 7), 255);
    // A cancelled colour returns the start value 7.
    QCOMPARE(pvx::ui::ChooseColour(nullptr, QStringLiteral("c"), 7), 7);
    QCOMPARE(pvx::ui::ChooseOpenFile(nullptr, QStringLiteral("o"), QStringLiteral("*.txt")),
             std::optional<QString>(QStringLiteral("/tmp/a.txt")));
    QCOMPARE(pvx::ui::ChooseOpenFile(nullptr, QStringLiteral("o"), QStringLiteral("*.txt")),
             std::optional<QString>());
    pvx::ui::SetPromptHook({});
    // No modal widget may be active once the hook has answered everything.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Nine records: two questions, two boxes, one font, two colours and two files, so indices 6
    // and 8 are the second colour and the second file.
    QCOMPARE(asked.size(), 9);
    QCOMPARE(asked[0].kind, pvx::ui::PromptRecord::Question);
    QCOMPARE(asked[0].text, QStringLiteral("q"));
    QCOMPARE(asked[1].kind, pvx::ui::PromptRecord::Warning);
    QCOMPARE(asked[2].kind, pvx::ui::PromptRecord::Error);
    QCOMPARE(asked[3].kind, pvx::ui::PromptRecord::WarningBox);
    QCOMPARE(asked[3].title, QStringLiteral("Импорт диалога"));
    QCOMPARE(asked[4].kind, pvx::ui::PromptRecord::Font);
    QCOMPARE(asked[5].kind, pvx::ui::PromptRecord::Colour);
    QCOMPARE(asked[7].kind, pvx::ui::PromptRecord::File);
    QCOMPARE(asked[7].title, QStringLiteral("o"));
  }

  void textConversions_data() {
    QTest::addColumn<QByteArray>("cp1251");
    QTest::addColumn<QString>("qt");
    QTest::newRow("Russian") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringLiteral("Привет");
    QTest::newRow("Ё ё № € no-break space")
        << QByteArray("\xa8\xb8\xb9\x88\xa0") << QStringLiteral("Ёё№€\u00a0");
    QTest::newRow("Latin and signs") << QByteArray("ok, 1-2?") << QStringLiteral("ok, 1-2?");
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb") << QStringLiteral("a\r\nb");
  }
  // Each row is converted both ways, Windows-1251 bytes to QString and back, and must come back
  // identical.
  void textConversions() {
    QFETCH(QByteArray, cp1251);
    QFETCH(QString, qt);
    const std::string bytes = cp1251.toStdString();
    QCOMPARE(pvx::ui::ToQt(bytes), qt);
    // lossy starts true so that FromQt must clear it when every character maps.
    bool lossy = true;
    QCOMPARE(pvx::ui::FromQt(qt, &lossy), bytes);
    QVERIFY(!lossy);
  }

  void unmappableAndTranscriptLineEnds() {
    // Starts false so that FromQt must set it when a character cannot be mapped.
    bool lossy = false;
    QCOMPARE(pvx::ui::FromQt(QStringLiteral("да 日本"), &lossy), pvx::Utf8ToCp1251("да ??"));
    QVERIFY(lossy);
    // CR LF, a lone CR and a lone LF all become LF; the " -b" text between them is kept as it is.
    QCOMPARE(pvx::ui::TranscriptToQt("a\r\n -b\rc\nd"), QStringLiteral("a\n -b\nc\nd"));
  }

  void colours_data() {
    QTest::addColumn<int>("bgr");
    QTest::addColumn<QColor>("colour");
    // 16128 is 0x003F00: red 0, green 63, blue 0.
    QTest::newRow("default text") << 16128 << QColor(0, 63, 0);
    QTest::newRow("default background") << 12374977 << QColor(193, 211, 188);
    QTest::newRow("red is the low byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("blue is the high byte") << 0xFF0000 << QColor(0, 0, 255);
  }
  void colours() {
    QFETCH(int, bgr);
    QFETCH(QColor, colour);
    QCOMPARE(pvx::ui::ColorFromBgr(bgr), colour);
    // The reverse conversion must return the same packed value, so the two functions are exact
    // inverses on these rows.
    QCOMPARE(pvx::ui::BgrFromColor(colour), bgr);
  }
};

// Creates the application and runs the private slots in the order they are declared, which is why
// the untranslated test, placed first, runs before boxes installs the translation.
QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
