// The base editor in-process on the offscreen platform: opened from the menu over the working
// copy, its search (letter case disregarded, Cyrillic included, in slices on a large base),
// forgetting, a new text and unlinking on its copy, OK that writes the copy as the working copy
// and Cancel that leaves it alone, and a list that takes its rows a page at a time.
#include "ui/base_editor.h"

#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "support/prompt_script.h"
#include "ui/qt_russian.h"
#include "ui/sentence_model.h"
#include "window_helpers.h"

using pvx::test::AppFixture;
using pvx::test::NextModal;
using pvx::test::PromptScript;
using pvx::test::TypeText;
using pvx::ui::BaseEditor;
using pvx::ui::MainW;
using pvx::ui::MenuCommand;
using pvx::ui::SentenceModel;

namespace {

std::string Crlf(std::initializer_list<const char*> utf8) {
  std::string out;
  for (const char* line : utf8) out += pvx::test::W1251(line) + "\r\n";
  return out;
}

const std::string kSentences =
    Crlf({"Привет", "Ёлка в лесу", "Как дела?", "ЁЛКИ-ПАЛКИ", "Хорошо", "ёлочка"});
const std::string kKeywords = Crlf({"Привет>1-", "дела>3-5-", "лес>2-", "ёлка>2-4-6-", "заметка"});

// An application folder whose base "Default" is the small base above, started.
struct EditorFixture : AppFixture {
  EditorFixture() {
    dir.Write("BaseDefault/SentList.dat", kSentences);
    dir.Write("BaseDefault/WordList.dat", kKeywords);
    Started();
  }
};

// The texts of the rows the list holds.
QStringList Rows(BaseEditor& editor) {
  QStringList rows;
  SentenceModel* model = editor.Model();
  for (int i = 0; i < model->rowCount(); ++i) rows << model->index(i).data().toString();
  return rows;
}

QStringList Keywords(BaseEditor& editor) {
  QStringList out;
  for (int i = 0; i < editor.KeywordList()->count(); ++i)
    out << editor.KeywordList()->item(i)->text();
  return out;
}

void Choose(BaseEditor& editor, int row) {
  editor.SentenceList()->setCurrentIndex(editor.Model()->index(row));
}

void Search(BaseEditor& editor, const QString& text) {
  editor.SearchBox()->setText(text);
  QTRY_VERIFY(!editor.Model()->Searching());
}

ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

class BaseEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { pvx::ui::InstallQtRussian(); }

  void opensFromTheMenuOverTheWorkingCopy() {
    EditorFixture app;
    MainW& w = app.Main();
    QStringList rows;
    QString count;
    bool modalOverMain = false;
    NextModal watch([&](QWidget* open) {
      auto* editor = dynamic_cast<BaseEditor*>(open);
      QVERIFY(editor != nullptr);
      modalOverMain = editor->isModal() && editor->parentWidget() == &w;
      QCOMPARE(editor->windowTitle(), QStringLiteral("Редактор базы"));
      rows = Rows(*editor);
      count = editor->CountLabel()->text();
      editor->Buttons()->button(QDialogButtonBox::Cancel)->click();
    });
    w.RunMenuCommand(MenuCommand::BaseEditor);
    QVERIFY(watch.Seen());
    QVERIFY(modalOverMain);
    QCOMPARE(rows,
             (QStringList{"Привет", "Ёлка в лесу", "Как дела?", "ЁЛКИ-ПАЛКИ", "Хорошо", "ёлочка"}));
    QCOMPARE(count, QStringLiteral("Фраз в базе: 6"));
  }

