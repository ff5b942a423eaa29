/*
 * Tests that CommitFiles replaces a set of files in one folder as a unit, and that RecoverFolder
 * and CreateFolderWithFiles leave a folder whole whatever step fails or crashes. Each Scenario
 * gives the files before and after and the changes to make; a Trial lays it out in a fresh folder,
 * runs the commit through a FaultEnv, and judges the outcome with Now, EachFileWhole, Leftovers
 * and LinksKept. StepsOfAWholeCommit counts the steps of an undisturbed run, and the parameterised
 * tests fail or crash at each of those steps in turn and recover afterwards. Trace-based tests
 * check the order in which writes, syncs, renames and removals reach the environment.
 */
#include "common/file_commit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/folder_lock.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

namespace fs = std::filesystem;
using test::FaultEnv;
using test::TempFolder;

// Content recorded in a State for a file that does not exist; Trial creates no file for it.
constexpr const char* kMissing = "<missing>";

// The files the commits of these tests change.
constexpr std::string_view kOwn[] = {"SentList.dat", "WordList.dat", "SentList.bk1",
                                     "WordList.bk1"};

// Files below the test folder, each with its content or kMissing; read through links.
using State = std::map<std::string, std::string>;

// A commit to be interrupted at every step: the files before and after it, the changes (a file
// of "app" and its new content, or nothing to remove it), and links laid out in "app".
struct Scenario {
  // Used as the test instance name by the suite's name generator and by PrintTo, so it must
  // consist of letters, digits and underscores only.
  std::string name;
  // Keys are paths below the test folder, such as "app/SentList.dat" or "elsewhere/sent.dat"; Now
  // reads exactly these files.
  State before;
  // Needs the same keys as before, since EachFileWhole looks each current file up in both with
  // at().
  State after;
  // File names relative to "app"; nullopt means the change removes the file.
  std::vector<std::pair<std::string, std::optional<std::string>>> changes;
  // Link name inside "app" mapped to its target, written relative to the link.
  std::map<std::string, std::string> links;
};

// gtest prints a parameter through this in failure messages instead of dumping the struct's bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const std::string kOldSent = "Привет\r\nКак дела?\r\n";
const std::string kOldWord = "Привет>1-\r\nдела>2-\r\n";
// The new contents extend the old ones, the sentence list by a 3000-character line, so old and new
// differ in size as well as in text.
const std::string kNewSent = kOldSent + std::string(3000, 's') + "\r\n";
const std::string kNewWord = kOldWord + "погода>3-\r\n";

std::vector<Scenario> Scenarios() {
  // In ThroughALinkIntoAnotherFolder the change targets the link "SentList.dat" in app, so the new
  // content must land in elsewhere/sent.dat while the link itself survives.
  return {
      {"BothReplaced",
       {{"app/SentList.dat", kOldSent}, {"app/WordList.dat", kOldWord}},
       {{"app/SentList.dat", kNewSent}, {"app/WordList.dat", kNewWord}},
       {{"SentList.dat", kNewSent}, {"WordList.dat", kNewWord}},
       {}},
      {"OneRemovedOneCopied",  // a load whose keyword list is missing
       {{"app/SentList.dat", kOldSent}, {"app/WordList.dat", kOldWord}},
       {{"app/SentList.dat", kNewSent}, {"app/WordList.dat", kMissing}},
       {{"WordList.dat", std::nullopt}, {"SentList.dat", kNewSent}},
       {}},
      {"BothNew",
       {{"app/SentList.dat", kMissing}, {"app/WordList.dat", kMissing}},
       {{"app/SentList.dat", kNewSent}, {"app/WordList.dat", kNewWord}},
       {{"SentList.dat", kNewSent}, {"WordList.dat", kNewWord}},
       {}},
      {"ThroughALinkIntoAnotherFolder",
       {{"elsewhere/sent.dat", kOldSent}, {"app/WordList.dat", kOldWord}},
       {{"elsewhere/sent.dat", kNewSent}, {"app/WordList.dat", kNewWord}},
       {{"SentList.dat", kNewSent}, {"WordList.dat", kNewWord}},
       {{"SentList.dat", "../elsewhere/sent.dat"}}},
      {"FourFiles",  // the working copy and the staging copies of an append
       {{"app/SentList.dat", kOldSent},
        {"app/WordList.dat", kOldWord},
        {"app/SentList.bk1", kMissing},
        {"app/WordList.bk1", "older staging"}},
       {{"app/SentList.dat", kNewSent},
        {"app/WordList.dat", kNewWord},
        {"app/SentList.bk1", kNewSent},
        {"app/WordList.bk1", kNewWord}},
       {{"WordList.dat", kNewWord},
        {"SentList.dat", kNewSent},
        {"WordList.bk1", kNewWord},
        {"SentList.bk1", kNewSent}},
       {}},
  };
}

