// The settings dialog in its window: what it shows from the settings file and the base
// folders, what OK and "Отмена" write, its keys, and the dialog opened by a failed base load
// during start-up.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/texts.h"
#include "engine/random.h"
#include "support/fake_window.h"
#include "support/prompt_script.h"
#include "support/temp_folder.h"
#include "ui/main_window.h"
#include "ui/prop_window.h"
#include "ui/qt_text.h"

using pvx::test::PromptScript;
using pvx::test::TempFolder;
using pvx::test::W1251;
using pvx::ui::FontChoice;
using pvx::ui::MainW;
using pvx::ui::PropWindow;

namespace {

// Prompts are compared as "kind|title|text" strings, the shape in which PromptScript::Take returns
// them and the shape the font and colour prompts below use too.
const QString kNoBase = QStringLiteral("Error|Parlovex|Текущая база не найдена. Выберите другую.");
const QString kNewDialogue =
    QStringLiteral("Question|Parlovex|Это действие приведет к началу нового диалога. Продолжить?");
// Builds the save question with the base name in square brackets; SaveQuestion("Default") gives
// "...текущей базы [Default] ?".
QString SaveQuestion(const QString& base) {
  return QStringLiteral("Question|Parlovex|Сохранить изменения текущей базы [%1] ?").arg(base);
}

// The ten settings values as the dialog writes them, for a base name.
std::string Settings(const std::string& base, const std::string& backup = " 0",
                     const std::string& size = " 11.25", const std::string& input = " 1") {
  // Lines are joined by CRLF and every value after the base name has a leading space.
  // Settings("Zeta") gives "Zeta", " 0", "Arial", " 11.25", " 1", " 0", " 204", " 16128", "
  // 12374977", " 1". okWritesAndReloads shows that the fifth and sixth values follow the font's
  // bold and italic flags, and that the eighth and ninth are the two colours in decimal.
  return W1251(base) + "\r\n" + backup + "\r\nArial\r\n" + size +
         "\r\n 1\r\n 0\r\n 204\r\n 16128\r\n 12374977\r\n" + input + "\r\n";
}

// An application folder with stored bases and a main window over it.
struct App {
  // The temporary application folder; every relative path written or read by the tests is inside
  // it.
  TempFolder dir;
  // Declared before window, so it is destroyed after the window that was built with it.
  pvx::test::ScriptedRandom random;
  std::unique_ptr<MainW> window;

  // A folder named "Base" plus a name shows up in the dialog's list as that name; the word list
  // gets one line, "sentence>1-".
  void Base(const std::string& folder, const std::string& sentence) {
    dir.Write(folder + "/SentList.dat", W1251(sentence) + "\r\n");
    dir.Write(folder + "/WordList.dat", W1251(sentence) + ">1-\r\n");
  }
  MainW& Main() {
    // The window is built on first use, so any files a test writes before its first call to Main,
    // Core or Caption are already there when the window is constructed.
    if (!window) window = std::make_unique<MainW>(dir.path(), random);
    return *window;
  }
  // Goes through Main, so calling it builds the window if it does not exist yet.
  pvx::Core& Core() { return Main().GetCore(); }
  QString Caption() { return Main().windowTitle(); }
};

// Windows-1251 bytes as readable text for comparisons.
QString Q(const std::string& cp1251) { return pvx::ui::ToQt(cp1251); }

// findChild searches all descendants by object name, so it also finds controls inside group boxes.
// qFatal stops the whole run when a name is missing, instead of dereferencing a null pointer
// later.
template <class T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (!child) qFatal("no child %s", name);
  return child;
}

QPushButton* Button(QWidget& dialog, const char* name) { return Child<QPushButton>(dialog, name); }
QComboBox* BaseList(QWidget& dialog) { return Child<QComboBox>(dialog, "baseList"); }
QCheckBox* Check(QWidget& dialog, const char* name) { return Child<QCheckBox>(dialog, name); }

// Keeps the list's own order, so a comparison checks the order of the items as well as their
// texts.
QStringList Items(QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

void ClickCentre(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Runs `action` on each settings dialog that runs modally while it lives; a dialog the action
// left open is cancelled so that the test cannot hang.
class SettingsDialogWatcher {
 public:
  // Polls every 5 ms from the event loop, so it also fires inside the nested loop of a dialog that
  // some other code runs with exec().
  explicit SettingsDialogWatcher(std::function<void(PropWindow&)> action)
      : action_(std::move(action)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<PropWindow*>(QApplication::activeModalWidget());
      // Skips ticks with no modal PropWindow, and a dialog that is already hidden, so that one
      // dialog is not handled twice.
      if (!dialog || !dialog->isVisible()) return;
      ++seen;
      action_(*dialog);
      // Rejecting ends the dialog's modal loop, so the code that opened it can go on.
      if (dialog->isVisible()) dialog->reject();
    });
    timer_.start();
  }
  // The number of dialogs handled; reentrantLoadAtStart expects exactly one.
  int seen = 0;

 private:
  std::function<void(PropWindow&)> action_;
  QTimer timer_;
};

}  // namespace

