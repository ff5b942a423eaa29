// Saving, learning, backups, the import and the settings loader when files cannot be written:
// a full disk, a full inode table, a zero file size limit and a folder without write access.
// Each operation reports the failure as the program does there (an error box where the user
// acted and the program has one, silence where the storage steps are silent) and leaves every
// previous file whole.
#include <gtest/gtest.h>


#include "common/texts.h"
#include "engine/engine_texts.h"
#include "hardening/write_failure.h"
#include "import/import_texts.h"
#include "support/core_fixture.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

using test::Findings;
using test::Prompt;
using test::W1251;
using test::WriteFailure;

const std::string kSent = W1251("Привет\r\nКак дела?\r\n");
const std::string kWords = W1251("Привет>1-\r\nдела>2-\r\n");
const std::string kNewSent = W1251("Привет\r\nКак дела?\r\nНовое\r\n");
const std::string kNewWords = W1251("Привет>1-3-\r\nдела>2-\r\n");

class WriteFailureTest : public ::testing::TestWithParam<WriteFailure>, public test::CoreFixture {
 protected:
  // Runs `body` with writes failing; `readOnly` is the folder without write access.
  void Run(const std::filesystem::path& readOnly, const std::function<void()>& prepare,
           const std::function<void(Findings&)>& body) {
    const std::string result = test::RunWithWriteFailure(GetParam(), dir.path(), readOnly, prepare,
                                                         [&] {
                                                           Findings f;
                                                           body(f);
                                                           return f.Text();
                                                         });
    if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
  }

  bool Full() const { return GetParam() != WriteFailure::ReadOnlyFolder; }
  // The cause that a failure of this kind is named by.
  FsError Cause() const {
    switch (GetParam()) {
      case WriteFailure::NoInodes:
        return FsError::NoInodes;
      case WriteFailure::ReadOnlyFolder:
        return FsError::NoPermission;
      default:
        return FsError::NoSpace;
    }
  }

  // A folder takes an inode but no space of its own.
  bool FoldersCanBeMade() const {
    return GetParam() == WriteFailure::DiskFull || GetParam() == WriteFailure::FileSizeLimit;
  }

  // The error boxes shown, as texts.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const Prompt& p : window.prompts) {
      if (p.kind == Prompt::kError) out.push_back(p.text);
    }
    return out;
  }

  // Every file of the folder `relative` holds what it held before.
  void ExpectWhole(Findings& f, const std::string& relative, const std::string& sent,
                   const std::string& words) {
    const std::string prefix = relative.empty() ? "" : relative + "/";
    f.Expect(dir.Read(prefix + "SentList.dat") == sent, prefix + "SentList.dat changed");
    f.Expect(dir.Read(prefix + "WordList.dat") == words, prefix + "WordList.dat changed");
  }
};

TEST_P(WriteFailureTest, TurnThatCannotLearnSaysSoAndKeepsTheWorkingCopy) {
  Run(dir.path(),
      [&] {
        dir.Write("SentList.dat", kSent);
        dir.Write("WordList.dat", kWords);
      },
      [&](Findings& f) {
        core.State().Question = W1251("Здорово");
        window.input = W1251("привет, как дела?");
        core.Turn();
        ExpectWhole(f, "", kSent, kWords);
        f.Expect(
            Errors() == std::vector<std::string>{WithCause(text::kCannotWriteWorkingCopy, Cause())},
            "the turn did not report the failed write once, with its cause");
        // Nothing was learned: the same question is answered next time, the phrase stays.
        f.Expect(core.State().Question == W1251("Здорово"), "Question moved on");
        f.Expect(window.input == W1251("Привет, как дела?"), "the phrase left the input line");
        // The reply was still given.
        const std::string reply = W1251("\r\n -Привет");
        f.Expect(core.Transcript().size() >= reply.size() &&
                     core.Transcript().compare(core.Transcript().size() - reply.size(),
                                               reply.size(), reply) == 0,
                 "no reply was given");
      });
}

TEST_P(WriteFailureTest, SaveThatCannotWriteIsSilentAndKeepsTheStoredBase) {
  Run(dir / "BaseDefault",
      [&] {
        StoredBase("BaseDefault", kSent, kWords);
        dir.Write("SentList.dat", kNewSent);
        dir.Write("WordList.dat", kNewWords);
      },
      [&](Findings& f) {
        core.State().BaseName = "Default";
        window.answers = {true};
        core.UpdQuest();
        ExpectWhole(f, "BaseDefault", kSent, kWords);
        ExpectWhole(f, "", kNewSent, kNewWords);
        f.Expect(window.prompts.size() == 1 && Errors().empty(), "a save failure was reported");
      });
}

TEST_P(WriteFailureTest, BackupThatCannotWriteKeepsTheOldBackups) {
  Run(dir.path(),
      [&] {
        StoredBase("BaseDefault", kNewSent, kNewWords);
        dir.Write("SentList.BAK", kSent);
        dir.Write("WordList.BAK", kWords);
      },
      [&](Findings& f) {
        core.State().BaseName = "Default";
        core.CBak();
        f.Expect(dir.Read("SentList.BAK") == kSent, "SentList.BAK changed");
        f.Expect(dir.Read("WordList.BAK") == kWords, "WordList.BAK changed");
        ExpectWhole(f, "BaseDefault", kNewSent, kNewWords);
        f.Expect(window.prompts.empty(), "a backup failure was reported");
      });
}

