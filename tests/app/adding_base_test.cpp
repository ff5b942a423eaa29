// The window's commands for shared bases without a display: the "Добавление базы" dialog's Add
// button through a fake dialog (a new base, a merge, every refusal with its box) and "Сохранить
// базу в архив..." with a scripted save chooser.
#include "app/adding_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base_sharing.h"
#include "support/core_fixture.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::W1251;

// Records instead of showing: each SetBusy call is appended, so a test can check that busy was set
// and then cleared in that order; ShowReport keeps only the latest report.
struct FakeAddDialog : AddBaseDialogPort {
  std::vector<bool> busy;
  std::string faults, added;
  void SetBusy(bool b) override { busy.push_back(b); }
  void ShowReport(const std::string& f, const std::string& a) override {
    faults = f;
    added = a;
  }
};

const std::string kSent = W1251("Привет\r\nКак дела?\r\nХорошо\r\n");
// The numbers after > are sentence ids from 1: Привет leads to sentence 1 and дела to sentence 3.
const std::string kWord = W1251("Привет>1-\r\nдела>3-\r\n");

class AddingBaseTest : public test::CoreFixture, public ::testing::Test {
 protected:
  AddingBaseTest() {
    StoredBase("BaseMine", kSent, kWord);
    core.State().BaseName = "Mine";
    // The friend's base has a blank second sentence. Adding it repairs that by dropping the
    // sentence and shifting the ids above it down by one, so 3 becomes 2 in the expected WordList.
    dir.Write("friend/SentList.dat", W1251("Хорошо\r\n\r\nОтлично\r\n"));
    dir.Write("friend/WordList.dat", W1251("ДЕЛА>3-1-\r\nотлично>3-\r\n"));
    EXPECT_EQ(PackBase(dir / "friend", dir / "Друг.zip", "2026-12-13", Env::Default()).write.problem,
              ShipProblem::None);
  }
  FakeAddDialog dialog;
};

TEST_F(AddingBaseTest, ANewBaseIsAddedReportedAndOfferedForLoading) {
  window.answers = {false, true};  // do not save the working copy; load the new base
  ASSERT_EQ(AddSharedBase(core, dialog, dir / "Друг.zip", W1251("Друг"), false),
            AddBaseOutcome::Added);
  EXPECT_EQ(dir.Read("BaseДруг/SentList.dat"), W1251("Хорошо\r\nОтлично\r\n"));
  EXPECT_EQ(dir.Read("BaseДруг/WordList.dat"), W1251("ДЕЛА>2-1-\r\nотлично>2-\r\n"));
  EXPECT_EQ(dialog.faults, W1251("Исправлено ошибок в принятой базе: 1.\r\nSentList.dat:2: "
                                 "пустая фраза"));
  EXPECT_EQ(dialog.added, W1251("Новая база: фраз 2, ключевых слов 2, связей 3."));
  // The dialog is made busy once for the work and released once after it.
  EXPECT_EQ(dialog.busy, (std::vector<bool>{true, false}));
  ASSERT_EQ(window.prompts.size(), 2u);
  EXPECT_EQ(window.prompts[1].text, W1251("Загрузить новую базу?"));
  EXPECT_EQ(core.State().BaseName, W1251("Друг"));
  // Loading the new base also rewrote the working copy in the application folder.
  EXPECT_EQ(dir.Read("SentList.dat"), W1251("Хорошо\r\nОтлично\r\n"));  // the working copy
}

TEST_F(AddingBaseTest, AMergeKeepsThePreviousFilesAndReportsWhatItAdded) {
  StoredBase("BaseOther", kSent, kWord);
  window.answers = {false, false};
  ASSERT_EQ(AddSharedBase(core, dialog, dir / "friend", "Other", true), AddBaseOutcome::Added);
  EXPECT_EQ(dir.Read("BaseOther/SentList.dat"), kSent + W1251("Отлично\r\n"));
  // Хорошо matches sentence 3 of the current base, so only Отлично is appended, as 4. The friend's
  // ДЕЛА>2-1- maps to ids 4 and 3, and it joins дела, letter case aside, adding only 4. отлично
  // becomes a new line to 4: one sentence, two links, one keyword line, as the report says.
  EXPECT_EQ(dir.Read("BaseOther/WordList.dat"), W1251("Привет>1-\r\nдела>3-4-\r\nотлично>4-\r\n"));
  EXPECT_EQ(dir.Read("SentList.bk1"), kSent);
  EXPECT_EQ(dir.Read("WordList.bk1"), kWord);
  EXPECT_EQ(dialog.added, W1251("Добавлено фраз: 1, связей: 2, ключевых слов: 1."));
  EXPECT_EQ(window.prompts.back().text, W1251("Загрузить базу [Other] ?"));
  EXPECT_EQ(core.State().BaseName, "Mine");

  // Into the current base: its working copy is made again at once, without a question, so
  // that saving the old copy later cannot undo the merge.
  window.prompts.clear();
  window.answers = {false};
  // Lowercase "mine" still names the current base Mine, so the merge goes into the loaded base.
  ASSERT_EQ(AddSharedBase(core, dialog, dir / "friend", "mine", true), AddBaseOutcome::Added);
  EXPECT_EQ(window.prompts.size(), 1u);  // the offer to save the working copy only
  EXPECT_EQ(dir.Read("SentList.dat"), kSent + W1251("Отлично\r\n"));
}