// One trial of a scenario in a fresh folder.
class Trial {
 public:
  // Makes both folders, writes every before file not marked missing, then creates the links inside
  // app.
  explicit Trial(const Scenario& s) : s_(s), dir_(TempFolder::InMemory()) {
    fs::create_directories(dir_ / "app");
    fs::create_directories(dir_ / "elsewhere");
    for (const auto& [file, content] : s.before) {
      if (content != kMissing) dir_.Write(file, content);
    }
    for (const auto& [link, to] : s.links) fs::create_symlink(to, dir_ / "app" / link);
  }

  // Each change becomes a FileChange of path, content parts and a removal flag: a nullopt content
  // gives empty parts and a true flag; kOwn is passed as the set of file names the commit works
  // with.
  FsError Commit(Env& env) {
    std::vector<FileChange> changes;
    for (const auto& [file, content] : s_.changes) {
      changes.push_back({dir_ / "app" / file, {}, !content});
      if (content) changes.back().parts = {*content};
    }
    return CommitFiles(dir_ / "app", changes, kOwn, env);
  }

  // Defaults to the real environment, so the recovery that follows a faulted commit runs with no
  // faults of its own.
  FsError Recover(Env& env = Env::Default()) {
    return RecoverFolder(dir_ / "app", kOwn, false, env);
  }

  // Reads through links only the files named in before, so the result compares directly with
  // before and after.
  State Now() const {
    State now;
    for (const auto& [file, content] : s_.before) now[file] = dir_.Read(file);
    return now;
  }

  // Each file holds its old or its new content, whatever the other holds.
  bool EachFileWhole() const {
    for (const auto& [file, content] : Now()) {
      // A file counts as whole if it equals either its old or its new content, so a commit that
      // changed one file and not the other still passes here.
      if (content != s_.before.at(file) && content != s_.after.at(file)) return false;
    }
    return true;
  }

  // Entries of the two folders that are neither the scenario's files nor its links.
  std::vector<std::string> Leftovers() const {
    // Any temporary, record or staging entry left in either folder shows up here; an entry is
    // known if its path is a before file or its bare name is a link.
    std::vector<std::string> extra;
    for (const char* folder : {"app", "elsewhere"}) {
      for (const auto& entry : fs::directory_iterator(dir_ / folder)) {
        const std::string name = std::string(folder) + "/" + entry.path().filename().string();
        const bool known =
            s_.before.count(name) > 0 || s_.links.count(entry.path().filename().string()) > 0;
        if (!known) extra.push_back(name);
      }
    }
    return extra;
  }

  bool LinksKept() const {
    for (const auto& [link, to] : s_.links) {
      // The link must still be a link with its original target; a rename onto the link's own path
      // instead of through it would turn it into a plain file.
      if (!fs::is_symlink(dir_ / "app" / link) || fs::read_symlink(dir_ / "app" / link) != to) {
        return false;
      }
    }
    return true;
  }

 private:
  // A reference, so the Scenario must outlive the Trial, which GetParam and the tests' locals do.
  const Scenario& s_;
  TempFolder dir_;
};

// Runs one commit with no faults, checks it reaches after with nothing left over, and returns how
// many steps the FaultEnv counted; the step loops below use this as their bound.
size_t StepsOfAWholeCommit(const Scenario& s) {
  Trial run(s);
  FaultEnv env;
  EXPECT_EQ(run.Commit(env), FsError::None);
  EXPECT_EQ(run.Now(), s.after);
  EXPECT_TRUE(run.Leftovers().empty());
  return env.Steps();
}

class CommitStepTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(CommitStepTest, AFailureAtAnyStepLeavesTheOldFilesOrCompletesTheNewOnes) {
  const Scenario& s = GetParam();
  const size_t steps = StepsOfAWholeCommit(s);
  // Each step from the first to the last fails with NoSpace in its own fresh trial.
  for (size_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n));
    Trial run(s);
    FaultEnv env;
    env.FailAt(n, FsError::NoSpace);
    const FsError result = run.Commit(env);
    EXPECT_TRUE(run.EachFileWhole());
    // A failure is reported by its own kind, and a reported failure changed nothing.
    if (result != FsError::None) {
      EXPECT_EQ(result, FsError::NoSpace);
      EXPECT_EQ(run.Now(), s.before);
    } else {
      EXPECT_EQ(run.Now(), s.after);
    }
    // Recovery must keep whichever outcome the commit reported, with no leftovers and every link
    // intact.
    EXPECT_EQ(run.Recover(), FsError::None);
    EXPECT_EQ(run.Now(), result == FsError::None ? s.after : s.before);
    EXPECT_EQ(run.Leftovers(), std::vector<std::string>{});
    EXPECT_TRUE(run.LinksKept());
  }
}

TEST_P(CommitStepTest, ACrashAtAnyStepIsUndoneOrCompletedByTheNextOpen) {
  const Scenario& s = GetParam();
  const size_t steps = StepsOfAWholeCommit(s);
  // In the second pass a crash also loses unsynced data, so files may be torn before recovery,
  // hence the relaxed check, but must be whole after it.
  for (const bool loseUnsynced : {false, true}) {
    bool madeBefore = false;
    // The extra round puts the crash one step past the last step of an undisturbed commit.
    for (size_t n = 1; n <= steps + 1; ++n) {
      SCOPED_TRACE("crash at step " + std::to_string(n) + (loseUnsynced ? ", unsynced lost" : ""));
      Trial run(s);
      FaultEnv env;
      env.CrashAt(n, loseUnsynced);
      run.Commit(env);
      EXPECT_TRUE(run.EachFileWhole() || loseUnsynced);
      EXPECT_EQ(run.Recover(), FsError::None);
      const State now = run.Now();
      EXPECT_TRUE(now == s.before || now == s.after);
      // The commit is made at one instant: a crash after it always ends with the new files.
      if (madeBefore) {
        EXPECT_EQ(now, s.after);
      }
      // Once one crash point gives the new files, every later one must too, and after the loop at
      // least one must have reached them.
      madeBefore = madeBefore || now == s.after;
      EXPECT_EQ(run.Leftovers(), std::vector<std::string>{});
      EXPECT_TRUE(run.LinksKept());
    }
    EXPECT_TRUE(madeBefore);
  }
}

TEST_P(CommitStepTest, ACrashDuringRecoveryIsSettledByTheOpenAfterIt) {
  const Scenario& s = GetParam();
  // For each commit crash it first records where an uninterrupted recovery settles, then crashes
  // the recovery itself at each step and requires a second recovery to reach that same state.
  const size_t steps = StepsOfAWholeCommit(s);
  for (size_t n = 1; n <= steps; ++n) {
    // Where an undisturbed recovery takes this crash.
    State settled;
    {
      Trial run(s);
      FaultEnv env;
      env.CrashAt(n);
      run.Commit(env);
      run.Recover();
      settled = run.Now();
    }
    for (size_t m = 1;; ++m) {
      SCOPED_TRACE("crash at step " + std::to_string(n) + ", then at recovery step " +
                   std::to_string(m));
      Trial run(s);
      FaultEnv commitEnv;
      commitEnv.CrashAt(n);
      run.Commit(commitEnv);
      FaultEnv recoverEnv;
      recoverEnv.CrashAt(m);
      run.Recover(recoverEnv);
      EXPECT_EQ(run.Recover(), FsError::None);
      EXPECT_EQ(run.Now(), settled);
      EXPECT_EQ(run.Leftovers(), std::vector<std::string>{});
      // The loop over recovery steps ends with the first run whose recovery finishes without
      // crashing.
      if (!recoverEnv.Crashed()) break;
    }
  }
}

