// The windows as assistive technologies see them, through Qt's accessibility interfaces: the
// names and roles of every control, the status bar panels pressed by their actions, a new reply
// announced while the focus stays in the input line, and a whole session by the keyboard alone.
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QtTest>
#include <memory>

#include "support/prompt_script.h"
#include "ui/base_editor.h"
#include "ui/import_base.h"
#include "ui/manual_window.h"
#include "ui/prop_window.h"
#include "ui/qt_russian.h"
#include "ui/sentence_model.h"
#include "ui/status_panel.h"
#include "window_helpers.h"

using pvx::test::AppFixture;
using pvx::test::NextModal;
using pvx::test::PromptScript;
using pvx::test::TypeText;
using pvx::ui::MainW;
using pvx::ui::MenuCommand;

namespace {

const QString kOpening = QStringLiteral(
    "Вас Приветствует программа искусственного интеллекта Parlovex.\n -Введите "
    "фразу в окошко ввода и нажмите Enter.");

QAccessibleInterface* Face(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}
QString NameOf(QObject* object) { return Face(object)->text(QAccessible::Name); }

// What a screen reader says a field is: the label that names it, or its own name. (A drop-down
// list's name on this platform is its current text, and its label comes from the relation.)
QString LabelOf(QObject* control) {
  for (const auto& [other, relation] : Face(control)->relations(QAccessible::Label)) {
    if (qobject_cast<QLabel*>(other->object()) != nullptr) return other->text(QAccessible::Name);
  }
  return NameOf(control);
}

// The controls of `window` the keyboard or an assistive technology can reach (scroll bars and
// the size grip too) that have no name, by their object or class names.
QStringList Unnamed(QWidget* window) {
  QStringList unnamed;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window) continue;
    const bool reachable = (widget->focusPolicy() & Qt::TabFocus) ||
                           qobject_cast<pvx::ui::StatusPanel*>(widget) != nullptr ||
                           qobject_cast<QScrollBar*>(widget) != nullptr ||
                           qobject_cast<QSizeGrip*>(widget) != nullptr;
    if (reachable && NameOf(widget).isEmpty()) {
      unnamed << (widget->objectName().isEmpty()
                      ? QString::fromLatin1(widget->metaObject()->className())
                      : widget->objectName());
    }
  }
  return unnamed;
}

// Keeps every accessibility event sent while it lives, as "type|name|text" lines (the text of a
// text insertion).
class EventLog {
 public:
  EventLog() {
    log_ = &lines;
    QAccessible::installUpdateHandler(&EventLog::Record);
  }
  ~EventLog() {
    QAccessible::installUpdateHandler(nullptr);
    log_ = nullptr;
  }
  QStringList lines;

 private:
  static void Record(QAccessibleEvent* event) {
    if (log_ == nullptr) return;
    QString line = QString::number(event->type(), 16);
    if (QAccessibleInterface* face = event->accessibleInterface()) {
      line += '|' + face->text(QAccessible::Name);
    }
    if (event->type() == QAccessible::TextInserted) {
      line += '|' + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    }
    *log_ << line;
  }
  static inline QStringList* log_ = nullptr;
};

// The keyboard, as a user types: each key goes to the open menu or to the focused control.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activePopupWidget();
  if (target == nullptr) target = QApplication::focusWidget();
  QVERIFY(target != nullptr);
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
}

// Tab until `control` has the focus: fails when Tab never reaches it.
void TabTo(QWidget* control) {
  int tabs = 0;
  for (; tabs < 20 && QApplication::focusWidget() != control; ++tabs) Key(Qt::Key_Tab);
  QVERIFY2(QApplication::focusWidget() == control,
           qPrintable(control->objectName() + QStringLiteral(" / focus: ") +
                      (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                   : QStringLiteral("none"))));
  // The focus is shown: styles draw it once the keyboard has moved it in that window.
  QVERIFY(control->isVisible() && control->isEnabled());
  QVERIFY(tabs == 0 || control->window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

// The controls Tab visits in `window`, once round from the one in focus, by object name (or
// accessible name). Fails when a control that takes the focus is left out of the round.
QStringList TabCycle(QWidget* window) {
  QStringList order;
  QWidget* first = QApplication::focusWidget();
  if (first == nullptr) return {QStringLiteral("no focus")};
  QList<QWidget*> visited;
  do {
    QWidget* now = QApplication::focusWidget();
    visited << now;
    order << (now->objectName().isEmpty() ? NameOf(now) : now->objectName());
    Key(Qt::Key_Tab);
  } while (QApplication::focusWidget() != first && order.size() < 40);
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) &&
        widget->isEnabled() && !visited.contains(widget)) {
      order << QStringLiteral("unreached: ") + widget->objectName();
    }
  }
  return order;
}