TEST_P(WriteFailureTest, NewBaseImportFailsCleanlyAndLeavesTheCurrentBase) {
  const std::string dialogue = W1251("Хорошая погода\r\nДа\r\n");
  Run(dir.path(),
      [&] {
        StoredBase("BaseDefault", kSent, kWords);
        dir.Write("SentList.dat", kNewSent);
        dir.Write("WordList.dat", kNewWords);
        dir.Write("talk.txt", dialogue);
      },
      [&](Findings& f) {
        core.State().BaseName = "Default";
        window.answers = {false};  // do not save the current base
        test::FakeImportDialog dialog;
        const ImportStartOutcome outcome =
            core.StartImport(dialog, dir / "talk.txt", "Neu", true, true);
        ExpectWhole(f, "BaseDefault", kSent, kWords);
        f.Expect(!dir.Exists("BaseNeu/SentList.dat") && !dir.Exists("BaseNeu/WordList.dat"),
                 "a half-made base was left");
        f.Expect(!core.State().ImportRunning, "ImportRunning stayed on");
        if (FoldersCanBeMade()) {
          // The folder could be made; the working copy could not be written.
          f.Expect(outcome == ImportStartOutcome::Imported, "the import did not start");
          f.Expect(
              Errors() == std::vector<std::string>{WithCause(text::kImportCannotPrepare, Cause())},
              "the failed import was not reported once, with its cause");
          f.Expect(dialog.closed, "the dialog stayed open");
          ExpectWhole(f, "", kNewSent, kNewWords);
        } else {
          // The folder cannot be made: the Start button ends without a message.
          f.Expect(outcome == ImportStartOutcome::Failed, "Start did not fail");
          f.Expect(window.prompts.empty(), "a message was shown");
          ExpectWhole(f, "", kNewSent, kNewWords);
        }
      });
}

TEST_P(WriteFailureTest, AppendImportFailsCleanlyAndLeavesTheTargetBase) {
  const std::string dialogue = W1251("Хорошая погода\r\nДа\r\n");
  // With a read-only target the working copy can be prepared and learned; the final copy fails.
  Run(dir / "BaseOld",
      [&] {
        StoredBase("BaseOld", kSent, kWords);
        dir.Write("talk.txt", dialogue);
      },
      [&](Findings& f) {
        core.State().BaseName = "Old";
        window.answers = {true, false};  // add to the base; do not save the current one
        test::FakeImportDialog dialog;
        const ImportStartOutcome outcome =
            core.StartImport(dialog, dir / "talk.txt", "Old", true, true);
        f.Expect(outcome == ImportStartOutcome::Imported, "the import did not start");
        ExpectWhole(f, "BaseOld", kSent, kWords);
        f.Expect(!core.State().ImportRunning, "ImportRunning stayed on");
        const std::string expected =
            WithCause(Full() ? text::kImportCannotPrepare : text::kImportCannotStore, Cause());
        f.Expect(Errors() == std::vector<std::string>{expected},
                 "the failed import was not reported once, with its cause");
        if (!Full()) {
          f.Expect(dir.Read("SentList.bk1") == kSent && dir.Read("WordList.bk1") == kWords,
                   "the staging copies do not hold the old base");
        }
      });
}

TEST_P(WriteFailureTest, HeadlessImportFailsWithoutChangingAnything) {
  const std::string dialogue = W1251("Хорошая погода\r\nДа\r\n");
  Run(dir / "BaseOld",
      [&] {
        StoredBase("BaseOld", kSent, kWords);
        dir.Write("talk.txt", dialogue);
      },
      [&](Findings& f) {
        const test::ToolRun appended =
            test::ImportTool({"--append", (dir / "talk.txt").string(), (dir / "BaseOld").string()});
        f.Expect(appended.status == 1, "appending did not fail");
        ExpectWhole(f, "BaseOld", kSent, kWords);
        f.Expect(appended.err.find("cannot write") != std::string::npos,
                 "no message: " + appended.err);
        f.Expect(appended.err.find(FsErrorReason(Cause())) != std::string::npos,
                 "the cause is not named: " + appended.err);
        if (Full()) {
          const test::ToolRun made =
              test::ImportTool({(dir / "talk.txt").string(), (dir / "BaseNew").string()});
          f.Expect(made.status == 1, "a new base did not fail");
          f.Expect(!dir.Exists("BaseNew"), "a half-made base folder was left");
          f.Expect(made.err.find(FsErrorReason(Cause())) != std::string::npos,
                   "the cause is not named: " + made.err);
        }
      });
}

TEST_P(WriteFailureTest, LoaderGoesOnWithTheDefaultsWhenItCannotWriteThem) {
  Run(dir.path(), [&] { StoredBase("BaseDefault", kSent, kWords); },
      [&](Findings& f) {
        core.LoadProperties();
        f.Expect(core.State().BaseName == "Default", "BaseName is not the default");
        f.Expect(core.Transcript().find(W("Ошибка загрузки файла параметров.")) !=
                     std::string::npos,
                 "the load error is not in the transcript");
        f.Expect(window.settingsOpened == 0, "the settings dialog opened");
        f.Expect(window.caption == "Parlovex - [Default]", "the caption does not name the base");
      });
}

INSTANTIATE_TEST_SUITE_P(Failures, WriteFailureTest,
                         ::testing::Values(WriteFailure::DiskFull, WriteFailure::NoInodes,
                                           WriteFailure::FileSizeLimit,
                                           WriteFailure::ReadOnlyFolder),
                         [](const auto& info) { return test::WriteFailureName(info.param); });

}  // namespace
}  // namespace pvx
