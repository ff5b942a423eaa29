// The import dialog in its window: its elements, the file chooser, the Start checks with their
// boxes, and a small import run through the window from the file to the new base.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "common/texts.h"
#include "engine/random.h"
#include "support/fake_window.h"
#include "support/prompt_script.h"
#include "support/temp_folder.h"
#include "ui/import_base.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "window_helpers.h"

using pvx::test::PromptScript;
using pvx::test::TempFolder;
using pvx::test::W1251;
using pvx::ui::ImportBase;
using pvx::ui::MainW;

namespace {

// Text the file box holds while no file is chosen. A chooser answered with nothing puts it back,
// and the "no file chosen" row of startChecks leaves it in place by passing an empty file.
const QString kNoFile = QStringLiteral("Нет файла");
// The books' filter, listed second by the chooser. Answering the chooser with it makes a .txt be
// read as a book rather than as a dialogue file.
const QString kBooks = QStringLiteral("Книги (*.fb2 *.fb2.zip *.txt)");
// The chooser's prompt: its title, then its filters, dialogue files first.
const QString kChooser = QStringLiteral(
    "File|Импорт файла|*.txt;;Книги (*.fb2 *.fb2.zip *.txt);;Субтитры (*.srt);;"
    "Переписка Telegram (*.json)");

// Windows-1251 bytes as readable text for comparisons.
QString Q(const std::string& cp1251) { return pvx::ui::ToQt(cp1251); }

// An application folder with the base "Default" loaded in a main window.
struct App {
  // Temporary application folder. It holds the base folders "Base<name>", the settings file, and
  // the working copy files SentList.dat and WordList.dat at its root.
  TempFolder dir;
  // Handed to the window by reference. It is declared before window, and members are destroyed in
  // reverse order of declaration, so it outlives the window.
  pvx::test::ScriptedRandom random;
  // Held by pointer so the window is built only in the constructor body, after the files it reads
  // have been written.
  std::unique_ptr<MainW> window;

  // Order matters: the base and the settings must be on disk before Start. The tests then see this
  // as the title "Parlovex - [Default]" and a working copy holding "Привет".
  App() {
    // One sentence, and one keyword line linking Привет to sentence 1, in the "word>ids-" form the
    // keyword files use throughout.
    Base("BaseDefault", "Привет\r\n", "Привет>1-\r\n");
    // One value per CR LF line. The first value names the base to load and matches the folder
    // written just above.
    dir.Write("PVX.ini", "Default\r\n0\r\nArial\r\n11\r\n1\r\n0\r\n204\r\n16128\r\n12374977\r\n1\r\n");
    window = std::make_unique<MainW>(dir.path(), random);
    window->Start();
  }
  // Writes a base folder's two files, converting the readable text to Windows-1251 first. The
  // folder argument carries the "Base" prefix itself, so "BaseNewBase" is the folder of the base
  // named NewBase.
  void Base(const std::string& folder, const std::string& sentences,
            const std::string& keywords) {
    dir.Write(folder + "/SentList.dat", W1251(sentences));
    dir.Write(folder + "/WordList.dat", W1251(keywords));
  }
  // Dialogs are built on this core. Each test declares its dialog after app, so the dialog is
  // destroyed before the window and its core.
  pvx::Core& Core() { return window->GetCore(); }
  // Absolute path as a QString, the form in which scripted chooser answers are given and the file
  // box shows them. Path("") names the folder itself, for listing its subfolders.
  QString Path(const std::string& relative) {
    return QString::fromStdString((dir.path() / relative).string());
  }
};

// Looks a widget up by object name among all descendants, as findChild does by default, so
// "infoText" inside "infoFrame" is found from the dialog.
template <class T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  // qFatal ends the whole test run instead of failing one check, so a renamed or missing widget
  // stops every test at once.
  if (!child) qFatal("no child %s", name);
  return child;
}
QPushButton* Button(QWidget& dialog, const char* name) { return Child<QPushButton>(dialog, name); }
QLineEdit* Box(QWidget& dialog, const char* name) { return Child<QLineEdit>(dialog, name); }
QLabel* Label(QWidget& dialog, const char* name) { return Child<QLabel>(dialog, name); }

}  // namespace

class ImportBaseTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after every test function. Clearing the hook stops a prompt answerer installed by one
  // test from answering the prompts of the next.
  void cleanup() { pvx::ui::SetPromptHook({}); }

  // Checks the dialog against its design: a fixed size, no close or min/max buttons in the title
  // bar, centring over the screen, and each element's place, parent and text.
  void layout() {
    App app;
    ImportBase dialog(app.Core(), app.window.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Импорт диалога"));
    QCOMPARE(dialog.size(), QSize(393, 373));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QCOMPARE(dialog.parentWidget(), app.window.get());
    // The centres may differ by up to 2 pixels, counted as |dx| + |dy|, which leaves room for
    // rounding when odd sizes are halved.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((dialog.geometry().center() - screenCentre).manhattanLength() <= 2);

    // One element: its object name, the object name of its direct parent, its text (empty skips
    // the text check) and its geometry within that parent.
    struct Place {
      const char* name;
      const char* parent;
      QString text;
      QRect rect;
    };
    const Place places[] = {
        {"banner", "ImportBase", QString(), {6, 3, 382, 58}},
        {"infoFrame", "ImportBase", QStringLiteral("Информация"), {6, 66, 382, 79}},
        {"infoText", "infoFrame",
         QStringLiteral("  Parlovex cпособен конвертировать текстовые файлы диалогов в базы "
                        "словарного запаса. Не добавляются пустые строки. Строка вида \"-----\" "
                        "воспринимается как конец одного диалога и начало другого."),
         {9, 18, 367, 58}},
        {"settingsFrame", "ImportBase", QStringLiteral("Настройки"), {6, 147, 382, 112}},
        {"adviceText", "settingsFrame",
         QStringLiteral("Для текстовых файлов размером более 50КБ рекомендуется отключить "
                        "нахождение двух ключевых слов, а также проверку на повторяющиеся фразы. "
                        "Это поможет увиличить скорость выполнения."),
         {6, 18, 367, 58}},
        {"twoKeysOption", "settingsFrame", QStringLiteral("Поиск двух ключевых слов"),
         {6, 63, 211, 19}},
        {"repeatOption", "settingsFrame", QStringLiteral("Проверка на повторяющиеся фразы"),
         {6, 84, 238, 19}},
        {"fileCaption", "ImportBase", QStringLiteral("Имя импортируемого файла:"),
         {6, 261, 235, 13}},
        {"fileBox", "ImportBase", kNoFile, {6, 276, 280, 22}},
        {"browseButton", "ImportBase", QStringLiteral("Обзор..."), {294, 276, 91, 25}},
        {"nameCaption", "ImportBase", QStringLiteral("Имя создаваемой базы словарного запаса"),
         {6, 303, 235, 13}},
        {"nameBox", "ImportBase", QStringLiteral("NewBase"), {6, 318, 379, 22}},
        {"totalLabel", "ImportBase", QStringLiteral("Всего строк:"), {6, 342, 175, 13}},
        {"progressLabel", "ImportBase", QStringLiteral("Обработано:"), {6, 357, 175, 13}},
        {"startButton", "ImportBase", QStringLiteral("Начать"), {198, 345, 91, 25}},
        {"cancelButton", "ImportBase", QStringLiteral("Отмена"), {294, 345, 91, 25}},
    };
    // Each entry must exist, sit at its rect and have the named parent. Moving an element into
    // another frame therefore changes both its expected parent and its coordinates.
    for (const Place& place : places) {
      QWidget* widget = Child<QWidget>(dialog, place.name);
      QCOMPARE(widget->geometry(), place.rect);
      QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(place.parent));
      if (!place.text.isEmpty()) {
        // Group boxes have a title property and no text property, so the frames' captions are read
        // through "title".
        const QVariant text = widget->property("text").isValid() ? widget->property("text")
                                                                 : widget->property("title");
        QCOMPARE(text.toString(), place.text);
      }
    }
    // The information text's "c" in "cпособен" is the Latin letter.
    QVERIFY(Label(dialog, "infoText")->text().contains(QStringLiteral("Parlovex c\u043f")));

    // Both options start checked, which is why importEndToEnd clicks each one once to turn it off.
    QVERIFY(Child<QCheckBox>(dialog, "twoKeysOption")->isChecked());
    QVERIFY(Child<QCheckBox>(dialog, "repeatOption")->isChecked());
    // The count labels stay hidden until an import runs. startChecks and refusesWhatItCannotRead
    // rely on this to show that nothing started.
    QVERIFY(Label(dialog, "totalLabel")->isHidden());
    QVERIFY(Label(dialog, "progressLabel")->isHidden());
    QVERIFY(Box(dialog, "fileBox")->isReadOnly());
    QVERIFY(!Box(dialog, "nameBox")->isReadOnly());
    // The read-only file box takes the button colour as its background, while the editable name
    // box is white.
    QCOMPARE(Box(dialog, "fileBox")->palette().color(QPalette::Base),
             dialog.palette().color(QPalette::Button));
    QCOMPARE(Box(dialog, "nameBox")->palette().color(QPalette::Base), QColor(Qt::white));
    QVERIFY(Button(dialog, "startButton")->isDefault());
    QVERIFY(!Child<QLabel>(dialog, "banner")->pixmap().isNull());
  }

  // The chosen path goes into the file box; a cancelled chooser puts "Нет файла" back.
  void browse() {
    App app;
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    const QString chosen = app.Path("диалоги.txt");
    // Two answers, one per click: a path, then an invalid QVariant, which the chooser takes as a
    // cancel.
    prompts.answers = {chosen, QVariant()};
    Button(dialog, "browseButton")->click();
    QCOMPARE(Box(dialog, "fileBox")->text(), chosen);
    Button(dialog, "browseButton")->click();
    QCOMPARE(Box(dialog, "fileBox")->text(), kNoFile);
    // Take returns both logged prompts in order, each as kind, title and text joined with "|", as
    // kChooser shows.
    QCOMPARE(prompts.Take(), (QStringList{kChooser, kChooser}));
  }

  // Start checks that end the action: the dialog stays open and usable, and no base changes.
  void startChecks_data() {
    QTest::addColumn<QString>("file");  // "" leaves "Нет файла"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expectedPrompts");
    const QString base = QStringLiteral("NewBase");
    // Start with "Нет файла" still in the box ends without any message.
    QTest::newRow("no file chosen") << QString() << base << QStringList{};
    QTest::newRow("the file does not exist")
        << "missing.txt" << base
        << QStringList{QStringLiteral("Error|Импорт диалога|Не могу прочитать файл.")};
    // startChecks writes BaseNewBase, so the default name NewBase is taken and Start asks whether
    // to add to it. The scripted false declines.
    QTest::newRow("the base exists and adding is declined")
        << "dialogue.txt" << base
        << QStringList{QStringLiteral(
               "Warning|Импорт диалога|База с таким именем уже существует. Дополнить?")};
    // The name box accepts any Unicode, but a base name has to fit Windows-1251. A CJK character
    // has no byte there, so Start refuses with a message.
    QTest::newRow("a name Windows-1251 cannot hold")
        << "dialogue.txt" << QStringLiteral("База一")
        << QStringList{QStringLiteral(
               "Error|Импорт диалога|Имя базы содержит знаки, которых нет в кодировке "
               "Windows-1251. Выберите другое имя.")};
  }

  void startChecks() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QStringList, expectedPrompts);
    App app;
    // Written in Windows-1251. The "does not exist" row chooses missing.txt, which nothing writes.
    app.dir.Write("dialogue.txt", W1251("Привет\r\nЗдравствуй\r\n"));
    // The existing base that the "declined" row must leave unchanged.
    app.Base("BaseNewBase", "Старое\r\n", "Старое>1-\r\n");
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    // Shown and exposed first, so that isVisible after Start tells whether Start closed the
    // dialog.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The chooser's own prompt is taken out of the log here, so the comparison below covers only
    // what Start asks.
    if (!file.isEmpty()) {
      prompts.answers = {app.Path(file.toStdString())};
      Button(dialog, "browseButton")->click();
      prompts.Take();
    }
    Box(dialog, "nameBox")->setText(name);
    // A single No for whatever Start asks. Rows that ask nothing leave it unused.
    prompts.answers = {false};
    Button(dialog, "startButton")->click();

    // Every row is checked for the same untouched state: the dialog open and enabled, no counts
    // shown, the existing base and the working copy unchanged, the title unchanged, and no new
    // base folder.
    QCOMPARE(prompts.Take(), expectedPrompts);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
    QVERIFY(Label(dialog, "totalLabel")->isHidden());
    QCOMPARE(Q(app.dir.Read("BaseNewBase/SentList.dat")), QStringLiteral("Старое\r\n"));
    QCOMPARE(Q(app.dir.Read("SentList.dat")), QStringLiteral("Привет\r\n"));
    QCOMPARE(app.window->windowTitle(), QStringLiteral("Parlovex - [Default]"));
    // Only folders are listed, so dialogue.txt and the settings file do not appear. A third folder
    // would mean Start had created a base.
    QCOMPARE(QDir(app.Path("")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"BaseDefault", "BaseNewBase"}));
  }

  // Escape does not close the dialog.
  void escapeDoesNothing() {
    // A QDialog normally rejects on Escape. Here the dialog must stay open and ask nothing.
    App app;
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    dialog.show();
    // The dialog is made active first, so the key goes to the widget that holds focus inside it.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts.Take(), QStringList{});
  }

  // A small dialogue imported into a new base with both options off: the labels end at the
  // counts, the dialog closes, the new base's folder holds the result, and it is loaded.
  void importEndToEnd() {
    App app;
    // Five lines: two pairs and an ignored line between them; the last line has no CR LF.
    app.dir.Write("dialogue.txt", W1251("Привет\r\nЗдравствуй\r\n0\r\nКак дела?\r\n- Хорошо"));
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each click flips an option that starts checked, so both end unchecked.
    Child<QCheckBox>(dialog, "twoKeysOption")->click();
    Child<QCheckBox>(dialog, "repeatOption")->click();
    Box(dialog, "nameBox")->setText(QStringLiteral("Книга"));
    // Answers in the order the prompts come: the chooser's path, No to saving the current base,
    // then Yes to loading the new one.
    prompts.answers = {app.Path("dialogue.txt"), false, true};
    Button(dialog, "browseButton")->click();
    Button(dialog, "startButton")->click();

    QCOMPARE(prompts.Take(),
             (QStringList{kChooser,
                          QStringLiteral("Question|Parlovex|Сохранить изменения текущей базы "
                                         "[Default] ?"),
                          QStringLiteral("Question|Parlovex|Загрузить новую базу?")}));
    // The dialog closes with Accepted once the import has run.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // All five lines are counted, including the "0" line, which yields no pair.
    QCOMPARE(Label(dialog, "totalLabel")->text(), QStringLiteral("Всего строк: 5"));
    QCOMPARE(Label(dialog, "progressLabel")->text(), QStringLiteral("Обработано: 5"));
    QVERIFY(!Label(dialog, "totalLabel")->isHidden());
    QVERIFY(!Label(dialog, "progressLabel")->isHidden());
    // The dialog's cursor must not be left as the wait cursor.
    QVERIFY(dialog.cursor().shape() != Qt::WaitCursor);

    // The seed sentence first, then the answers (the dash rule drops "- ").
    QCOMPARE(Q(app.dir.Read("BaseКнига/SentList.dat")),
             QStringLiteral("Привет\r\nЗдравствуй\r\n Хорошо\r\n"));
    QVERIFY(app.dir.Exists("BaseКнига/WordList.dat"));
    // The working copy now equals the new base, which shows the new base was loaded.
    QCOMPARE(Q(app.dir.Read("SentList.dat")), Q(app.dir.Read("BaseКнига/SentList.dat")));
    QCOMPARE(app.window->windowTitle(), QStringLiteral("Parlovex - [Книга]"));
    const pvx::ConversationState& state = app.Core().State();
    // The unchecked options reach the core state, and the import flag is clear once the import
    // ends.
    QVERIFY(!state.TwoKeys && !state.RepeatCheck && !state.ImportRunning);
    // The input line ends holding " Хорошо", the last stored sentence, with its leading space.
    QCOMPARE(app.window->InputLine()->text(), QStringLiteral(" Хорошо"));
    // The stored base that was current is untouched (its save was declined).
    QCOMPARE(Q(app.dir.Read("BaseDefault/SentList.dat")), QStringLiteral("Привет\r\n"));
  }

  // The real chooser offers the filters in order, dialogue files chosen at opening.
  void chooserFilters() {
    // No PromptScript here, so the real QFileDialog opens and NextModal catches it.
    App app;
    ImportBase dialog(app.Core(), app.window.get());
    QStringList filters;
    QString selected;
    pvx::test::NextModal look([&](QWidget* open) {
      // QVERIFY inside the callback only returns from the lambda, so a failed cast shows up as
      // empty filters in the comparison below.
      auto* chooser = qobject_cast<QFileDialog*>(open);
      QVERIFY(chooser != nullptr);
      filters = chooser->nameFilters();
      selected = chooser->selectedNameFilter();
      // Rejecting the chooser is a cancel, so the file box keeps "Нет файла".
      chooser->reject();
    });
    Button(dialog, "browseButton")->click();
    QVERIFY(look.Seen());
    QCOMPARE(filters,
             (QStringList{QStringLiteral("*.txt"), kBooks, QStringLiteral("Субтитры (*.srt)"),
                          QStringLiteral("Переписка Telegram (*.json)")}));
    // "*.txt" is the filter selected on opening, so dialogue files are the default reading.
    QCOMPARE(selected, QStringLiteral("*.txt"));
    QCOMPARE(Box(dialog, "fileBox")->text(), kNoFile);
  }

  // The filter decides how a .txt is read; a subtitle file is known by its name whatever the
  // filter. The labels count the replies.
  void importsBooksAndSubtitles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("firstAnswer");
    // Read as a book, the labels count replies, and the reply "Не знаю, — ответил Иван." is stored
    // as "Не знаю." without the narration.
    QTest::newRow("a .txt with the books' filter is a book")
        << "story.txt" << kBooks << "Всего реплик: 3"
        << "Не знаю.";
    // Read as a dialogue file, each line is one entry. The second line becomes the first answer
    // with its dash dropped but the space kept, like " Хорошо" in importEndToEnd.
    QTest::newRow("a .txt with the first filter is a dialogue file") << "story.txt"
                                                                     << "*.txt"
                                                                     << "Всего строк: 3"
                                                                     << " Не знаю, — ответил Иван.";
    // A .srt is read as subtitles even with the "*.txt" filter. Two cues give two replies, and the
    // second cue is stored without its "- ".
    QTest::newRow("subtitles whatever the filter") << "film.srt"
                                                   << "*.txt"
                                                   << "Всего реплик: 2"
                                                   << "Ещё нет.";
  }

  void importsBooksAndSubtitles() {
    QFETCH(QString, file);
    QFETCH(QString, filter);
    QFETCH(QString, total);
    QFETCH(QString, firstAnswer);
    App app;
    // Both files are written as UTF-8 with LF line ends, not converted to Windows-1251 like the
    // dialogue files elsewhere.
    app.dir.Write("story.txt",
                  "— Привет! — улыбнулась она. — Как дела?\n"
                  "— Не знаю, — ответил Иван.\n— Пойдём, — сказал он, — погуляем.\n");
    app.dir.Write("film.srt",
                  "1\n00:00:01,000 --> 00:00:02,000\n<i>Ты готов?</i>\n\n"
                  "2\n00:00:02,500 --> 00:00:03,000\n- Ещё нет.\n");
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Box(dialog, "nameBox")->setText(QStringLiteral("Новая"));
    // A chooser answer given as a list carries the path and the chosen filter. It is followed by
    // No to saving the current base and No to loading the new one.
    prompts.answers = {QStringList{app.Path(file.toStdString()), filter}, false, false};
    Button(dialog, "browseButton")->click();
    Button(dialog, "startButton")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Label(dialog, "totalLabel")->text(), total);
    // Lines of the new base, split on CR LF. sentences[0] is the seed sentence, so sentences[1] is
    // the first imported answer.
    const QStringList sentences =
        Q(app.dir.Read("BaseНовая/SentList.dat")).split(QStringLiteral("\r\n"));
    // On failure the message shows every line joined with "|".
    QVERIFY2(sentences.size() > 1, qPrintable(sentences.join('|')));
    QCOMPARE(sentences[1], firstAnswer);
  }

  // A file that is not what its name says: a message, and the dialog open as it was.
  void refusesWhatItCannotRead() {
    // Named .srt but with no timing line, so the file is refused before any base is made.
    App app;
    app.dir.Write("film.srt", "no timing here\n");
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    prompts.answers = {app.Path("film.srt")};
    Button(dialog, "browseButton")->click();
    Button(dialog, "startButton")->click();
    QCOMPARE(prompts.Take(),
             (QStringList{kChooser, QStringLiteral("Error|Импорт диалога|Файл не удалось "
                                                   "прочитать как субтитры SubRip (.srt). "
                                                   "Импорт не начат.")}));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
    QVERIFY(Label(dialog, "totalLabel")->isHidden());
    // No folder was created for the default name NewBase.
    QVERIFY(!app.dir.Exists("BaseNewBase"));
  }

  // A file that is UTF-8 but for one byte: the window shows a warning box with the dialog's
  // title before the pairs are learned, and the bad byte is stored as "?".
  void replacedByteIsShownInAWarningBox() {
    // 0xFF never occurs in valid UTF-8, so the otherwise UTF-8 file has exactly one byte to
    // replace.
    App app;
    app.dir.Write("dialogue.txt", "Как погода сегодня?\r\nСолн\xFF" "ечно\r\n");
    PromptScript prompts;
    ImportBase dialog(app.Core(), app.window.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Box(dialog, "nameBox")->setText(QStringLiteral("Погода"));
    // Three answers: the chooser's path and two No answers. The log below shows four prompts, the
    // warning box among them.
    prompts.answers = {app.Path("dialogue.txt"), false, false};
    Button(dialog, "browseButton")->click();
    Button(dialog, "startButton")->click();

    // The warning box comes after the save question and before the load question, and reports one
    // replaced byte.
    QCOMPARE(prompts.Take(),
             (QStringList{kChooser,
                          QStringLiteral("Question|Parlovex|Сохранить изменения текущей базы "
                                         "[Default] ?"),
                          QStringLiteral("WarningBox|Импорт диалога|Файл прочитан как текст в "
                                         "кодировке UTF-8; байтов, недопустимых в ней, заменено "
                                         "знаком \"?\": 1."),
                          QStringLiteral("Question|Parlovex|Загрузить новую базу?")}));
    // The base is stored in Windows-1251 with the bad byte as "?", after the seed sentence.
    QCOMPARE(Q(app.dir.Read("BaseПогода/SentList.dat")),
             QStringLiteral("Привет\r\nСолн?ечно\r\n"));
  }
};

QTEST_MAIN(ImportBaseTest)
#include "import_base_test.moc"