// Down in the open menu until `item` is the active one, then Enter.
void ChooseInMenu(QMenu* menu, const QString& item) {
  for (int i = 0;
       i < 20 && (menu->activeAction() == nullptr || menu->activeAction()->text() != item); ++i) {
    Key(Qt::Key_Down);
  }
  QVERIFY(menu->activeAction() != nullptr);
  QCOMPARE(menu->activeAction()->text(), item);
  Key(Qt::Key_Return);
}

// A dialog has closed: the main window is active again (the window manager's part, which the
// offscreen platform leaves undone), and the keys go to the input line as before.
void BackToMainWindow(MainW& w) {
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), w.InputLine());
}

void TypePhrase(MainW& w, const QString& phrase) {
  QCOMPARE(QApplication::focusWidget(), w.InputLine());
  TypeText(w.InputLine(), phrase);
  Key(Qt::Key_Return);
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  // As when a screen reader is running: Qt reports changes only then.
  void initTestCase() {
    pvx::ui::InstallQtRussian();
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform != nullptr);
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
  }
  void cleanup() { pvx::ui::SetPromptHook({}); }

  void mainWindowControlsHaveNamesAndRoles() {
    AppFixture app;
    MainW& w = app.Started();
    QCOMPARE(NameOf(w.Transcript()), QStringLiteral("Разговор"));
    QCOMPARE(Face(w.Transcript())->role(), QAccessible::EditableText);
    QVERIFY(Face(w.Transcript())->state().readOnly);
    QCOMPARE(Face(w.Transcript())->textInterface()->text(0, 9), QStringLiteral("Вас Приве"));
    QCOMPARE(NameOf(w.InputLine()), QStringLiteral("Ваша фраза"));
    QCOMPARE(Face(w.InputLine())->role(), QAccessible::EditableText);
    const QString panels[3][2] = {{QStringLiteral("Меню (Ctrl+M)"), QStringLiteral("Ctrl+M")},
                                  {QStringLiteral("Новый диалог"), QStringLiteral("Ctrl+N")},
                                  {QStringLiteral("Отменить"), QStringLiteral("Ctrl+Z")}};
    for (int i = 0; i < 3; ++i) {
      QAccessibleInterface* panel = Face(w.Panel(i + 1));
      QCOMPARE(panel->role(), QAccessible::Button);
      QCOMPARE(panel->text(QAccessible::Name), panels[i][0]);
      QAccessibleActionInterface* actions = panel->actionInterface();
      QVERIFY(actions != nullptr);
      QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
      QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
               QStringList{panels[i][1]});
    }
    QCOMPARE(Unnamed(&w), QStringList());
    // The menu's items carry their keys as the accelerators screen readers speak.
    QAccessibleInterface* menu = Face(w.PopupMenu());
    QStringList keyed;
    for (int i = 0; i < menu->childCount(); ++i) {
      const QString key = menu->child(i)->text(QAccessible::Accelerator);
      if (!key.isEmpty()) keyed << menu->child(i)->text(QAccessible::Name) + '|' + key;
    }
    QCOMPARE(keyed, (QStringList{QStringLiteral("Руководство собеседника...|F1"),
                                 QStringLiteral("Забыть последний ответ|Ctrl+D")}));
  }

  // Each dialog opened from the menu: every control named, the fields by their labels, and
  // Tab visiting every control once round in reading order.
  void dialogControlsHaveNames_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("fields");  // object name|accessible name|role
    QTest::addColumn<QStringList>("tabOrder");
    QTest::newRow("import") << int(MenuCommand::Import)
                            << QStringList{"fileBox|Имя импортируемого файла:|2a",
                                           "nameBox|Имя создаваемой базы словарного запаса|2a"}
                            << QStringList{"twoKeysOption", "repeatOption", "fileBox",
                                           "browseButton",  "nameBox",      "startButton",
                                           "cancelButton"};
    QTest::newRow("settings")
        << int(MenuCommand::Settings)
        << QStringList{"baseList|Выберите нужную базу словарного запаса из списка:|2e"}
        << QStringList{"baseList",        "backupCheck", "fontButton", "colorButton",
                       "backColorButton", "inputCheck",  "okButton",   "cancelButton"};
    // "Изменить текст" is left out while it is disabled (nothing edited yet).
    QTest::newRow("base editor") << int(MenuCommand::BaseEditor)
                                 << QStringList{"searchBox|Найти:|2a", "sentenceList|Фразы базы|21",
                                                "textBox|Выбранная фраза|2a",
                                                "keywordList|Ключевые слова, ведущие к фразе:|21"}
                                 << QStringList{"searchBox",    "sentenceList", "textBox",
                                                "forgetButton", "keywordList",  "unlinkButton",
                                                "OK",           "Отмена"};
    QTest::newRow("manual") << int(MenuCommand::Manual) << QStringList() << QStringList{"OK"};
  }
  void dialogControlsHaveNames() {
    QFETCH(int, command);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, tabOrder);
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    QStringList unnamed{QStringLiteral("not opened")};
    QStringList seen;
    QStringList tabbed;
    NextModal watch([&](QWidget* dialog) {
      unnamed = Unnamed(dialog);
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      tabbed = TabCycle(dialog);
      for (const QString& field : fields) {
        QWidget* control = dialog->findChild<QWidget*>(field.section('|', 0, 0));
        QVERIFY2(control != nullptr, qPrintable(field));
        seen << field.section('|', 0, 0) + '|' + LabelOf(control) + '|' +
                    QString::number(Face(control)->role(), 16);
      }
      dialog->close();
      if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
    });
    w.RunMenuCommand(static_cast<MenuCommand>(command));
    QVERIFY(watch.Seen());
    QCOMPARE(unnamed.join(','), QString());
    QCOMPARE(seen, fields);
    QCOMPARE(tabbed, tabOrder);
    QCOMPARE(prompts.log, QStringList());
  }

  // The About window has no title bar and no control: it has a name, and Escape closes it.
  void aboutWindowIsNamedAndClosesByEscape() {
    AppFixture app;
    MainW& w = app.Started();
    bool named = false, closed = false;
    NextModal watch([&](QWidget* about) {
      named = NameOf(about) == QStringLiteral("О программе");
      QVERIFY(QTest::qWaitForWindowActive(about));
      QTest::keyClick(about, Qt::Key_Escape);
      closed = !about->isVisible();
      if (!closed) about->close();
    });
    w.RunMenuCommand(MenuCommand::About);
    QVERIFY(watch.Seen());
    QVERIFY(named);
    QVERIFY(closed);
  }

  // A press action does what a click does, after the request has returned.
  void panelsArePressedByTheirActions() {
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString press = QAccessibleActionInterface::pressAction();
    TypePhrase(w, QStringLiteral("привет"));

    // "Отменить" takes back the exchange.
    Face(w.Panel(3))->actionInterface()->doAction(press);
    QTRY_COMPARE(w.Transcript()->toPlainText(), kOpening);

    // "Новый диалог" asks first; Yes starts a new dialogue.
    TypePhrase(w, QStringLiteral("привет"));
    QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer), QStringLiteral("Привет"));
    prompts.answers = {true};
    Face(w.Panel(2))->actionInterface()->doAction(press);
    QCOMPARE(prompts.log, QStringList());  // not yet: the request has returned first
    QTRY_COMPARE(prompts.log,
                 QStringList{QStringLiteral("Question|Parlovex|Начать новый диалог ?")});
    QCOMPARE(w.Transcript()->toPlainText(), kOpening);
    QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer), QString());
    QVERIFY(!w.Panel(2)->IsPressed());

    // "Меню (Ctrl+M)" opens the menu, the panel shown pressed while it is open.
    bool menuOpen = false, pressed = false;
    NextModal watch([&](QWidget* open) {
      menuOpen = qobject_cast<QMenu*>(open) != nullptr;
      pressed = Face(w.Panel(1))->state().pressed;
      open->close();
    });
    Face(w.Panel(1))->actionInterface()->doAction(press);
    QTRY_VERIFY(watch.Seen());
    QVERIFY(menuOpen);
    QVERIFY(pressed);
  }

  // The reply reaches screen readers as text inserted into the transcript, and the focus
  // stays in the input line for the next phrase.
  void newReplyIsAnnounced() {
    AppFixture app;
    PromptScript prompts;
    MainW& w = app.Started();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    EventLog events;
    TypePhrase(w, QStringLiteral("привет, как дела?"));
    const QString inserted =
        QString::number(QAccessible::TextInserted, 16) + '|' + QStringLiteral("Разговор") + '|';
    QStringList announced;
    for (const QString& line : events.lines) {
      if (line.startsWith(inserted)) announced << line.mid(inserted.size());
    }
    const QString paragraph(QChar::ParagraphSeparator);
    QCOMPARE(announced, (QStringList{paragraph + QStringLiteral(" -Привет, как дела?"),
                                     paragraph + QStringLiteral(" -Привет")}));
    QCOMPARE(QApplication::focusWidget(), w.InputLine());
  }

  // A whole session without the mouse: a turn, undo, a new dialogue, forgetting, the base
  // editor and an import, each by its keys and Tab alone.
  void keyboardOnlySession() {
    AppFixture app;
    app.dir.Write("dialogue.txt", pvx::test::W1251("Добрый день\r\nИ вам добрый\r\n"));
    PromptScript prompts;
    MainW& w = app.Started();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // A turn, then Ctrl+Z takes it back.
    TypePhrase(w, QStringLiteral("привет"));
    QCOMPARE(w.Transcript()->toPlainText(), kOpening + QStringLiteral("\n -Привет\n -Привет"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Transcript()->toPlainText(), kOpening);

    // Ctrl+N: a new dialogue, after Yes.
    TypePhrase(w, QStringLiteral("привет"));
    prompts.answers = {true};
    Key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(prompts.Take(),
             QStringList{QStringLiteral("Question|Parlovex|Начать новый диалог ?")});
    QCOMPARE(w.Transcript()->toPlainText(), kOpening);

    // Ctrl+D forgets the answer just given.
    TypePhrase(w, QStringLiteral("как дела"));
    prompts.answers = {true};
    Key(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(prompts.Take(),
             QStringList{QStringLiteral("Question|Parlovex|Забыть последний ответ «Привет» ?")});
    QCOMPARE(app.Read("SentList.dat"), QStringLiteral("Как дела\r\n"));

    // Ctrl+M, the base editor: the sentence "Как дела" gets a new text.
    std::unique_ptr<NextModal> editorWatch;
    bool edited = false;
    NextModal menuWatch([&](QWidget* open) {
      auto* menu = qobject_cast<QMenu*>(open);
      QVERIFY(menu != nullptr);
      editorWatch = std::make_unique<NextModal>([&](QWidget* window) {
        auto* editor = dynamic_cast<pvx::ui::BaseEditor*>(window);
        QVERIFY(editor != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(editor));
        TabTo(editor->SearchBox());
        TypeText(editor->SearchBox(), QStringLiteral("дела"));
        QTRY_VERIFY(!editor->Model()->Searching());
        TabTo(editor->SentenceList());
        Key(Qt::Key_Down);
        QCOMPARE(editor->ChosenId(), size_t{1});
        TabTo(editor->TextBox());
        Key(Qt::Key_A, Qt::ControlModifier);
        TypeText(editor->TextBox(), QStringLiteral("Как ваши дела?"));
        TabTo(editor->EditButton());
        Key(Qt::Key_Space);
        QCOMPARE(editor->Copy().Sentence(0), pvx::test::W1251("Как ваши дела?"));
        TabTo(editor->Buttons()->button(QDialogButtonBox::Ok));
        Key(Qt::Key_Space);
        edited = !editor->isVisible();
      });
      ChooseInMenu(menu, QStringLiteral("Редактор базы..."));
    });
    Key(Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(editorWatch && editorWatch->Seen());
    QVERIFY(edited);
    QCOMPARE(app.Read("SentList.dat"), QStringLiteral("Как ваши дела?\r\n"));
    BackToMainWindow(w);

    // Ctrl+M, the import: the file by "Обзор...", the base's name, "Начать".
    std::unique_ptr<NextModal> importWatch;
    prompts.answers = {QString::fromStdString((app.dir.path() / "dialogue.txt").string()), false,
                       true};
    NextModal menuWatch2([&](QWidget* open) {
      auto* menu = qobject_cast<QMenu*>(open);
      QVERIFY(menu != nullptr);
      importWatch = std::make_unique<NextModal>([&](QWidget* window) {
        QVERIFY(dynamic_cast<pvx::ui::ImportBase*>(window) != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(window));
        TabTo(window->findChild<QPushButton*>(QStringLiteral("browseButton")));
        Key(Qt::Key_Space);
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("nameBox"));
        TabTo(name);
        Key(Qt::Key_A, Qt::ControlModifier);
        TypeText(name, QStringLiteral("Встреча"));
        TabTo(window->findChild<QPushButton*>(QStringLiteral("startButton")));
        Key(Qt::Key_Space);
      });
      ChooseInMenu(menu, QStringLiteral("Импорт..."));
    });
    Key(Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(importWatch && importWatch->Seen());
    const QStringList asked = prompts.Take();
    QCOMPARE(asked.size(), 3);
    QVERIFY(asked[0].startsWith(QStringLiteral("File|Импорт файла|")));
    QCOMPARE(asked.mid(1),
             (QStringList{QStringLiteral("Question|Parlovex|Сохранить изменения текущей базы "
                                         "[Default] ?"),
                          QStringLiteral("Question|Parlovex|Загрузить новую базу?")}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Parlovex - [Встреча]"));
    QVERIFY(app.dir.Exists("BaseВстреча/SentList.dat"));
    BackToMainWindow(w);
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