TEST_P(CommitStepTest, AFailureThenACrashAtALaterStepLeavesTheOldFilesOrTheNewOnes) {
  // A failing step sends the commit down its paths of undoing or retrying; a crash anywhere
  // along them still ends, once the folder is opened again, in one pair or the other.
  const Scenario& s = GetParam();
  const size_t steps = StepsOfAWholeCommit(s);
  for (size_t n = 1; n <= steps; ++n) {
    // Crash points start just after the failing step and grow until the commit runs past them
    // without crashing.
    for (size_t m = n + 1;; ++m) {
      SCOPED_TRACE("failing step " + std::to_string(n) + ", crash at step " + std::to_string(m));
      Trial run(s);
      FaultEnv env;
      env.FailAt(n, FsError::NoSpace);
      env.CrashAt(m);
      run.Commit(env);
      EXPECT_TRUE(run.EachFileWhole());
      EXPECT_EQ(run.Recover(), FsError::None);
      const State now = run.Now();
      EXPECT_TRUE(now == s.before || now == s.after);
      EXPECT_EQ(run.Leftovers(), std::vector<std::string>{});
      EXPECT_TRUE(run.LinksKept());
      if (!env.Crashed()) break;
    }
  }
}

// The scenario's name becomes the test name, so failures read as
// Commits/CommitStepTest.X/BothReplaced rather than by index.
INSTANTIATE_TEST_SUITE_P(Commits, CommitStepTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           return info.param.name;
                         });

// Positions in a trace of the steps whose text starts with `what` and holds `about`.
std::vector<size_t> Find(const std::vector<std::string>& trace, const std::string& what,
                         const std::string& about) {
  std::vector<size_t> at;
  for (size_t i = 0; i < trace.size(); ++i) {
    // rfind from position 0 matches only at the start, so this is a prefix test on the operation
    // name and a substring test on the path.
    if (trace[i].rfind(what, 0) == 0 && trace[i].find(about) != std::string::npos) at.push_back(i);
  }
  return at;
}

TEST(CommitOrderTest, TheRecordIsMarkedAfterTheNewFilesAreSyncedAndGoesAfterTheRenamesLast) {
  // What a crash of the process cannot show: the order in which steps reach the disk.
  TempFolder dir = TempFolder::InMemory();
  const auto sent = dir / "SentList.dat";
  const auto word = dir / "WordList.dat";
  FaultEnv env;
  const std::vector<FileChange> changes{{sent, {"s"}, false}, {word, {"w"}, false}};
  ASSERT_EQ(CommitFiles(dir.path(), changes, kOwn, env), FsError::None);
  const auto& trace = env.Trace();
  // Trace entries start with the operation name followed by its path, so prefix and path fragment
  // pick out the commit record's writes, the syncs and renames of the .tmp files, folder syncs and
  // the record's removal.
  const std::vector<size_t> recordWrites = Find(trace, "Write ", ".pvx-commit");
  const std::vector<size_t> tempSyncs = Find(trace, "Sync ", ".tmp");
  const std::vector<size_t> renames = Find(trace, "Rename ", ".tmp");
  const std::vector<size_t> folderSyncs = Find(trace, "SyncFolder ", dir.path().string());
  const std::vector<size_t> recordRemoval = Find(trace, "RemoveFile ", ".pvx-commit");
  ASSERT_EQ(recordWrites.size(), 2u);  // the list of changes, then the commit mark
  ASSERT_EQ(tempSyncs.size(), 2u);
  ASSERT_EQ(renames.size(), 2u);
  ASSERT_EQ(recordRemoval.size(), 1u);
  // The commit mark is written only after the second temporary file is synced, so a mark on disk
  // implies both new contents are there.
  EXPECT_GT(recordWrites[1], tempSyncs[1]);
  // The folder reaches the disk with both new files and the record before any rename, and
  // with both renames before the record goes.
  const auto syncBetween = [&](size_t from, size_t to) {
    return std::any_of(folderSyncs.begin(), folderSyncs.end(),
                       [&](size_t i) { return i > from && i < to; });
  };
  EXPECT_TRUE(syncBetween(recordWrites[1], renames[0]));
  EXPECT_TRUE(syncBetween(renames[1], recordRemoval[0]));
}

