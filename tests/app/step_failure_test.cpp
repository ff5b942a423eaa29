// Every operation that writes base pairs, in the program object and in the headless tool, with
// a failure or a crash injected at every single step of the file system it takes, one step at
// a time, all of them: once the folder has been opened again as the program or the tool opens
// it, every pair holds one of the states the undisturbed operation passes through (never one
// file of one state beside the other file of another), a reported failure changed nothing,
// and nothing an interrupted write made is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core.h"
#include "base/opening.h"
#include "common/file_commit.h"
#include "common/texts.h"
#include "engine/working_base.h"
#include "support/fake_window.h"
#include "support/pair_states.h"
#include "support/temp_folder.h"
#include "support/tool_run.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::FaultEnv;
using test::Pairs;
using test::PairsOf;
using test::TempFolder;

const std::string kSent = test::W1251("Привет\r\nКак дела?\r\n");
const std::string kWords = test::W1251("Привет>1-\r\nдела>2-\r\n");
const std::string kStoredSent = test::W1251("Привет\r\nХорошая погода\r\n");
const std::string kStoredWords = test::W1251("Привет>1-\r\nпогода>2-\r\n");
const std::string kDialogue =
    test::W1251("Какая сегодня погода\r\nСолнечная\r\nКуда пойдем вечером\r\nВ кино\r\n");

// An operation on an application folder, through the file system given. It answers Yes to
// every question; `reported` tells whether it reported a failure (an error box, or the tool's
// exit status 1). A failure it reports leaves the pair at `keeps` as it was.
struct Operation {
  const char* name;
  std::function<void(const fs::path& app, Env& env, bool& reported)> run;
  const char* keeps;
};

void RunCore(const fs::path& app, Env& env, bool& reported,
             const std::function<void(Core&, test::FakeWindow&)>& body) {
  test::FakeWindow window;
  window.defaultAnswer = true;
  test::ScriptedRandom random;
  Core core(window, Places(app), random, env);
  core.State().BaseName = "Default";
  core.State().Question = test::W1251("Здорово");
  body(core, window);
  for (const test::Prompt& p : window.prompts)
    reported = reported || p.kind == test::Prompt::kError;
}

int RunTool(const fs::path& app, Env& env, std::vector<std::string> args,
            const std::string& target) {
  args.push_back((app.parent_path() / "talk.txt").string());
  args.push_back((app / target).string());
  return test::ImportTool(args, false, kInputLimit, env).status;
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      {"Turn",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [](Core& core, test::FakeWindow& window) {
           window.input = test::W1251("Привет, как дела сегодня?");
           core.Turn();
         });
       },
       ""},
      {"Save",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [](Core& core, test::FakeWindow&) { core.UpdQuest(); });
       },
       "BaseDefault"},
      {"LoadWithBackups",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [](Core& core, test::FakeWindow&) {
           core.State().BackupOn = 1;
           core.CopyBase();
         });
       },
       "BaseDefault"},
      {"EditorOk",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [](Core& core, test::FakeWindow&) {
           WorkingBase edited;
           if (!core.CopyWorkingCopy(edited)) return;
           edited.Assign({test::W1251("Привет"), test::W1251("Отредактировано")},
                         {test::W1251("Привет>1-"), test::W1251("правка>2-")});
           core.ReplaceWorkingCopy(edited);
         });
       },
       ""},
      {"ImportAppend",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [&](Core& core, test::FakeWindow&) {
           test::FakeImportDialog dialog;
           core.StartImport(dialog, app.parent_path() / "talk.txt", "Tool", true, true);
         });
       },
       "BaseTool"},
      {"ImportNew",
       [](const fs::path& app, Env& env, bool& reported) {
         RunCore(app, env, reported, [&](Core& core, test::FakeWindow&) {
           test::FakeImportDialog dialog;
           core.StartImport(dialog, app.parent_path() / "talk.txt", "Neu", true, false);
         });
       },
       "BaseNeu"},
      {"BaseToolForget",
       [](const fs::path& app, Env& env, bool& reported) {
         reported =
             test::BaseTool({"forget", (app / "BaseTool").string(), "Хорошая погода"}, env)
                 .status != 0;
       },
       "BaseTool"},
      {"BaseToolRepair",
       [](const fs::path& app, Env& env, bool& reported) {
         reported = test::BaseTool({"repair", (app / "BaseFaulty").string()}, env).status != 0;
       },
       "BaseFaulty"},
      {"ToolAppend",
       [](const fs::path& app, Env& env, bool& reported) {
         reported = RunTool(app, env, {"--append", "--two-keys"}, "BaseTool") != 0;
       },
       "BaseTool"},
      {"ToolNew",
       [](const fs::path& app, Env& env, bool& reported) {
         reported = RunTool(app, env, {"--repeat-check"}, "BaseMade") != 0;
       },
       "BaseMade"},
  };
  return ops;
}