// Every private slot runs as a test, and a slot ending in _data supplies the rows for the slot of
// the same name.
class PropWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Clears the prompt hook after each test function, so the next test starts without one.
  void cleanup() { pvx::ui::SetPromptHook({}); }

  void layout() {
    App app;
    app.Base("BaseDefault", "Привет");
    app.dir.Write("PVX.ini", Settings("Default"));
    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Параметры"));
    // A minimum size equal to the maximum size means the user cannot resize the dialog.
    QCOMPARE(dialog.size(), QSize(410, 181));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(dialog.parentWidget(), &app.Main());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred on the primary screen's available area, allowing 2 pixels of rounding in total over
    // x and y.
    QVERIFY((dialog.geometry().center() - screenCentre).manhattanLength() <= 2);
    QVERIFY(!BaseList(dialog)->isEditable());
    QVERIFY(Button(dialog, "okButton")->isDefault());
    QVERIFY(!Button(dialog, "cancelButton")->isDefault());

    struct Place {
      const char* name;
      QString text;
      QRect rect;
    };
    // Each rectangle is geometry() relative to the widget's parent. fontButton at (9, 21)
    // therefore lies inside lookFrame, which sits at (207, 3) in the dialog.
    const Place places[] = {
        {"baseFrame", QStringLiteral("База"), {3, 3, 199, 142}},
        {"baseCaption", QStringLiteral("Выберите нужную базу словарного запаса из списка:"),
         {9, 18, 181, 31}},
        {"baseList", QString(), {9, 51, 184, 21}},
        {"backupCheck",
         QStringLiteral("Делать резервные копии в файлы SentList.bak и WordList.bak"),
         {9, 84, 184, 40}},
        {"lookFrame", QStringLiteral("Внешний вид"), {207, 3, 199, 142}},
        {"fontButton", QStringLiteral("Шрифт..."), {9, 21, 181, 25}},
        {"colorButton", QStringLiteral("Цвет шрифта..."), {9, 51, 181, 25}},
        {"backColorButton", QStringLiteral("Цвет фона..."), {9, 81, 181, 25}},
        {"inputCheck", QStringLiteral("Применять настройки внешнего вида к окну ввода"),
         {9, 108, 187, 31}},
        {"okButton", QStringLiteral("OK"), {237, 150, 82, 25}},
        {"cancelButton", QStringLiteral("Отмена"), {324, 150, 82, 25}},
    };
    for (const Place& place : places) {
      QWidget* widget = Child<QWidget>(dialog, place.name);
      QCOMPARE(widget->geometry(), place.rect);
      // baseList has no caption to check, so its empty text skips the text comparison.
      if (!place.text.isEmpty()) {
        // Buttons and checkboxes expose "text", and group boxes expose "title" instead.
        const QVariant text = widget->property("text").isValid() ? widget->property("text")
                                                                 : widget->property("title");
        QCOMPARE(text.toString(), place.text);
      }
    }
    // The inner controls sit in their group boxes.
    QCOMPARE(Child<QWidget>(dialog, "backupCheck")->parentWidget()->objectName(),
             QStringLiteral("baseFrame"));
    QCOMPARE(Child<QWidget>(dialog, "inputCheck")->parentWidget()->objectName(),
             QStringLiteral("lookFrame"));
  }

  // What the dialog shows at opening, from the settings file and the folders found.
  void opening_data() {
    // A null array means no file is written at all. The "an empty file" row uses QByteArray(""),
    // which is not null, so an empty file is written.
    QTest::addColumn<QByteArray>("settings");  // null: no settings file
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("backup");
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("errorBox");

    // The listing goes by name in byte order, so "BaseZeta" comes before "Basement": 'Z' is 0x5A
    // and 'm' is 0x6D. "MyBase" and "Notes" give no item.
    const QStringList folders{"Base", "BaseDefault", "Basement", "MyBase", "Notes", "BaseZeta"};
    // Listed in the listing's order (by name); "Base" gives an empty item, and a folder whose
    // "base" does not follow the folder separator gives none.
    const QStringList found{"", "Default", "Zeta", "ment"};
    auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
    QTest::newRow("the named base is selected")
        << bytes(Settings("Zeta")) << folders << found << "Zeta" << 0 << 1 << false;
    // Matching is case-sensitive: "zeta" selects nothing, and the missing base is reported.
    QTest::newRow("a name in another letter case is not selected")
        << bytes(Settings("zeta")) << folders << found << "" << 0 << 1 << true;
    // The empty name matches the empty item from "Base", yet the error box is still shown.
    QTest::newRow("the empty name selects the folder named Base, which counts as none")
        << bytes(Settings("")) << folders << found << "" << 0 << 1 << true;
    QTest::newRow("no base folders")
        << bytes(Settings("Default")) << QStringList{"Notes"} << QStringList{} << "" << 0 << 1
        << true;
    QTest::newRow("no settings file: everything clear")
        << QByteArray() << QStringList{"BaseDefault"} << QStringList{"Default"} << "" << 0 << 0
        << true;
    // " 2" shows the backup box greyed. " 7" is outside 0 to 2, so the input box stays clear.
    QTest::newRow("greyed backups, a checkbox value out of range stays clear")
        << bytes(Settings("Default", " 2", " 11", " 7")) << QStringList{"BaseDefault"}
        << QStringList{"Default"} << "Default" << 2 << 0 << false;
    // " 1.5" rounds to 2, giving a greyed box, and "0.5" rounds to 0, giving a clear one.
    QTest::newRow("a value rounded half to even")
        << bytes(Settings("Default", " 1.5", " 11", "0.5")) << QStringList{"BaseDefault"}
        << QStringList{"Default"} << "Default" << 2 << 0 << false;
    // Reads past the end keep the last text read, so the missing values repeat " 1".
    QTest::newRow("a file cut short")
        << QByteArray("Default\r\n 1") << QStringList{"BaseDefault"} << QStringList{"Default"}
        << "Default" << 1 << 1 << false;
    QTest::newRow("an empty file")
        << QByteArray("") << QStringList{"BaseDefault"} << QStringList{"Default"} << "" << 0
        << 0 << true;
  }

  void opening() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    QFETCH(int, backup);
    QFETCH(int, input);
    QFETCH(bool, errorBox);

    App app;
    for (const QString& folder : folders) app.Base(folder.toStdString(), "Привет");
    if (!settings.isNull()) app.dir.Write("PVX.ini", settings.toStdString());
    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());

    QCOMPARE(Items(BaseList(dialog)), items);
    QCOMPARE(BaseList(dialog)->currentText(), current);
    // When the list holds an empty item, an empty currentText can still mean that item is
    // selected, so the index is checked only when the list has no empty item.
    if (current.isEmpty() && !items.contains(QString())) {
      QCOMPARE(BaseList(dialog)->currentIndex(), -1);
    }
    // The backup and input columns index this array: 0 is clear, 1 is checked, 2 is greyed.
    const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    QCOMPARE(Check(dialog, "backupCheck")->checkState(), states[backup]);
    QCOMPARE(Check(dialog, "inputCheck")->checkState(), states[input]);
    QCOMPARE(prompts.Take(), errorBox ? QStringList{kNoBase} : QStringList{});
  }

  // OK: a No to the new-dialogue question still brings the save question and keeps the dialog
  // open with nothing written; a Yes writes the ten values and reloads everything.
  void okWritesAndReloads() {
    App app;
    app.Base("BaseDefault", "Привет");
    app.Base("BaseZeta", "Пока");
    app.dir.Write("PVX.ini", Settings("Default"));
    app.Main().Start();
    QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Default]"));
    // Changes the working copy in the application folder after the load; the first OK below saves
    // this text into BaseDefault.
    app.dir.Write("SentList.dat", W1251("Привет\r\nВыучено\r\n"));  // learned since the load
    app.Core().AppendToTranscript(W1251("\r\n -Как дела?"));

    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Index 1 is "Zeta", because the list here is "Default", "Zeta".
    BaseList(dialog)->setCurrentIndex(1);  // Zeta
    // Backups start clear (" 0"), so this click checks the box; it is written as " 1".
    ClickCentre(Check(dialog, "backupCheck"));
    // The answers are used in turn by the font, text-colour and background-colour prompts. The
    // colours come back in decimal in the settings file: 0x0000FF as 255 and 0xFF0000 as 16711680.
    prompts.answers = {QVariant::fromValue(FontChoice{QStringLiteral("Times New Roman"), 14.5,
                                                      false, true}),
                       0x0000FF, 0xFF0000};
    Button(dialog, "fontButton")->click();
    Button(dialog, "colorButton")->click();
    Button(dialog, "backColorButton")->click();
    QCOMPARE(prompts.Take(), (QStringList{QStringLiteral("Font|Выбор шрифта|"),
                                          QStringLiteral("Colour|Выбор цвета шрифта|"),
                                          QStringLiteral("Colour|Выбор цвета фона|")}));

    // No, then Yes to saving: the working copy goes into the base still current.
    const std::string before = app.dir.Read("PVX.ini");
    // The first answer goes to the new-dialogue question and the second to the save question.
    prompts.answers = {false, true};
    Button(dialog, "okButton")->click();
    QCOMPARE(prompts.Take(), (QStringList{kNewDialogue, SaveQuestion("Default")}));
    // Refusing the new dialogue keeps the dialog open and leaves the settings as they were, even
    // though the save went ahead.
    QVERIFY(dialog.isVisible());
    QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(before));
    QCOMPARE(Q(app.dir.Read("BaseDefault/SentList.dat")), Q(W1251("Привет\r\nВыучено\r\n")));
    QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Default]"));

    // Yes, then No to saving: written in the settings form, the chosen base loaded.
    prompts.answers = {true, false};
    Button(dialog, "okButton")->click();
    QCOMPARE(prompts.Take(), (QStringList{kNewDialogue, SaveQuestion("Default")}));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Lists the ten values in order: the chosen base, backup 1, the chosen font and size, bold 0
    // and italic 1, 204, the two colours, and the input flag.
    QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(std::string("Zeta\r\n 1\r\nTimes New Roman\r\n 14.5\r\n 0\r\n 1\r\n 204\r\n 255\r\n"
                         " 16711680\r\n 1\r\n")));
    QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Zeta]"));
    QCOMPARE(Q(app.dir.Read("SentList.dat")), Q(W1251("Пока\r\n")));
    // The backup file appears only because the backup box was checked above.
    QCOMPARE(Q(app.dir.Read("SentList.BAK")), Q(W1251("Пока\r\n")));  // backups now switched on
    // The reload starts a fresh transcript of greeting and instruction, and the appended " -Как
    // дела?" is gone.
    QCOMPARE(Q(app.Core().Transcript()), Q(pvx::W(std::string(pvx::text::kGreeting) + "\r\n -" +
                                             std::string(pvx::text::kInstruction))));
    const QFont font = app.Main().Transcript()->font();
    QCOMPARE(font.family(), QStringLiteral("Times New Roman"));
    QVERIFY(font.italic() && !font.bold());
  }

  // A greyed checkbox shows greyed, a click only toggles between clear and checked, and an
  // untouched greyed box is written back as 2; a cancelled font chooser changes nothing.
  void greyedCheckboxesRoundTrip() {
    App app;
    app.Base("BaseDefault", "Привет");
    app.dir.Write("PVX.ini", Settings("Default", " 2", " 11.25", " 2"));
    app.Main().Start();
    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* backup = Check(dialog, "backupCheck");
    QCOMPARE(backup->checkState(), Qt::PartiallyChecked);
    QCOMPARE(Check(dialog, "inputCheck")->checkState(), Qt::PartiallyChecked);
    // From greyed, clicks go checked, clear, checked, clear; a click never brings back the greyed
    // state.
    const Qt::CheckState afterClicks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked,
                                          Qt::Unchecked};
    for (Qt::CheckState expected : afterClicks) {
      ClickCentre(backup);
      QCOMPARE(backup->checkState(), expected);
    }
    // A click on the caption's second line counts too.
    QTest::mouseClick(backup, Qt::LeftButton, Qt::NoModifier,
                      QPoint(backup->width() - 10, backup->height() - 5));
    QCOMPARE(backup->checkState(), Qt::Checked);
    // Clears the box again, so the backup value is written as " 0".
    ClickCentre(backup);

    // The empty QVariant answers the font chooser as cancelled, so size " 11.25" and the font are
    // written unchanged.
    prompts.answers = {QVariant(), true, false};
    Button(dialog, "fontButton")->click();
    Button(dialog, "okButton")->click();
    QCOMPARE(prompts.Take(),
             (QStringList{QStringLiteral("Font|Выбор шрифта|"), kNewDialogue,
                          SaveQuestion("Default")}));
    // Backup was clicked to clear (" 0"); the untouched greyed input box is kept as " 2".
    QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(Settings("Default", " 0", " 11.25", " 2")));
  }

  void cancelWritesNothing() {
    App app;
    app.Base("BaseDefault", "Привет");
    app.Base("BaseZeta", "Пока");
    app.dir.Write("PVX.ini", Settings("Default"));
    app.Main().Start();
    const std::string settings = app.dir.Read("PVX.ini");
    const QFont font = app.Main().Transcript()->font();

    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    BaseList(dialog)->setCurrentIndex(1);
    ClickCentre(Check(dialog, "inputCheck"));
    prompts.answers = {QVariant::fromValue(FontChoice{QStringLiteral("Courier New"), 20, false,
                                                      false}),
                       0x123456};
    Button(dialog, "fontButton")->click();
    Button(dialog, "colorButton")->click();
    // Discards the font and colour prompts, so that the check after "Отмена" sees only what the
    // cancel itself asks.
    prompts.Take();
    Button(dialog, "cancelButton")->click();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // "Отмена" asks nothing, and the chosen base, font and colour are lost.
    QCOMPARE(prompts.Take(), QStringList{});
    QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(settings));
    QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Default]"));
    QCOMPARE(app.Main().Transcript()->font(), font);
  }

  // Escape neither closes the dialog nor reaches "Отмена"; Enter presses OK.
  void keys() {
    App app;
    app.Base("BaseDefault", "Привет");
    app.dir.Write("PVX.ini", Settings("Default"));
    app.Main().Start();
    PromptScript prompts;
    PropWindow dialog(app.Core(), &app.Main());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The test needs focus inside the dialog, so that the keys below reach it.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && dialog.isAncestorOf(focus));

    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts.Take(), QStringList{});

    prompts.answers = {true, false};
    // Return presses the default button, OK, which asks the same two questions as a click on OK
    // would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(prompts.Take(), (QStringList{kNewDialogue, SaveQuestion("Default")}));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  // A base that is missing when the settings are loaded at start opens the dialog from inside
  // the load. OK there reloads with the chosen base before the outer load finishes, so the
  // transcript ends in two instruction lines; "Отмена" leaves the missing base named.
  void reentrantLoadAtStart_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Отмена") << false;
  }

  void reentrantLoadAtStart() {
    QFETCH(bool, confirm);
    App app;
    app.Base("BaseOther", "Другая");
    // Only "BaseOther" exists, so the base named "Gone" is missing when Start loads the settings.
    app.dir.Write("PVX.ini", Settings("Gone"));
    PromptScript prompts;
    // Used only on the OK path: Yes to the new dialogue, No to saving. On the "Отмена" path they
    // stay unused and nothing is asked.
    prompts.answers = {true, false};
    QStringList seenInside;
    SettingsDialogWatcher watcher([&](PropWindow& dialog) {
      // Takes the prompts shown before the dialog opened, so that the later Take sees only what OK
      // or "Отмена" asks.
      seenInside = prompts.Take();
      QCOMPARE(Items(BaseList(dialog)), QStringList{"Other"});
      BaseList(dialog)->setCurrentIndex(0);
      Button(dialog, confirm ? "okButton" : "cancelButton")->click();
    });
    // The nested dialog runs its own modal loop inside Start, and the watcher's timer handles it
    // there.
    app.Main().Start();

    QCOMPARE(watcher.seen, 1);
    QCOMPARE(seenInside, QStringList{kNoBase});
    const std::string greeting = pvx::W(pvx::text::kGreeting);
    const std::string instruction = "\r\n -" + pvx::W(pvx::text::kInstruction);
    if (confirm) {
      QCOMPARE(prompts.Take(), (QStringList{kNewDialogue, SaveQuestion("Gone")}));
      QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Other]"));
      // The inner reload writes one instruction line, and the outer load, once it finishes, adds a
      // second.
      QCOMPARE(Q(app.Core().Transcript()), Q(greeting + instruction + instruction));
      QCOMPARE(Q(app.dir.Read("SentList.dat")), Q(W1251("Другая\r\n")));
      QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(Settings("Other")));
    } else {
      QCOMPARE(prompts.Take(), QStringList{});
      QCOMPARE(app.Caption(), QStringLiteral("Parlovex - [Gone]"));
      QCOMPARE(Q(app.Core().Transcript()), Q(greeting + instruction));
      QCOMPARE(Q(app.dir.Read("PVX.ini")), Q(Settings("Gone")));
    }
    QCOMPARE(Q(app.Core().State().Question), QStringLiteral("Здорово"));
  }
};

// Creates the application object and runs every private slot of PropWindowTest; the .moc include
// below supplies the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(PropWindowTest)
#include "prop_window_test.moc"