TEST(CommitOrderTest, ARecordLeftByACrashIsSettledBeforeTheNextCommit) {
  TempFolder dir = TempFolder::InMemory();
  dir.Write("SentList.dat", kOldSent);
  dir.Write("WordList.dat", kOldWord);
  const std::vector<FileChange> first{{dir / "SentList.dat", {"s1"}, false},
                                      {dir / "WordList.dat", {"w1"}, false}};
  // The step of the second rename, from a commit that ran to its end.
  size_t secondRename = 0;
  {
    TempFolder scratch = TempFolder::InMemory();
    const std::vector<FileChange> same{{scratch / "SentList.dat", {"s1"}, false},
                                       {scratch / "WordList.dat", {"w1"}, false}};
    scratch.Write("SentList.dat", kOldSent);
    scratch.Write("WordList.dat", kOldWord);
    FaultEnv counting;
    ASSERT_EQ(CommitFiles(scratch.path(), same, kOwn, counting), FsError::None);
    // Adding one turns the zero-based trace position into the one-based step number that CrashAt
    // takes.
    secondRename = Find(counting.Trace(), "Rename ", ".tmp").at(1) + 1;
  }
  FaultEnv crashing;
  crashing.CrashAt(secondRename);  // the sentence list is in place, the keyword list not yet
  CommitFiles(dir.path(), first, kOwn, crashing);
  ASSERT_EQ(dir.Read("SentList.dat"), "s1");
  ASSERT_EQ(dir.Read("WordList.dat"), kOldWord);
  const std::vector<FileChange> second{{dir / "WordList.dat", {"w2"}, false}};
  // The second commit runs with the default environment and with no RecoverFolder call before it,
  // so CommitFiles itself must finish the earlier record first, keeping s1 in the sentence list.
  ASSERT_EQ(CommitFiles(dir.path(), second, kOwn), FsError::None);
  EXPECT_EQ(dir.Read("SentList.dat"), "s1");
  EXPECT_EQ(dir.Read("WordList.dat"), "w2");
}

TEST(CommitOrderTest, AMadeCommitWhoseRenamesFailIsReportedAsMadeAndCompletedLater) {
  // Renames of the temporary files fail, again and again, once the commit is made.
  class NoRenames : public FaultEnv {
   public:
    FsError Rename(const fs::path& from, const fs::path& to, bool keep) override {
      // Only renames from .tmp onto .dat fail, so every step up to and including the commit mark
      // succeeds.
      if (from.extension() == ".tmp" && to.extension() == ".dat") return FsError::Other;
      return FaultEnv::Rename(from, to, keep);
    }
  } env;
  TempFolder dir = TempFolder::InMemory();
  dir.Write("SentList.dat", kOldSent);
  dir.Write("WordList.dat", kOldWord);
  const std::vector<FileChange> changes{{dir / "SentList.dat", {"s"}, false},
                                        {dir / "WordList.dat", {"w"}, false}};
  // Once the mark is written the commit counts as made, so success is reported though no file was
  // renamed; CommitPending shows the record remains until RecoverFolder completes the renames and
  // removes it.
  EXPECT_EQ(CommitFiles(dir.path(), changes, kOwn, env), FsError::None);
  EXPECT_TRUE(CommitPending(dir.path(), kOwn, Env::Default()));
  EXPECT_EQ(RecoverFolder(dir.path(), kOwn, false, Env::Default()), FsError::None);
  EXPECT_EQ(dir.Read("SentList.dat"), "s");
  EXPECT_EQ(dir.Read("WordList.dat"), "w");
  EXPECT_FALSE(CommitPending(dir.path(), kOwn, Env::Default()));
}

