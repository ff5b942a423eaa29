// The main window in-process on the offscreen platform: its layout and resize rule, the design
// look and the settings' looks, a typed turn, the window's keys and their modifier rules, the
// status bar panels, the popup menu and its commands, and the close sequence.
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "support/prompt_script.h"
#include "ui/about_window.h"
#include "ui/base_editor.h"
#include "ui/import_base.h"
#include "ui/manual_window.h"
#include "ui/prop_window.h"
#include "ui/qt_russian.h"
#include "ui/status_panel.h"
#include "window_helpers.h"

using pvx::test::AppFixture;
using pvx::test::NextModal;
using pvx::test::PromptScript;
using pvx::test::TypeText;
using pvx::ui::MainW;
using pvx::ui::MenuCommand;

namespace {

// The opening greeting. kOpening adds the instruction line to it and is the whole transcript after
// Start, after a new dialogue, and after undoing the only turn.
const QString kGreeting =
    QStringLiteral("Вас Приветствует программа искусственного интеллекта Parlovex.");
const QString kOpening = kGreeting + QStringLiteral("\n -Введите фразу в окошко ввода и нажмите Enter.");
// Prompts as the script logs them: kind, title and text joined with "|".
const QString kCloseQuestion = QStringLiteral("Question|Parlovex|Закончить диалог ?");
const QString kForgetQuestion =
    QStringLiteral("Question|Parlovex|Забыть последний ответ «Привет» ?");
const QString kNewDialogueQuestion = QStringLiteral("Question|Parlovex|Начать новый диалог ?");
const QString kSaveQuestion =
    QStringLiteral("Question|Parlovex|Сохранить изменения текущей базы [Default] ?");

// One typed turn: the phrase, then Enter.
void Turn(MainW& window, const QString& phrase) {
  TypeText(window.InputLine(), phrase);
  QTest::keyClick(window.InputLine(), Qt::Key_Return);
}

// Colours from the active palette group: the text role and the base role, which are the two a
// settings look changes.
QColor TextColour(QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Text); }
QColor BackColour(QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Base); }

// Counts the key presses of one key that reach a widget.
class KeyCounter : public QObject {
 public:
  // Counts only presses of this key; releases and other keys pass uncounted.
  explicit KeyCounter(int key) : key_(key) {}
  int count = 0;