TEST_F(AddingBaseTest, RefusalsShowTheirBoxAndWriteNothing) {
  dir.Write("evil.zip", "not an archive");
  const struct {
    std::optional<fs::path> source;
    std::string name;
    bool merge;
    AddBaseOutcome outcome;
    std::string box;  // the start of the error box's text; empty for none
  } cases[] = {
      {std::nullopt, "X", false, AddBaseOutcome::NoSource, ""},
      {dir / "friend", "", false, AddBaseOutcome::BadName, "Такое имя базы не подходит"},
      {dir / "friend", "a/b", false, AddBaseOutcome::BadName, "Такое имя базы не подходит"},
      {dir / "friend", "Mine", false, AddBaseOutcome::NameTaken, "База [Mine] уже есть"},
      {dir / "friend", "Nobody", true, AddBaseOutcome::NoSuchBase, "Базы [Nobody] нет"},
      {dir / "evil.zip", "Evil", false, AddBaseOutcome::Failed,
       "Не удалось взять базу из «" + (dir / "evil.zip").string() + "». Это не папка"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.prompts.clear();
    window.defaultAnswer = false;
    EXPECT_EQ(AddSharedBase(core, dialog, c.source, c.name, c.merge), c.outcome);
    bool boxed = false;
    for (const test::Prompt& p : window.prompts) {
      if (p.kind != test::Prompt::kError) continue;
      boxed = true;
      // Only the start of the text is compared, because boxes such as the failed-archive one go on
      // with a reason.
      EXPECT_EQ(p.text.substr(0, W1251(c.box).size()), W1251(c.box));
      EXPECT_EQ(p.title, W1251("Добавление базы"));
    }
    // An empty box text means no error box is expected at all, as for a missing source.
    EXPECT_EQ(boxed, !c.box.empty());
  }
  // After every refusal, no new base folder exists and the current base is unchanged.
  EXPECT_FALSE(dir.Exists("BaseEvil"));
  EXPECT_EQ(dir.Read("BaseMine/WordList.dat"), kWord);
}

TEST_F(AddingBaseTest, SendingWritesTheCurrentBaseWhereTheChooserSays) {
  window.defaultAnswer = false;
  std::string proposed;
  // The chooser is handed the proposed file name; returning no path cancels, so nothing is
  // written.
  SendBase(core, [&](const std::string& name) -> std::optional<fs::path> {
    proposed = name;
    return std::nullopt;
  });
  // The proposed name is the current base name with .zip.
  EXPECT_EQ(proposed, "Mine.zip");
  EXPECT_FALSE(dir.Exists("Mine.zip"));
  SendBase(core, [&](const std::string&) { return std::optional<fs::path>(dir / "out.zip"); });
  ShippedBase sent;
  ASSERT_TRUE(ReadShippedBase(dir / "out.zip", sent));
  EXPECT_EQ(sent.sentences, kSent);
  EXPECT_EQ(sent.keywords, kWord);
  EXPECT_EQ(window.prompts.front().text, W1251("Сохранить изменения текущей базы [Mine] ?"));
}

TEST(ProposedBaseName, FromTheArchiveOrFolderName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/x/Друг.zip", "Друг"}, {"/x/BaseДруг.ZIP", "Друг"}, {"/x/BaseFriend/", "Friend"},
      {"/x/base", "base"},     {"/x/notes.tar", "notes.tar"}};
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(ProposedBaseName(path), W1251(name)) << path;
  }
}

}  // namespace
}  // namespace pvx