// --- What interrupted writes leave behind.

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so the comparison with a literal list does not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RecoverFolderTest, RemovesWhatInterruptedWritesLeftAndNothingElse) {
  TempFolder dir;
  dir.Write("SentList.dat", kOldSent);
  // The three entries removed: a temporary file and a staging folder each named with .pvx- and
  // sixteen lowercase hex digits, and an empty born folder.
  dir.Write(".pvx-0123456789abcdef.tmp", "half");
  dir.Write(".pvx-new-00112233445566aa/SentList.dat", "an interrupted new base");
  fs::create_directory(dir / ".pvx-born-00112233445566bb");
  // Hidden entries of someone else's (however much they look like ours), and a staging folder
  // a running writer holds.
  dir.Write(".notes.tmp", "mine");
  dir.Write(".config.abcdef/settings", "mine");
  dir.Write(".Base.backup/SentList.dat", "mine");
  dir.Write(".pvx-new-0011223344556677x/SentList.dat", "mine");
  dir.Write(".pvx-new-00112233445566AA/SentList.dat", "mine");
  dir.Write(".pvx-0123456789abcdef.tmp.bak", "mine");
  // A born folder with a file in it is kept, unlike the empty one above.
  dir.Write(".pvx-born-00112233445566cc/notes", "mine");
  dir.Write(".pvx-new-99887766554433aa/WordList.dat", "being written");
  // A live lock on this staging folder makes RecoverFolder leave it; once released,
  // RemoveAbandonedStaging takes it.
  FolderLock live;
  ASSERT_EQ(live.Take(dir / ".pvx-new-99887766554433aa"), FsError::None);

  EXPECT_EQ(RecoverFolder(dir.path(), kOwn, false, Env::Default()), FsError::None);
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{".Base.backup", ".config.abcdef", ".notes.tmp",
                                      ".pvx-0123456789abcdef.tmp.bak", ".pvx-born-00112233445566cc",
                                      ".pvx-new-0011223344556677x", ".pvx-new-00112233445566AA",
                                      ".pvx-new-99887766554433aa", "SentList.dat"}));
  live.Release();
  RemoveAbandonedStaging(dir.path());
  EXPECT_FALSE(dir.Exists(".pvx-new-99887766554433aa"));
}

// --- A new folder, whole or not at all.

TEST(CreateFolderTest, AFailureOrCrashAtAnyStepLeavesNoFolderOrTheWholeOne) {
  // The step count is not known in advance: steps keeps the largest count seen, and the loop stops
  // once n passes it, so every step is tried both as a failure and as a crash.
  size_t steps = 0;
  for (size_t n = 1;; ++n) {
    for (const bool crash : {false, true}) {
      SCOPED_TRACE((crash ? "crash at step " : "failing step ") + std::to_string(n));
      TempFolder dir = TempFolder::InMemory();
      const std::vector<FileChange> files{{"SentList.dat", {kNewSent}, false},
                                          {"WordList.dat", {kNewWord}, false}};
      FaultEnv env;
      if (crash) {
        env.CrashAt(n);
      } else {
        env.FailAt(n, FsError::NoInodes);
      }
      const FsError result = CreateFolderWithFiles(dir / "BaseNew", files, env);
      steps = std::max(steps, env.Steps());
      if (result == FsError::None) {
        EXPECT_EQ(dir.Read("BaseNew/SentList.dat"), kNewSent);
        EXPECT_EQ(dir.Read("BaseNew/WordList.dat"), kNewWord);
      } else {
        if (!crash) {
          EXPECT_EQ(result, FsError::NoInodes);
        }
        // A failed or crashed creation may still leave the target, but only with both files whole.
        if (dir.Exists("BaseNew")) {
          EXPECT_EQ(dir.Read("BaseNew/SentList.dat"), kNewSent);
          EXPECT_EQ(dir.Read("BaseNew/WordList.dat"), kNewWord);
        }
      }
      // After staging left by the interruption is cleared, the folder holds nothing or just
      // BaseNew.
      RemoveAbandonedStaging(dir.path());
      const std::vector<std::string> names = Names(dir.path());
      EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"BaseNew"});
    }
    if (n > steps) break;
  }
}