  void searchDisregardsLetterCase_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Cyrillic, Ё") << QStringLiteral("ЁЛ")
                                 << QStringList{"Ёлка в лесу", "ЁЛКИ-ПАЛКИ", "ёлочка"};
    QTest::newRow("lower case") << QStringLiteral("как дела") << QStringList{"Как дела?"};
    QTest::newRow("none") << QStringLiteral("погода") << QStringList{};
    QTest::newRow("cleared") << QString() << QStringList{"Привет",     "Ёлка в лесу", "Как дела?",
                                                         "ЁЛКИ-ПАЛКИ", "Хорошо",      "ёлочка"};
  }
  void searchDisregardsLetterCase() {
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    EditorFixture app;
    BaseEditor editor(app.Main().GetCore(), &app.Main());
    QVERIFY(editor.Loaded());
    editor.SearchBox()->setText(QStringLiteral("е"));
    Search(editor, search);
    QCOMPARE(Rows(editor), rows);
    if (!search.isEmpty()) {
      QCOMPARE(editor.CountLabel()->text(), QStringLiteral("Найдено фраз: %1").arg(rows.size()));
    }
  }

  void showsTheKeywordsOfTheChosenSentence() {
    EditorFixture app;
    BaseEditor editor(app.Main().GetCore(), &app.Main());
    Choose(editor, 1);
    QCOMPARE(editor.ChosenId(), size_t{2});
    QCOMPARE(editor.TextBox()->text(), QStringLiteral("Ёлка в лесу"));
    QCOMPARE(Keywords(editor), (QStringList{"лес", "ёлка"}));
    // Every row shows them too, beside its sentence.
    QCOMPARE(editor.Model()->index(1).data(SentenceModel::kKeywordsRole).toString(),
             QStringLiteral("лес, ёлка"));
    QCOMPARE(editor.Model()->index(0).data(SentenceModel::kKeywordsRole).toString(),
             QStringLiteral("Привет"));
    Choose(editor, 4);
    QCOMPARE(Keywords(editor), QStringList{"дела"});
    // A new text must differ and may not be blank: forgetting is the way to remove a sentence.
    QVERIFY(!editor.EditButton()->isEnabled());
    editor.TextBox()->setText(QStringLiteral("   "));
    QVERIFY(!editor.EditButton()->isEnabled());
    editor.TextBox()->setText(QStringLiteral("Хорошо!"));
    QVERIFY(editor.EditButton()->isEnabled());
  }

  // Every change stays in the copy; OK writes the copy as the working copy, which a check
  // finds sound and whose ids still name the texts they named.
  void changesReachTheWorkingCopyOnlyWithOk() {
    EditorFixture app;
    const std::string sentBefore = app.dir.Read("SentList.dat");
    const std::string wordBefore = app.dir.Read("WordList.dat");
    BaseEditor editor(app.Main().GetCore(), &app.Main());

    Search(editor, QStringLiteral("ёл"));
    Choose(editor, 1);  // ЁЛКИ-ПАЛКИ
    editor.ForgetChosen();
    QTRY_VERIFY(!editor.Model()->Searching());
    QCOMPARE(Rows(editor), (QStringList{"Ёлка в лесу", "ёлочка"}));
    QCOMPARE(editor.TextBox()->text(), QStringLiteral("ёлочка"));  // the row that moved up

    editor.TextBox()->setText(QStringLiteral("Ёлочка, зажгись!"));
    QTest::keyClick(editor.TextBox(), Qt::Key_Return);
    QTRY_VERIFY(!editor.Model()->Searching());
    QCOMPARE(Rows(editor), (QStringList{"Ёлка в лесу", "Ёлочка, зажгись!"}));

    Choose(editor, 0);
    editor.KeywordList()->setCurrentRow(1);  // ёлка
    QVERIFY(editor.UnlinkButton()->isEnabled());
    editor.UnlinkButton()->click();
    QCOMPARE(Keywords(editor), QStringList{"лес"});

    QCOMPARE(app.dir.Read("SentList.dat"), sentBefore);
    QCOMPARE(app.dir.Read("WordList.dat"), wordBefore);
    editor.Buttons()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(app.dir.Read("SentList.dat"),
             Crlf({"Привет", "Ёлка в лесу", "Как дела?", "Хорошо", "Ёлочка, зажгись!"}));
    QCOMPARE(app.dir.Read("WordList.dat"),
             Crlf({"Привет>1-", "дела>3-4-", "лес>2-", "ёлка>5-", "заметка"}));
    // The stored base is reached only through a save.
    QCOMPARE(app.dir.Read("BaseDefault/SentList.dat"), kSentences);
  }

  void cancelAndOkWithoutChangesWriteNothing_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("button");
    QTest::newRow("Cancel after a change") << true << int(QDialogButtonBox::Cancel);
    QTest::newRow("OK without a change") << false << int(QDialogButtonBox::Ok);
  }
  void cancelAndOkWithoutChangesWriteNothing() {
    QFETCH(bool, changed);
    QFETCH(int, button);
    EditorFixture app;
    const std::string sent = app.dir.Read("SentList.dat"), words = app.dir.Read("WordList.dat");
    const ino_t sentFile = Inode(app.dir / "SentList.dat");
    BaseEditor editor(app.Main().GetCore(), &app.Main());
    if (changed) {
      Choose(editor, 0);
      editor.ForgetChosen();
    }
    editor.Buttons()->button(static_cast<QDialogButtonBox::StandardButton>(button))->click();
    QCOMPARE(app.dir.Read("SentList.dat"), sent);
    QCOMPARE(app.dir.Read("WordList.dat"), words);
    QCOMPARE(Inode(app.dir / "SentList.dat"), sentFile);
  }

  // After forgetting the last answer in the editor, the next phrase is not learned as a reply
  // to it.
  void forgettingTheLastAnswerStartsTheDialogueAfresh() {
    EditorFixture app;
    MainW& w = app.Main();
    TypeText(w.InputLine(), QStringLiteral("привет"));
    QTest::keyClick(w.InputLine(), Qt::Key_Return);
    QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer), QStringLiteral("Привет"));
    w.GetCore().State().Question = pvx::test::W1251("Хорошо");
    BaseEditor editor(w.GetCore(), &w);
    Choose(editor, 0);
    editor.ForgetChosen();
    editor.accept();
    QCOMPARE(app.Question(), QStringLiteral("Привет"));
    QCOMPARE(pvx::ui::ToQt(w.GetCore().State().LastAnswer), QString());
  }

  // A large base: the list takes a page of rows at a time, and a search returns at once and
  // finds in slices between events.
  void aLargeBaseIsShownAndSearchedPieceByPiece() {
    AppFixture app;
    std::string sentences, keywords;
    constexpr int kSentences = 300000;
    for (int i = 1; i <= kSentences; ++i) {
      sentences += pvx::test::W1251(i % 1000 == 0 ? "Редкая ЁЛКА " : "обычная фраза ") +
                   std::to_string(i) + "\r\n";
    }
    keywords = pvx::test::W1251("ёлка>1000-2000-\r\n");
    app.dir.Write("BaseDefault/SentList.dat", sentences);
    app.dir.Write("BaseDefault/WordList.dat", keywords);
    app.Started();
    BaseEditor editor(app.Main().GetCore(), &app.Main());
    editor.show();
    QCOMPARE(editor.Model()->rowCount(), SentenceModel::kPage);
    QVERIFY(editor.Model()->canFetchMore(QModelIndex()));
    editor.SentenceList()->scrollToBottom();
    QTRY_VERIFY(editor.Model()->rowCount() > SentenceModel::kPage);
    QCOMPARE(editor.CountLabel()->text(), QStringLiteral("Фраз в базе: 300000"));

    editor.SearchBox()->setText(QStringLiteral("ёлка"));
    QVERIFY(editor.Model()->Searching());  // the keystroke did not wait for the search
    QTRY_VERIFY_WITH_TIMEOUT(!editor.Model()->Searching(), 20000);
    QCOMPARE(editor.Model()->Found(), size_t{kSentences / 1000});
    QCOMPARE(editor.Model()->rowCount(), SentenceModel::kPage);
    QCOMPARE(editor.ChosenId(), size_t{1000});
    QCOMPARE(Keywords(editor), QStringList{"ёлка"});
  }
};

QTEST_MAIN(BaseEditorTest)
#include "base_editor_test.moc"
