/*
 * Tests how Core moves a base between its stored folder, named "Base" plus the base name, and the
 * working copy in the application folder, through CopyBase, UpdQuest, CBak, appendCopy, appendRem,
 * ReloadBase and CloseRequested. Each test starts from the fixture's temporary folder with the
 * stored base "BaseDefault" and BaseName "Default". The fake window records captions, prompts and
 * settings-dialog openings, and answers questions from its queued answers. The checks read files
 * back through dir and the last filesystem failure through core.Failure().
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/core_fixture.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::Prompt;
using test::W1251;

// The stored contents are built in code page 1251 with CRLF line ends, so the tests compare the
// copies byte for byte against these constants.
const std::string kSent = W1251("Привет\r\nКак дела?\r\n");
const std::string kWords = W1251("Привет>1-\r\nдела>2-\r\n");

// The CoreFixture base supplies core, window and dir, and its constructor runs before SetUp.
class StorageTest : public ::testing::Test, public CoreFixture {
 protected:
  void SetUp() override {
    // The folder name carries the "Base" prefix and BaseName does not; the loader joins the two.
    StoredBase("BaseDefault", kSent, kWords);
    core.State().BaseName = "Default";
  }
  // Every prompt's title is checked while its text is gathered, so tests that compare texts also
  // check titles.
  std::vector<std::string> PromptTexts() const {
    std::vector<std::string> out;
    for (const auto& p : window.prompts) {
      EXPECT_EQ(p.title, "Parlovex");
      out.push_back(p.text);
    }
    return out;
  }
};

TEST_F(StorageTest, CopyBaseLoadsTheStoredBaseAndNamesItInTheCaption) {
  dir.Write("SentList.dat", "old");
  dir.Write("WordList.dat", "old");
  core.CopyBase();
  EXPECT_EQ(dir.Read("SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("WordList.dat"), kWords);
  EXPECT_EQ(window.caption, "Parlovex - [Default]");
  EXPECT_EQ(window.settingsOpened, 0);
  EXPECT_TRUE(window.prompts.empty());
  EXPECT_FALSE(dir.Exists("SentList.BAK"));
}

// The folder "baseМир" is found from the name "МИР", and "sentlist.DAT" from "SentList.dat", so
// matching ignores case for Cyrillic letters too; the caption keeps the name as set.
TEST_F(StorageTest, CopyBaseFindsFilesAndFoldersInAnyLetterCase) {
  StoredBase("baseМир", "a\r\n", "b\r\n");
  std::filesystem::rename(dir / "baseМир" / "SentList.dat", dir / "baseМир" / "sentlist.DAT");
  core.State().BaseName = W1251("МИР");
  core.CopyBase();
  EXPECT_EQ(dir.Read("SentList.dat"), "a\r\n");
  EXPECT_EQ(dir.Read("WordList.dat"), "b\r\n");
  EXPECT_EQ(window.settingsOpened, 0);
  EXPECT_EQ(window.caption, W1251("Parlovex - [МИР]"));
}

TEST_F(StorageTest, BackupsAreMadeFromTheStoredBaseOnlyWhenTheSwitchIsOne) {
  // Only 1 turns backups on; 1 comes last so that the earlier passes prove 0, 2 and -1 create no
  // .BAK files. The stored sentence list is rewritten each pass.
  for (int32_t backupOn : {0, 2, -1, 1}) {
    core.State().BackupOn = backupOn;
    dir.Write("BaseDefault/SentList.dat", kSent);
    core.CopyBase();
    // The stored base changes after the load; the backups show the stored base, not the copy.
    EXPECT_EQ(dir.Exists("SentList.BAK"), backupOn == 1) << backupOn;
  }
  EXPECT_EQ(dir.Read("SentList.BAK"), kSent);
  EXPECT_EQ(dir.Read("WordList.BAK"), kWords);
  dir.Write("BaseDefault/SentList.dat", "newer\r\n");
  core.CopyBase();
  EXPECT_EQ(dir.Read("SentList.BAK"), "newer\r\n");  // each load replaces them
}

// Each row: which stored files exist; whether the load opens the settings dialog.
TEST_F(StorageTest, AMissingStoredFileOpensTheSettingsDialogBeforeTheCaption) {
  struct Case {
    const char* name;
    bool sentences, keywords, folder;
  };
  const Case cases[] = {{"no sentence list", false, true, true},
                        {"no keyword list", true, false, true},
                        {"neither file", false, false, true},
                        {"no folder", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps each case's files and dialog counts from leaking into the
    // next.
    CoreFixture f;
    if (c.folder) std::filesystem::create_directory(f.dir / "BaseGone");
    if (c.sentences) f.dir.Write("BaseGone/SentList.dat", "s\r\n");
    if (c.keywords) f.dir.Write("BaseGone/WordList.dat", "k>1-\r\n");
    f.dir.Write("SentList.dat", "old working copy");
    f.dir.Write("WordList.dat", "old working copy");
    f.core.State().BaseName = "Gone";
    f.core.State().BackupOn = 1;
    std::string captionWhenOpened = "unset";
    // The callback runs while the dialog is open and changes nothing, so it records the caption at
    // that moment and acts as a cancelled dialog.
    f.window.onSettingsDialog = [&] { captionWhenOpened = f.window.caption; };
    f.core.CopyBase();
    EXPECT_EQ(f.window.settingsOpened, 1);
    EXPECT_EQ(captionWhenOpened, "Parlovex");  // the caption is set after the dialog
    // Cancelled: the caption names the missing base; the working copy holds only what exists.
    EXPECT_EQ(f.window.caption, "Parlovex - [Gone]");
    EXPECT_EQ(f.dir.Read("SentList.dat"), c.sentences ? "s\r\n" : "<missing>");
    EXPECT_EQ(f.dir.Read("WordList.dat"), c.keywords ? "k>1-\r\n" : "<missing>");
    // The backups are still attempted, but a pair of backups is never left half new.
    EXPECT_EQ(f.dir.Exists("SentList.BAK"), c.sentences && c.keywords);
  }
}

// Each name must open the settings dialog and leave no working copy, even where joining it onto
// "Base" would reach a real folder.
TEST_F(StorageTest, NamesThatCannotBeAStoredFolderCountAsMissing) {
  StoredBase("outside", kSent, kWords);
  // Joining "/../outside" onto "Base" gives exactly this path, so a loader that used the name as a
  // raw path would find files here.
  StoredBase("Base/../outside", kSent, kWords);
  const std::string tooLong(300, 'x');  // longer than any file name may be
  for (const std::string& name :
       {std::string("/../outside"), std::string(".."), std::string("\\x"), tooLong}) {
    // The count is reset each pass so that each name must open the dialog by itself.
    window.settingsOpened = 0;
    core.State().BaseName = name;
    core.CopyBase();
    EXPECT_EQ(window.settingsOpened, 1) << name;
    EXPECT_FALSE(dir.Exists("SentList.dat")) << name;
  }
}

TEST_F(StorageTest, OnlyTheMostRecentFailureDecidesOnTheDialog) {
  // The keyword list is missing, then the sentence list cannot be read for another reason.
  std::filesystem::remove(dir / "BaseDefault" / "WordList.dat");
  std::filesystem::remove(dir / "BaseDefault" / "SentList.dat");
  // A folder in place of the file makes the read fail with an error other than not-found; as the
  // last failure, it suppresses the dialog although the keyword list is missing.
  std::filesystem::create_directory(dir / "BaseDefault" / "SentList.dat");
  core.CopyBase();
  EXPECT_EQ(window.settingsOpened, 0);
  EXPECT_EQ(core.Failure().Last(), FsError::Other);
  EXPECT_EQ(window.caption, "Parlovex - [Default]");
}

TEST_F(StorageTest, TheRemovalsOfTheWorkingCopyDoNotCountAsFailures) {
  // No working copy to remove, and the failure left by an earlier step is cleared.
  core.Failure().Note(FsError::FileNotFound);
  // With no working copy present, the removals find nothing, yet Last() must end as None, not keep
  // the FileNotFound noted before.
  core.CopyBase();
  EXPECT_EQ(window.settingsOpened, 0);
  EXPECT_EQ(core.Failure().Last(), FsError::None);
}

TEST_F(StorageTest, ADialogThatLoadsAnotherBaseDecidesCaptionAndBackups) {
  StoredBase("BaseOther", "o\r\n", "o>1-\r\n");
  core.State().BaseName = "Gone";
  int inner = 0;
  // The dialog loads another base through a nested CopyBase, so the outer call must take its
  // caption and backup switch from the state the dialog left; both captions name "Other".
  window.onSettingsDialog = [&] {
    core.State().BaseName = "Other";
    core.State().BackupOn = 1;
    ++inner;
    core.CopyBase();  // what the dialog's OK does through the loader
  };
  core.CopyBase();
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(window.captions,
            (std::vector<std::string>{"Parlovex - [Other]", "Parlovex - [Other]"}));
  EXPECT_EQ(dir.Read("SentList.dat"), "o\r\n");
  EXPECT_EQ(dir.Read("SentList.BAK"), "o\r\n");
}

TEST_F(StorageTest, UpdQuestSavesTheWorkingCopyOnlyOnYes) {
  dir.Write("SentList.dat", "learned\r\n");
  dir.Write("WordList.dat", "learned>1-\r\n");
  // Answers are consumed in order: the first UpdQuest gets No and must leave the stored files, the
  // second gets Yes and copies the working copy over them.
  window.answers = {false};
  core.UpdQuest();
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), kWords);
  window.answers = {true};
  core.UpdQuest();
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), "learned\r\n");
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), "learned>1-\r\n");
  const std::string question = W1251("Сохранить изменения текущей базы [Default] ?");
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(window.prompts[0].kind, Prompt::kQuestion);
}

TEST_F(StorageTest, SavingIntoAFolderThatIsGoneWritesNothing) {
  dir.Write("SentList.dat", "learned\r\n");
  core.State().BaseName = "Gone";
  window.answers = {true};
  core.UpdQuest();
  // A save into a base folder that does not exist must not create it.
  EXPECT_FALSE(dir.Exists("BaseGone"));
}

TEST_F(StorageTest, SavingAfterAFailedLoadKeepsTheStoredFiles) {
  // The load found no keyword list; the working copy lacks it, and saving must not delete the
  // stored sentence list's partner or anything else.
  std::filesystem::remove(dir / "BaseDefault" / "WordList.dat");
  core.CopyBase();
  ASSERT_FALSE(dir.Exists("WordList.dat"));
  dir.Write("BaseDefault/WordList.dat", kWords);  // the user puts the file back meanwhile
  // With both working files now absent, a save with Yes has nothing to copy and must not remove
  // the stored files.
  std::filesystem::remove(dir / "SentList.dat");
  window.answers = {true};
  core.UpdQuest();
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), kWords);
}

TEST_F(StorageTest, AFailingCopyLeavesStoredFilesAndBackupsWhole) {
  dir.Write("SentList.dat", "learned\r\n");
  dir.Write("WordList.dat", "learned>1-\r\n");
  dir.Write("SentList.BAK", "old backup");
  // Stored folder without write access: the save cannot replace the files.
  std::filesystem::permissions(dir / "BaseDefault", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // access returns 0 while the folder is still writable, which happens when running as root, whom
  // permission bits do not restrict.
  if (::access((dir / "BaseDefault").c_str(), W_OK) == 0) {
    GTEST_SKIP() << "write access cannot be taken away here (running as root)";
  }
  window.answers = {true};
  core.UpdQuest();
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), kWords);
  // The failed save leaves the Other failure, not a not-found one.
  EXPECT_EQ(core.Failure().Last(), FsError::Other);
  // The application folder without write access: the backups stay as they were.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  core.State().BackupOn = 1;
  // With the application folder read-only, CBak cannot write the .BAK files, and the old backup
  // must survive the attempt.
  core.CBak();
  EXPECT_EQ(dir.Read("SentList.BAK"), "old backup");
}

TEST_F(StorageTest, CopiesWithoutASourceLeaveTheirTargets) {
  dir.Write("SentList.BAK", "old backup");
  dir.Write("WordList.bk1", "old staging");
  core.State().BaseName = "Gone";
  // No "BaseGone" exists, so the copy fails as not found and the existing backup stays.
  core.CBak();
  EXPECT_EQ(core.Failure().Last(), FsError::FileNotFound);
  EXPECT_EQ(dir.Read("SentList.BAK"), "old backup");
  // appendCopy keeps an existing staging file when its source is missing.
  core.appendCopy("Gone");
  EXPECT_EQ(dir.Read("WordList.bk1"), "old staging");
  // The source is a folder: the copy fails for another reason, and the target stays too.
  std::filesystem::create_directories(dir / "BaseOdd" / "SentList.dat");
  core.State().BaseName = "Odd";
  core.CBak();
  EXPECT_EQ(core.Failure().Last(), FsError::Other);
  EXPECT_EQ(dir.Read("SentList.BAK"), "old backup");
}

// appendCopy fills both the working copy and the .bk1 staging files from the target base but
// leaves BaseName, the caption and the backups as they were.
TEST_F(StorageTest, AppendCopyStagesTheTargetBaseAndLeavesTheCurrentOneAlone) {
  StoredBase("baseTarget", "t\r\n", "t>1-\r\n");
  dir.Write("SentList.dat", "current");
  dir.Write("SentList.bk1", "older staging");
  core.appendCopy("TARGET");
  EXPECT_EQ(dir.Read("SentList.dat"), "t\r\n");
  EXPECT_EQ(dir.Read("WordList.dat"), "t>1-\r\n");
  EXPECT_EQ(dir.Read("SentList.bk1"), "t\r\n");
  EXPECT_EQ(dir.Read("WordList.bk1"), "t>1-\r\n");
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_TRUE(window.captions.empty());
  EXPECT_FALSE(dir.Exists("SentList.BAK"));
}

TEST_F(StorageTest, AppendRemKeepsTheTargetFilesUntilTheFinalCopyReplacesThem) {
  // appendRem applied to the current base keeps its stored files.
  core.appendRem("Default");
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), kSent);
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), kWords);
}

TEST_F(StorageTest, ReloadAsksAndLoadsOnlyOnYes) {
  dir.Write("SentList.dat", "learned\r\n");
  // The first reload gets No and must keep the learned working copy and set no caption; the second
  // gets Yes and loads the stored base.
  window.answers = {false, true};
  core.ReloadBase();
  EXPECT_EQ(dir.Read("SentList.dat"), "learned\r\n");
  EXPECT_TRUE(window.captions.empty());
  core.ReloadBase();
  EXPECT_EQ(dir.Read("SentList.dat"), kSent);
  EXPECT_EQ(window.caption, "Parlovex - [Default]");
  const std::string question = W1251("Перезагрузить базу [Default] ?");
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{question, question}));
}

TEST_F(StorageTest, ReloadKeepsTheConversation) {
  core.SetTranscript("hello");
  core.State().Question = "q";
  core.State().LastAnswer = "a";
  window.answers = {true};
  // A reload replaces files only, so the transcript, Question and LastAnswer survive.
  core.ReloadBase();
  EXPECT_EQ(core.Transcript(), "hello");
  EXPECT_EQ(core.State().Question, "q");
  EXPECT_EQ(core.State().LastAnswer, "a");
}

TEST_F(StorageTest, ClosingAsksThenOffersTheSaveAndRemovesTheWorkingCopy) {
  struct Case {
    bool close, save;
  };
  // The cases are: refuse to close; close without saving; close and save. Only a Yes to closing
  // leads to the second question.
  for (const auto& c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.close << c.save);
    window.prompts.clear();
    // The save case overwrites the stored sentence list, so each pass restores it first.
    dir.Write("BaseDefault/SentList.dat", kSent);
    dir.Write("SentList.dat", "learned\r\n");
    dir.Write("WordList.dat", "learned>1-\r\n");
    window.answers = {c.close, c.save};
    // CloseRequested returns the answer to the first question, and once closing is confirmed, it
    // removes the working copy whether or not the base is saved.
    EXPECT_EQ(core.CloseRequested(), c.close);
    std::vector<std::string> expected{W1251("Закончить диалог ?")};
    if (c.close) expected.push_back(W1251("Сохранить изменения текущей базы [Default] ?"));
    EXPECT_EQ(PromptTexts(), expected);
    EXPECT_EQ(dir.Exists("SentList.dat"), !c.close);
    EXPECT_EQ(dir.Exists("WordList.dat"), !c.close);
    EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), c.save ? "learned\r\n" : kSent);
    // The first case leaves its unused save answer queued, so the queue is emptied before the next
    // pass.
    window.answers.clear();
  }
}

}  // namespace
}  // namespace pvx