 protected:
  // Always returns false, so counting never stops the event. A count of zero means the press never
  // reached this widget.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) ++count;
    return false;
  }

 private:
  int key_;
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { pvx::ui::InstallQtRussian(); }

  // Built but not started, so these are the design defaults before any settings are applied.
  void opensWithDesignLayoutAndLook() {
    AppFixture app;
    MainW& w = app.Main();
    QCOMPARE(w.windowTitle(), QStringLiteral("Parlovex"));
    // Worked layout: the transcript at 3,3 spans 443 − 6 = 437. The strip starts at 3 + 309 + 3 =
    // 315 and is 28 high, ending at 343. The 25-high status bar starts there, 368 − 25 = 343.
    QCOMPARE(w.size(), QSize(443, 368));
    QCOMPARE(w.Transcript()->geometry(), QRect(3, 3, 437, 309));
    QCOMPARE(w.InputStrip()->geometry(), QRect(0, 315, 443, 28));
    QCOMPARE(w.InputLine()->geometry(), QRect(3, 0, 437, 25));
    QCOMPARE(w.StatusBar()->geometry(), QRect(0, 343, 443, 25));

    const QStringList texts = {QStringLiteral("Меню (Ctrl+M)"), QStringLiteral("Новый диалог"),
                               QStringLiteral("Отменить")};
    // Panels 1 to 3 sit side by side, each 96 wide, at x = 0, 96 and 192, and all are raised while
    // not pressed.
    for (int i = 1; i <= 3; ++i) {
      QCOMPARE(w.Panel(i)->text(), texts[i - 1]);
      QCOMPARE(w.Panel(i)->x(), (i - 1) * 96);
      QCOMPARE(w.Panel(i)->width(), 96);
      QCOMPARE(w.Panel(i)->frameShadow(), QFrame::Raised);
    }

    // The default button lies under the transcript.
    QCOMPARE(w.SendButton()->text(), QStringLiteral("ok"));
    QCOMPARE(w.SendButton()->geometry(), QRect(12, 9, 13, 10));
    QVERIFY(w.SendButton()->isDefault());
    // Siblings stack in the order of the children list, earlier ones below. An index smaller than
    // the transcript's keeps the 13 by 10 button hidden beneath it.
    QVERIFY(w.children().indexOf(w.SendButton()) < w.children().indexOf(w.Transcript()));

    QVERIFY(w.Transcript()->isReadOnly());
    QCOMPARE(w.Transcript()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QFont font = w.Transcript()->font();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pointSizeF(), 11.25);
    QVERIFY(font.bold());
    QCOMPARE(TextColour(w.Transcript()), QColor(0, 64, 0));
    QCOMPARE(BackColour(w.Transcript()), QColor(193, 211, 188));
    QCOMPARE(TextColour(w.InputLine()), QColor(Qt::black));
    QCOMPARE(BackColour(w.InputLine()), QColor(Qt::white));
  }

  // Started and active: focus begins in the input line, and Tab passes it to the transcript.
  void focusStartsInInputAndTabMovesToTranscript() {
    AppFixture app;
    MainW& w = app.Started();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.InputLine());
    QTest::keyClick(w.InputLine(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Transcript());
    // Read-only: typing there changes nothing.
    const QString before = w.Transcript()->toPlainText();
    // The transcript is read-only, so typed keys change nothing.
    TypeText(w.Transcript(), QStringLiteral("абв"));
    QCOMPARE(w.Transcript()->toPlainText(), before);
  }

  // The transcript height h is the client height − 59: 3 above, 3 below, the 28-high strip and the
  // 25-high bar. For "larger", 500 − 59 = 441, the strip starts at 3 + 441 + 3 = 447, and widths
  // are the client width − 6.
  void resizeRule_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("transcript");
    QTest::addColumn<int>("stripTop");
    QTest::addColumn<int>("inputWidth");
    QTest::newRow("larger") << QSize(600, 500) << QRect(3, 3, 594, 441) << 447 << 594;
    // 60 − 59 = 1 is the smallest height the transcript takes; its strip starts at 7.
    QTest::newRow("h is 1") << QSize(200, 60) << QRect(3, 3, 194, 1) << 7 << 194;
    // h = 0 and below: the transcript keeps its height (309 from the opening size).
    QTest::newRow("h is 0") << QSize(200, 59) << QRect(3, 3, 194, 309) << 6 << 194;
    // 20 − 59 = −39, so the transcript keeps 309. The strip still moves to 20 − 53 = −33, just as
    // 59 − 53 = 6 in the row above.
    QTest::newRow("h negative") << QSize(150, 20) << QRect(3, 3, 144, 309) << -33 << 144;
  }
  void resizeRule() {
    QFETCH(QSize, client);
    QFETCH(QRect, transcript);
    QFETCH(int, stripTop);
    QFETCH(int, inputWidth);
    AppFixture app;
    MainW& w = app.Started();
    w.resize(client);
    // The window takes the requested size exactly; the rule only places the children.
    QCOMPARE(w.size(), client);
    QCOMPARE(w.Transcript()->geometry(), transcript);
    QCOMPARE(w.InputStrip()->geometry(), QRect(0, stripTop, client.width(), 28));
    QCOMPARE(w.InputLine()->geometry(), QRect(3, 0, inputWidth, 25));
    // The status bar always covers the bottom 25 pixels at full width.
    QCOMPARE(w.StatusBar()->geometry(), QRect(0, client.height() - 25, client.width(), 25));
  }

  // A minimise and restore must leave the children where the last resize put them. processEvents
  // delivers the state changes before each comparison.
  void minimiseAndRestoreKeepLayout() {
    AppFixture app;
    MainW& w = app.Started();
    w.resize(520, 400);
    const QRect transcript = w.Transcript()->geometry();
    const QRect input = w.InputLine()->geometry();
    w.showMinimized();
    QCoreApplication::processEvents();
    w.showNormal();
    QCoreApplication::processEvents();
    QCOMPARE(w.Transcript()->geometry(), transcript);
    QCOMPARE(w.InputLine()->geometry(), input);
  }

  // inputSwitch is passed second to SettingsText: "1" gives the input line the transcript's look,
  // "0" keeps its fixed look.
  void startAppliesSettingsLooks_data() {
    QTest::addColumn<QString>("inputSwitch");
    QTest::addColumn<bool>("inputShares");
    QTest::newRow("input line shares the look") << "1" << true;
    QTest::newRow("fixed input look") << "0" << false;
  }
  void startAppliesSettingsLooks() {
    QFETCH(QString, inputSwitch);
    QFETCH(bool, inputShares);
    AppFixture app;
    // Red (0x0000FF) on pale blue (0xFFE0C0 = RGB 192, 224, 255), Times New Roman 14 italic.
    app.dir.Write("PVX.ini", pvx::test::SettingsText("Default", inputSwitch.toStdString(),
                                                     "Times New Roman", "14", "1",
                                                     "255\r\n16769216"));
    // Started with these settings, the title names the base and the transcript shows only the
    // opening text.
    MainW& w = app.Started();
    QCOMPARE(w.windowTitle(), QStringLiteral("Parlovex - [Default]"));
    QCOMPARE(w.Transcript()->toPlainText(), kOpening);
    QCOMPARE(app.Question(), QStringLiteral("Здорово"));
    // Start seeds the random source exactly once.
    QCOMPARE(app.random.seeded, 1);

    const QFont t = w.Transcript()->font();
    QCOMPARE(t.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(t.pointSizeF(), 14.0);
    QVERIFY(t.bold());
    QVERIFY(t.italic());
    QCOMPARE(TextColour(w.Transcript()), QColor(255, 0, 0));
    QCOMPARE(BackColour(w.Transcript()), QColor(192, 224, 255));
    QCOMPARE(w.TranscriptCharset(), 204);

    const QFont i = w.InputLine()->font();
    // Sharing carries the family, size, italic and both colours into the input line.
    if (inputShares) {
      QCOMPARE(i.family(), t.family());
      QCOMPARE(i.pointSizeF(), 14.0);
      QVERIFY(i.italic());
      QCOMPARE(TextColour(w.InputLine()), QColor(255, 0, 0));
      QCOMPARE(BackColour(w.InputLine()), QColor(192, 224, 255));
    } else {
      // Compared in lower case so the case of the family name does not matter. The fixed look is
      // 9-point, neither bold nor italic, black on white.
      QCOMPARE(i.family().toLower(), QStringLiteral("ms sans serif"));
      QCOMPARE(i.pointSizeF(), 9.0);
      QVERIFY(!i.bold() && !i.italic());
      QCOMPARE(TextColour(w.InputLine()), QColor(Qt::black));
      QCOMPARE(BackColour(w.InputLine()), QColor(Qt::white));
    }
    QCOMPARE(w.InputCharset(), 204);
  }

  // The settings name a base with no folder, so Start opens the settings dialog while the window
  // is still hidden.
  void missingBaseOpensSettingsBeforeTheWindowShows() {
    AppFixture app;
    app.dir.Write("PVX.ini", pvx::test::SettingsText("Nope"));
    PromptScript prompts;
    bool sawSettings = false, windowVisible = true;
    // Runs while the settings dialog is open. It records what opened and whether the window was
    // already visible, then closes the dialog so Start can go on.
    NextModal settings([&](QWidget* open) {
      sawSettings = dynamic_cast<pvx::ui::PropWindow*>(open) != nullptr;
      windowVisible = app.Main().isVisible();
      open->close();
    });
    app.Main().Start();
    QVERIFY(sawSettings);
    QVERIFY(!windowVisible);
    // The title still names the base from the settings.
    QCOMPARE(app.Main().windowTitle(), QStringLiteral("Parlovex - [Nope]"));
  }

  // A Russian phrase is answered without any prompt and learned into the working copy.
  void typedTurnAnswersAndLearns() {
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    Turn(w, QStringLiteral("привет, как дела?"));
    QCOMPARE(prompts.log, QStringList());
    QCOMPARE(w.Transcript()->toPlainText(),
             kOpening + QStringLiteral("\n -Привет, как дела?\n -Привет"));
    QCOMPARE(w.InputLine()->text(), QString());
    QCOMPARE(app.Question(), QStringLiteral("Привет"));
    // The phrase becomes sentence 2, and the question in force before the turn, "Здорово", now
    // links to it as "Здорово>2-". The answer "Привет" becomes the next question.
    QCOMPARE(app.Read("SentList.dat"), QStringLiteral("Привет\r\nПривет, как дела?\r\n"));
    QCOMPARE(app.Read("WordList.dat"), QStringLiteral("Привет>1-\r\nЗдорово>2-\r\n"));
    // The end of the conversation is in view.
    QCOMPARE(w.Transcript()->textCursor().position(), w.Transcript()->document()->characterCount() - 1);
  }

  // A phrase with no Russian letter prompts first. Yes cancels the turn and keeps the typed text;
  // No answers it as usual.
  void phraseWithoutRussianLettersAsksFirst_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("transcriptEnd");
    QTest::addColumn<QString>("inputAfter");
    QTest::newRow("Yes cancels the input") << true << QStringLiteral("Enter.") << "hello";
    // With No the phrase is echoed with a capital letter and answered.
    QTest::newRow("No goes on") << false << QStringLiteral("Enter.\n -Hello\n -Привет") << "";
  }
  void phraseWithoutRussianLettersAsksFirst() {
    QFETCH(bool, cancel);
    QFETCH(QString, transcriptEnd);
    QFETCH(QString, inputAfter);
    AppFixture app;
    PromptScript prompts;
    // One scripted answer for the one question.
    prompts.answers = {cancel};
    MainW& w = app.Started();
    Turn(w, QStringLiteral("hello"));
    QCOMPARE(prompts.log,
             QStringList{QStringLiteral("Question|Parlovex|В введенной фразе нет ни одной русской "
                                        "буквы. Отменить ввод ?")});
    QVERIFY2(w.Transcript()->toPlainText().endsWith(transcriptEnd),
             qPrintable(w.Transcript()->toPlainText()));
    QCOMPARE(w.InputLine()->text(), inputAfter);
  }

  // Modifiers are ints so rows can combine them. A row's command names what the key must do, or
  // "none" for nothing.
  void windowKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("toTranscript");
    QTest::addColumn<QString>("command");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << false << "undo";
    QTest::newRow("Ctrl+Z in the transcript") << int(Qt::Key_Z) << ctrl << true << "undo";
    // The code of the Cyrillic letter that a Russian layout puts on the Z key, sent as the key
    // itself, must undo like Ctrl+Z. The В and Т rows do the same for D and N.
    QTest::newRow("Ctrl+Я (Russian layout)") << 0x042F << ctrl << false << "undo";
    // An extra Shift or Alt turns the Ctrl commands off.
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << false << "none";
    QTest::newRow("Ctrl+Alt+Z") << int(Qt::Key_Z) << (ctrl | alt) << false << "none";
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << ctrl << false << "menu";
    QTest::newRow("Ctrl+M in the transcript") << int(Qt::Key_M) << ctrl << true << "menu";
    QTest::newRow("Ctrl+Shift+M") << int(Qt::Key_M) << (ctrl | shift) << false << "none";
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << false << "forget";
    QTest::newRow("Ctrl+D in the transcript") << int(Qt::Key_D) << ctrl << true << "forget";
    QTest::newRow("Ctrl+В (Russian layout)") << 0x0412 << ctrl << false << "forget";
    QTest::newRow("Ctrl+Shift+D") << int(Qt::Key_D) << (ctrl | shift) << false << "none";
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << false << "new dialogue";
    QTest::newRow("Ctrl+N in the transcript") << int(Qt::Key_N) << ctrl << true << "new dialogue";
    QTest::newRow("Ctrl+Т (Russian layout)") << 0x0422 << ctrl << false << "new dialogue";
    QTest::newRow("Ctrl+Alt+N") << int(Qt::Key_N) << (ctrl | alt) << false << "none";
    // F1 opens the manual whatever the modifiers, including from the transcript with Ctrl+Alt.
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << false << "manual";
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << shift << false << "manual";
    QTest::newRow("Ctrl+Alt+F1") << int(Qt::Key_F1) << (ctrl | alt) << true << "manual";
  }
  // Each key is sent after one turn, so undo and forget have something to act on.
  void windowKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, toTranscript);
    QFETCH(QString, command);
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    Turn(w, QStringLiteral("привет"));
    const QString afterTurn = w.Transcript()->toPlainText();
    QWidget* target = toTranscript ? static_cast<QWidget*>(w.Transcript()) : w.InputLine();
    // Installed on the target to show whether the window took the key before the widget saw it.
    KeyCounter reached(key);
    target->installEventFilter(&reached);

    // Stays "none" unless a modal window opens.
    QString opened = QStringLiteral("none");
    QPoint menuAt;
    bool panelPressed = false;
    NextModal watch([&](QWidget* open) {
      if (auto* menu = qobject_cast<QMenu*>(open)) {
        opened = QStringLiteral("menu");
        menuAt = menu->pos();
        panelPressed = w.Panel(1)->IsPressed();
      } else if (dynamic_cast<pvx::ui::UsMan*>(open) != nullptr) {
        opened = QStringLiteral("manual");
      } else {
        // Any other window is recorded by class name, so it shows up in a failing comparison.
        opened = QString::fromLatin1(open->metaObject()->className());
      }
      open->close();
    });
    // Sent by hand: QTest cannot click keys outside ASCII.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(target, &release);
    // Lets anything posted by the key run before the checks.
    QCoreApplication::processEvents();

    if (command == QStringLiteral("undo")) {
      QCOMPARE(w.Transcript()->toPlainText(), kOpening);
      // Undo restores the opening transcript, and the question stays "Привет".
      QCOMPARE(app.Question(), QStringLiteral("Привет"));
      QCOMPARE(opened, QStringLiteral("none"));
      QCOMPARE(reached.count, 0);  // the control's own undo never runs
    } else if (command == QStringLiteral("new dialogue")) {
      // Asked, and answered No by the script.
      QCOMPARE(prompts.Take(), QStringList{kNewDialogueQuestion + QStringLiteral("|UNSCRIPTED")});
      QCOMPARE(w.Transcript()->toPlainText(), afterTurn);
      QCOMPARE(reached.count, 0);
    } else if (command == QStringLiteral("forget")) {
      // Asked, and answered No by the script.
      QCOMPARE(prompts.Take(), QStringList{kForgetQuestion + QStringLiteral("|UNSCRIPTED")});
      QCOMPARE(w.Transcript()->toPlainText(), afterTurn);
      QCOMPARE(reached.count, 0);
    } else {
      // Other rows leave the transcript as it was after the turn, and "none" rows open nothing.
      QCOMPARE(w.Transcript()->toPlainText(), afterTurn);
      QCOMPARE(opened, command);
    }
    if (command == QStringLiteral("menu")) {
      QCOMPARE(reached.count, 0);
      // The menu opens at the status bar's top-left corner, client point (0, height − 25). Panel 1
      // is pressed while the menu is open and raised again afterwards.
      QCOMPARE(menuAt, w.mapToGlobal(QPoint(0, w.height() - 25)));
      QVERIFY(panelPressed);
      QVERIFY(!w.Panel(1)->IsPressed());
    }
    // Take emptied the log in the rows that expected a question, so any other prompt shows up
    // here.
    QCOMPARE(prompts.log, QStringList());
  }

  // A click on panel 1 opens the popup menu at the status bar, with the panel pressed while the
  // menu is open.
  void menuPanelOpensMenuAtStatusBar() {
    AppFixture app;
    MainW& w = app.Started();
    w.resize(500, 420);
    w.move(w.x(), 0);  // room below the status bar for the whole menu, which opens there
    QString title;
    QPoint at;
    bool pressed = false;
    NextModal watch([&](QWidget* open) {
      auto* menu = qobject_cast<QMenu*>(open);
      QVERIFY(menu != nullptr);
      title = menu->title();
      at = menu->pos();
      pressed = w.Panel(1)->IsPressed();
      menu->close();
    });
    QTest::mouseClick(w.Panel(1), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("men"));
    // 420 − 25 = 395, the top of the status bar in a 420-high window.
    QCOMPARE(at, w.mapToGlobal(QPoint(0, 420 - 25)));
    QVERIFY(pressed);
    // The panel is raised again once the menu closes.
    QCOMPARE(w.Panel(1)->frameShadow(), QFrame::Raised);
  }

  // Each item with the key shown beside it, where it has one.
  void menuItems() {
    // Read from a window that has not been started.
    AppFixture app;
    QStringList items;
    for (QAction* action : app.Main().PopupMenu()->actions()) {
      QString item = action->isSeparator() ? QStringLiteral("-") : action->text();
      if (!action->shortcut().isEmpty()) {
        QVERIFY(action->isShortcutVisibleInContextMenu());
        // A tab separates an item's text from its key, giving for example "Руководство
        // собеседника...\tF1".
        item += '\t' + action->shortcut().toString();
      }
      items << item;
    }
    QCOMPARE(items, (QStringList{QStringLiteral("О программе..."),
                                 QStringLiteral("Руководство собеседника...\tF1"), "-",
                                 QStringLiteral("Сохранить базу"),
                                 QStringLiteral("Перезагрузить базу"),
                                 QStringLiteral("Забыть последний ответ\tCtrl+D"),
                                 QStringLiteral("Редактор базы..."), "-",
                                 QStringLiteral("Импорт..."),
                                 QStringLiteral("Добавить базу..."),
                                 QStringLiteral("Сохранить базу в архив..."),
                                 QStringLiteral("Параметры..."), "-",
                                 QStringLiteral("Выход")}));
  }

  void newDialoguePanel_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("No changes nothing") << false;
    QTest::newRow("Yes resets") << true;
  }
  // Panel 2 asks before resetting. Either answer leaves the draft in the input line and the
  // question as it was.
  void newDialoguePanel() {
    QFETCH(bool, yes);
    AppFixture app;
    MainW& w = app.Started();
    Turn(w, QStringLiteral("привет"));
    // A draft that the reset must keep.
    w.InputLine()->setText(QStringLiteral("черновик"));
    const QString before = w.Transcript()->toPlainText();
    bool pressedWhileAsking = false;
    QStringList asked;
    // Records the title and text without the kind, notes whether panel 2 shows pressed while the
    // question is open, and answers with the row's value.
    pvx::ui::SetPromptHook([&](const pvx::ui::PromptRecord& r) {
      asked << r.title + '|' + r.text;
      pressedWhileAsking = w.Panel(2)->IsPressed();
      return QVariant(yes);
    });
    QTest::mouseClick(w.Panel(2), Qt::LeftButton);
    // Cleared at once, so no later prompt is answered by it.
    pvx::ui::SetPromptHook({});
    QCOMPARE(asked, QStringList{QStringLiteral("Parlovex|Начать новый диалог ?")});
    QVERIFY(pressedWhileAsking);
    QVERIFY(!w.Panel(2)->IsPressed());
    QCOMPARE(w.Transcript()->toPlainText(), yes ? kOpening : before);
    QCOMPARE(app.Question(), QStringLiteral("Привет"));
    // Yes clears the last answer; No keeps "Привет".
    QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer), yes ? QString() : QStringLiteral("Привет"));
    QCOMPARE(w.InputLine()->text(), QStringLiteral("черновик"));
    // No leaves the caret at 8, the end of "черновик"; Yes moves it to 1.
    QCOMPARE(w.InputLine()->cursorPosition(), yes ? 1 : 8);
  }

  void undoPanel() {
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    Turn(w, QStringLiteral("привет"));
    Turn(w, QStringLiteral("как дела"));
    w.InputLine()->setText(QStringLiteral("ещё"));
    QTest::mouseClick(w.Panel(3), Qt::LeftButton);
    // After two turns, undo leaves only the first: "Привет" echoed and "Привет" answered. The
    // draft in the input line is cleared as well.
    QCOMPARE(w.Transcript()->toPlainText(), kOpening + QStringLiteral("\n -Привет\n -Привет"));
    QCOMPARE(app.Question(), QStringLiteral("Привет"));
    QCOMPARE(w.InputLine()->text(), QString());
    QVERIFY(!w.Panel(3)->IsPressed());
    // Panel looks follow the core's calls.
    w.SetPanelPressed(3, true);
    QCOMPARE(w.Panel(3)->frameShadow(), QFrame::Sunken);
    w.SetPanelPressed(3, false);
    QCOMPARE(w.Panel(3)->frameShadow(), QFrame::Raised);
  }

  void menuOpensWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    QTest::newRow("About") << QStringLiteral("О программе...") << "about";
    QTest::newRow("Manual") << QStringLiteral("Руководство собеседника...") << "manual";
    QTest::newRow("Import") << QStringLiteral("Импорт...") << "import";
    QTest::newRow("Settings") << QStringLiteral("Параметры...") << "settings";
    QTest::newRow("Base editor") << QStringLiteral("Редактор базы...") << "editor";
  }
  // Each item is chosen with the mouse from the real popup, then the window it opens is checked
  // for its owner and modality.
  void menuOpensWindows() {
    QFETCH(QString, item);
    QFETCH(QString, expected);
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    QString opened;
    bool ownedByMain = false;
    std::unique_ptr<NextModal> second;
    // The first watcher catches the menu. The second is armed from inside it, once the menu is
    // open, to catch the window the chosen item opens.
    NextModal first([&](QWidget* open) {
      auto* menu = qobject_cast<QMenu*>(open);
      QVERIFY(menu != nullptr);
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->text() == item) chosen = a;
      }
      QVERIFY(chosen != nullptr);
      // Held in a pointer declared outside, so the watcher outlives this callback while the item's
      // window opens.
      second = std::make_unique<NextModal>([&](QWidget* window) {
        if (auto* about = dynamic_cast<pvx::ui::AboutMe*>(window)) {
          opened = QStringLiteral("about");
          // It names the folder where the settings and bases are kept.
          QVERIFY(about->PressArea()->toolTip().endsWith(QString::fromStdString(app.dir.path())));
        }
        if (dynamic_cast<pvx::ui::UsMan*>(window)) opened = QStringLiteral("manual");
        if (dynamic_cast<pvx::ui::ImportBase*>(window)) opened = QStringLiteral("import");
        if (dynamic_cast<pvx::ui::PropWindow*>(window)) opened = QStringLiteral("settings");
        if (dynamic_cast<pvx::ui::BaseEditor*>(window)) opened = QStringLiteral("editor");
        // Every such window must have the main window as its parent and be modal.
        ownedByMain = window->parentWidget() == &w && window->isModal();
        // The settings dialog is opened only once at a time.
        if (opened == QStringLiteral("settings")) {
          // A second open request while the settings dialog is open must not add another.
          w.OpenSettingsDialog();
          QCOMPARE(w.findChildren<pvx::ui::PropWindow*>().size(), 1);
        }
        window->close();
      });
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    });
    QTest::mouseClick(w.Panel(1), Qt::LeftButton);
    // Waits, because the item's window may open only after the click on panel 1 has returned.
    QTRY_VERIFY(second && second->Seen());
    QCOMPARE(opened, expected);
    QVERIFY(ownedByMain);
    QVERIFY(!w.Panel(1)->IsPressed());
  }

  // What the core sees of the window: texts cross in Windows-1251 and CR LF shows as a line
  // break, also when an append splits it.
  void windowPortTexts() {
    // The core sees only WindowPort. Texts cross it in Windows-1251 both ways, and CR LF shows as
    // one line break even when split across two calls.
    AppFixture app;
    MainW& w = app.Main();
    pvx::WindowPort& port = w;
    // The trailing CR here and the LF that starts the append join into one line break.
    port.SetTranscript(pvx::test::W1251("Здравствуй\r"));
    port.AppendTranscript(pvx::test::W1251("\n -мир\r\n -ещё"));
    QCOMPARE(w.Transcript()->toPlainText(), QStringLiteral("Здравствуй\n -мир\n -ещё"));
    port.TranscriptCaretToEnd();
    QCOMPARE(w.Transcript()->textCursor().position(), w.Transcript()->toPlainText().size());

    // 日 has no Windows-1251 byte, so the core receives "?" in its place.
    w.InputLine()->setText(QStringLiteral("ёлка 日"));
    QCOMPARE(port.InputText(), pvx::test::W1251("ёлка ?"));
    port.SetInputText(pvx::test::W1251("Ёж"));
    QCOMPARE(w.InputLine()->text(), QStringLiteral("Ёж"));
    port.SetInputCaret(1);
    QCOMPARE(w.InputLine()->cursorPosition(), 1);
    // Carets beyond the text are clamped: 5 in the two-letter "Ёж" gives 2, and −3 gives 0.
    port.SetInputCaret(5);
    QCOMPARE(w.InputLine()->cursorPosition(), 2);
    port.SetInputCaret(-3);
    QCOMPARE(w.InputLine()->cursorPosition(), 0);
    port.SetCaption(pvx::test::W1251("Parlovex - [Ёжики]"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Parlovex - [Ёжики]"));
  }

  // storedAfter is the stored base BaseDefault/SentList.dat and workingAfter the working copy
  // SentList.dat after the command. The turn leaves the working copy as learned while the stored
  // base stays original.
  void menuBaseCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("storedAfter");
    QTest::addColumn<QString>("workingAfter");
    const QString learned = QStringLiteral("Привет\r\nПривет, как дела?\r\n");
    const QString original = QStringLiteral("Привет\r\n");
    // Save with Yes copies the working copy into the stored base; No leaves both as they are.
    QTest::newRow("save, Yes") << int(MenuCommand::SaveBase) << kSaveQuestion << true << learned
                               << learned;
    QTest::newRow("save, No") << int(MenuCommand::SaveBase) << kSaveQuestion << false << original
                              << learned;
    const QString reload = QStringLiteral("Question|Parlovex|Перезагрузить базу [Default] ?");
    // Reload with Yes puts the stored base back into the working copy.
    QTest::newRow("reload, Yes") << int(MenuCommand::ReloadBase) << reload << true << original
                                 << original;
    QTest::newRow("reload, No") << int(MenuCommand::ReloadBase) << reload << false << original
                                << learned;
    // The last answer was Привет: forgetting it takes it out of the working copy alone.
    QTest::newRow("forget, Yes") << int(MenuCommand::ForgetLastAnswer) << kForgetQuestion << true
                                 << original << QStringLiteral("Привет, как дела?\r\n");
    QTest::newRow("forget, No") << int(MenuCommand::ForgetLastAnswer) << kForgetQuestion << false
                                << original << learned;
  }
  void menuBaseCommands() {
    QFETCH(int, command);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QString, storedAfter);
    QFETCH(QString, workingAfter);
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    // A turn, so the working copy differs from the stored base and there is a last answer.
    Turn(w, QStringLiteral("привет, как дела?"));
    const QString transcript = w.Transcript()->toPlainText();
    prompts.answers = {yes};
    // Runs the command directly, without opening the popup.
    w.RunMenuCommand(static_cast<MenuCommand>(command));
    QCOMPARE(prompts.log, QStringList{question});
    QCOMPARE(app.Read("BaseDefault/SentList.dat"), storedAfter);
    QCOMPARE(app.Read("SentList.dat"), workingAfter);
    // No command touches the transcript.
    QCOMPARE(w.Transcript()->toPlainText(), transcript);
    if (command == int(MenuCommand::ForgetLastAnswer)) {
      // Forgotten, there is no last answer, and the next phrase is learned as at the opening
      // of a dialogue (as a reply to Привет).
      QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer),
               yes ? QString() : QStringLiteral("Привет"));
      QCOMPARE(app.Question(), QStringLiteral("Привет"));
    }
  }

  // viaMenu chooses menu Exit over close(). endDialogue and save are the answers to the two
  // questions.
  void closeSequence_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<bool>("endDialogue");
    QTest::addColumn<bool>("save");
    QTest::newRow("No keeps the window") << false << false << false;
    QTest::newRow("Yes, not saved") << false << true << false;
    QTest::newRow("Yes, saved") << false << true << true;
    QTest::newRow("menu Exit, Yes, saved") << true << true << true;
    QTest::newRow("menu Exit, No") << true << false << false;
  }
  void closeSequence() {
    QFETCH(bool, viaMenu);
    QFETCH(bool, endDialogue);
    QFETCH(bool, save);
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    Turn(w, QStringLiteral("привет, как дела?"));
    const QString transcript = w.Transcript()->toPlainText();
    // The save answer is used only when the first question is answered Yes.
    prompts.answers = {endDialogue, save};
    if (viaMenu) {
      w.RunMenuCommand(MenuCommand::Exit);
    } else {
      w.close();
    }
    QStringList expected{kCloseQuestion};
    // The save question comes only after Yes to ending the dialogue.
    if (endDialogue) expected << kSaveQuestion;
    QCOMPARE(prompts.log, expected);
    QCOMPARE(w.isVisible(), !endDialogue);
    // Ending the dialogue removes both working-copy files from the folder root.
    QCOMPARE(app.dir.Exists("SentList.dat"), !endDialogue);
    QCOMPARE(app.dir.Exists("WordList.dat"), !endDialogue);
    // The stored base gains the learned phrase only when saved.
    QCOMPARE(app.Read("BaseDefault/SentList.dat"),
             save ? QStringLiteral("Привет\r\nПривет, как дела?\r\n") : QStringLiteral("Привет\r\n"));
    QCOMPARE(w.Transcript()->toPlainText(), transcript);
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