// A fresh application folder "app": a working copy, the stored base "Default", a base for the
// tool, older backups and staging copies; and beside it a dialogue file.
void Lay(const TempFolder& dir) {
  dir.Write("app/SentList.dat", kSent);
  dir.Write("app/WordList.dat", kWords);
  dir.Write("app/BaseDefault/SentList.dat", kStoredSent);
  dir.Write("app/BaseDefault/WordList.dat", kStoredWords);
  dir.Write("app/BaseTool/SentList.dat", kStoredSent);
  dir.Write("app/BaseTool/WordList.dat", kStoredWords);
  dir.Write("app/BaseFaulty/SentList.dat", kStoredSent);
  dir.Write("app/BaseFaulty/WordList.dat", kStoredWords + "пусто>9-\r\n");
  dir.Write("app/SentList.BAK", "older backup\r\n");
  dir.Write("app/WordList.BAK", "older backup>1-\r\n");
  dir.Write("app/SentList.bk1", "older staging\r\n");
  dir.Write("app/WordList.bk1", "older staging>1-\r\n");
  dir.Write("talk.txt", kDialogue);
}

// What the program's next start and the tool's next run do to the folder first.
void OpenAgain(const fs::path& app) {
  FolderLock lock;
  ASSERT_EQ(OpenApplicationFolder(app, lock), FsError::None);
  RemoveAbandonedStaging(app);
}

class StepFailureTest : public ::testing::TestWithParam<Operation> {};

TEST_P(StepFailureTest, EveryPairStaysOneOfItsStatesWhateverStepFails) {
  const Operation& op = GetParam();
  // The undisturbed run: its steps, and the states every pair passes through.
  std::vector<Pairs> states;
  size_t steps = 0;
  {
    TempFolder dir = TempFolder::InMemory();
    Lay(dir);
    states.push_back(PairsOf((dir / "app")));
    test::NotingEnv noting((dir / "app"));
    bool reported = false;
    op.run((dir / "app"), noting, reported);
    ASSERT_FALSE(reported);
    for (const Pairs& s : noting.states) states.push_back(s);
    states.push_back(PairsOf((dir / "app")));
    steps = noting.Steps();
  }
  const Pairs& before = states.front();
  // A load that fails removes the working copy, so that no older base stays in use: after a
  // failure (not after a crash) the working copy may be gone.
  const auto known = [&](const Pairs& now, bool failed, std::string& wrong) {
    wrong.clear();
    std::vector<std::string> places;
    for (const Pairs& s : states) {
      for (const auto& [place, f] : s) places.push_back(place);
    }
    for (const auto& [place, f] : now) places.push_back(place);
    for (const std::string& place : places) {
      bool ok = false;
      for (const Pairs& s : states) ok = ok || test::PairAt(s, place) == test::PairAt(now, place);
      ok = ok || (failed && place.empty() && test::PairAt(now, place) == test::kNoPair);
      if (!ok) wrong += "<" + place + "> ";
    }
    return wrong.empty();
  };

  for (size_t n = 1; n <= steps; ++n) {
    for (const bool crash : {false, true}) {
      SCOPED_TRACE(std::string(crash ? "crash at step " : "failing step ") + std::to_string(n) +
                   " of " + std::to_string(steps));
      TempFolder dir = TempFolder::InMemory();
      Lay(dir);
      FaultEnv env;
      if (crash) {
        env.CrashAt(n);
      } else {
        env.FailAt(n, FsError::NoSpace);
      }
      bool reported = false;
      op.run((dir / "app"), env, reported);
      OpenAgain((dir / "app"));
      const Pairs now = PairsOf((dir / "app"));
      std::string wrong;
      EXPECT_TRUE(known(now, !crash, wrong)) << "pairs in no state of the operation: " << wrong;
      if (reported && !crash) {
        EXPECT_EQ(test::PairAt(now, op.keeps), test::PairAt(before, op.keeps)) << op.keeps;
      }
      EXPECT_EQ(test::Leftovers((dir / "app")), std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, StepFailureTest, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pvx