TEST(CreateFolderTest, AFailureThenACrashAtALaterStepLeavesNoFolderOrTheWholeOne) {
  const std::vector<FileChange> files{{"SentList.dat", {kNewSent}, false},
                                      {"WordList.dat", {kNewWord}, false}};
  // An undisturbed run counts the steps that bound the failing step below.
  size_t steps = 0;
  {
    TempFolder dir = TempFolder::InMemory();
    FaultEnv counting;
    ASSERT_EQ(CreateFolderWithFiles(dir / "BaseNew", files, counting), FsError::None);
    steps = counting.Steps();
  }
  for (size_t n = 1; n <= steps; ++n) {
    for (size_t m = n + 1;; ++m) {
      SCOPED_TRACE("failing step " + std::to_string(n) + ", crash at step " + std::to_string(m));
      TempFolder dir = TempFolder::InMemory();
      FaultEnv env;
      env.FailAt(n, FsError::NoInodes);
      env.CrashAt(m);
      CreateFolderWithFiles(dir / "BaseNew", files, env);
      RemoveAbandonedStaging(dir.path());
      const std::vector<std::string> names = Names(dir.path());
      EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"BaseNew"});
      if (!names.empty()) {
        EXPECT_EQ(dir.Read("BaseNew/SentList.dat"), kNewSent);
        EXPECT_EQ(dir.Read("BaseNew/WordList.dat"), kNewWord);
      }
      if (!env.Crashed()) break;
    }
  }
}

TEST(CreateFolderTest, LeavesAnExistingEntryAloneAndFollowsTheUmask) {
  TempFolder dir;
  dir.Write("BaseOld/SentList.dat", "kept");
  fs::create_directory(dir / "BaseEmpty");
  const std::vector<FileChange> files{{"SentList.dat", {"s"}, false},
                                      {"WordList.dat", {"w"}, false}};
  // Any existing entry, even an empty folder, gives FolderExists and is left as it was.
  EXPECT_EQ(CreateFolderWithFiles(dir / "BaseOld", files), FsError::FolderExists);
  EXPECT_EQ(CreateFolderWithFiles(dir / "BaseEmpty", files), FsError::FolderExists);
  EXPECT_EQ(dir.Read("BaseOld/SentList.dat"), "kept");
  EXPECT_FALSE(dir.Exists("BaseEmpty/SentList.dat"));

  // Under umask 027, 0777 becomes 0750 and 0666 becomes 0640, the modes expected below for the
  // folder and its file; the old umask is restored before any assertion can return early.
  const mode_t old = ::umask(027);
  const FsError made = CreateFolderWithFiles(dir / "BaseNew", files);
  ::umask(old);
  ASSERT_EQ(made, FsError::None);
  EXPECT_EQ(fs::status(dir / "BaseNew").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(dir / "BaseNew" / "SentList.dat").permissions(), fs::perms(0640));
  // No staging entry remains beside the three folders.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"BaseEmpty", "BaseNew", "BaseOld"}));
}

TEST(CreateFolderTest, TheFilesReachTheDiskBeforeTheRenameAndTheParentAfterIt) {
  TempFolder dir = TempFolder::InMemory();
  const std::vector<FileChange> files{{"SentList.dat", {"s"}, false},
                                      {"WordList.dat", {"w"}, false}};
  FaultEnv env;
  ASSERT_EQ(CreateFolderWithFiles(dir / "BaseNew", files, env), FsError::None);
  const auto& trace = env.Trace();
  // The files are synced inside the .pvx-new- staging folder before it is renamed to BaseNew, and
  // the parent folder is synced after the rename.
  const std::vector<size_t> fileSyncs = Find(trace, "Sync ", ".pvx-new-");
  const std::vector<size_t> rename = Find(trace, "Rename ", "BaseNew");
  ASSERT_EQ(fileSyncs.size(), 2u);
  ASSERT_EQ(rename.size(), 1u);
  EXPECT_LT(fileSyncs[1], rename[0]);
  const std::string parentSync = "SyncFolder " + dir.path().string();
  // The search starts at the rename, so a parent sync only before it does not count.
  EXPECT_NE(std::find(trace.begin() + static_cast<long>(rename[0]), trace.end(), parentSync),
            trace.end());
}

TEST(CreateFolderTest, ANameTooLongIsToldAsSuch) {
  TempFolder dir;
  const std::vector<FileChange> files{{"SentList.dat", {"s"}, false}};
  // 248 bytes fit the file system's limit of 255, whatever the staging folder is called.
  EXPECT_EQ(CreateFolderWithFiles(dir / std::string(248, 'n'), files), FsError::None);
  // A name of 256 bytes is past the limit on its own, and the error must say so by its kind.
  EXPECT_EQ(CreateFolderWithFiles(dir / std::string(256, 'n'), files), FsError::NameTooLong);
}

}  // namespace
}  // namespace pvx
