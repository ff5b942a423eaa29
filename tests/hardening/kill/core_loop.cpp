// A headless program for kill tests. On an application folder it runs, until it is killed, the
// operations of the program object that write base pairs, as the window runs them: turns,
// saves, loads with backups, imports that append to a stored base and imports into a new base.
// Before each operation it works out what every pair of files holds after each change the
// operation makes to it (an import changes the working copy several times), by running the
// same operation on a copy of the folder, and writes that into a journal.
//
// After the process has been killed at any moment, "check" opens the folder as the program does
// when it starts, then verifies that every pair (the working copy, the backups, the staging
// copies and every stored base) holds both files as they were before the interrupted operation
// or as one of its changes left them, never one file of one state beside the other file of
// another, and that nothing else was left in the folders. "open-tool" opens a base folder as the
// headless import tool does before it writes.
//
//   core_loop init FOLDER        make the application folder FOLDER/app with a small base
//   core_loop run FOLDER         run operations until killed
//   core_loop check FOLDER       open the folder, verify it, then start a fresh journal
//   core_loop open-tool TARGET   settle TARGET and its parent as the import tool does
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/core.h"
#include "base/opening.h"
#include "base/pair_commit.h"
#include "common/cp1251.h"
#include "common/file_commit.h"
#include "common/folder_lock.h"
#include "common/text_file.h"
#include "support/pair_states.h"
#include "support/quiet_window.h"

using namespace pvx;
using pvx::test::Leftovers;
using pvx::test::PairAt;
using pvx::test::Pairs;
using pvx::test::PairsOf;
using pvx::test::PairsText;
using pvx::test::ParsePairs;
namespace fs = std::filesystem;

namespace {

// What the loop does, and what a check counts its kills by.
enum class Op { Turn, Save, LoadWithBackups, ImportAppend, ImportNew };
constexpr const char* kOpNames[] = {"turn", "save", "load", "append", "new"};
constexpr int kOps = 5;

constexpr const char* kStoredName = "Kill";

struct Paths {
  fs::path root, app, talk, journal, state, scratch;
  explicit Paths(const fs::path& folder)
      : root(folder),
        app(folder / "app"),
        talk(folder / "talk"),
        journal(folder / "journal"),
        state(folder / "state") {
    // The copy each operation is first run on needs no disk: a file system in memory, if any.
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    const bool inMemory = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0;
    scratch = inMemory
                  ? shm / ("pvx-kill-" +
                           std::to_string(std::hash<std::string>()(fs::absolute(folder).string())))
                  : folder / "scratch";
  }
};

std::string Read(const fs::path& p) {
  std::string bytes;
  ReadFile(p, bytes);
  return bytes;
}

// --- The journal: before an operation "O <op>\n", then the pairs after each of its changes,
// each followed by "=\n", then the pairs after it and ".\n"; after it "D\n". Each record is one
// write; one torn by the kill lacks its end and was never acted on.

void Append(int fd, const std::string& record) {
  if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
    std::perror("core_loop: journal");
    std::_Exit(4);
  }
}

struct Journal {
  Pairs done;         // the pairs after the last operation that ended
  bool open = false;  // an operation was running when the process was killed
  int openOp = 0;
  std::vector<Pairs> openStates;  // what each change of that operation left, the last one its end
  size_t ended = 0;
};

Journal ReadJournal(const Paths& p) {
  Journal j;
  j.done = ParsePairs(Read(p.state));
  const std::string text = Read(p.journal);
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, 2, "D\n") == 0) {
      if (j.open) {
        j.done = j.openStates.back();
        j.open = false;
        ++j.ended;
      }
      pos += 2;
      continue;
    }
    if (text.compare(pos, 2, "O ") != 0) break;
    const size_t end = text.find("\n.\n", pos);
    if (end == std::string::npos) break;  // torn: the operation never began
    const size_t head = text.find('\n', pos);
    j.openOp = std::stoi(text.substr(pos + 2, head - pos - 2));
    j.openStates.clear();
    size_t from = head + 1;
    for (;;) {
      const size_t mark = text.find("\n=\n", from - 1);
      if (mark == std::string::npos || mark >= end) break;
      j.openStates.push_back(ParsePairs(text.substr(from, mark + 1 - from)));
      from = mark + 3;
    }
    j.openStates.push_back(ParsePairs(text.substr(from, end + 1 - from)));
    j.open = true;
    pos = end + 3;
  }
  return j;
}

// --- Running operations.

// The window of the loop: every question is answered Yes; an error box ends the run, since
// nothing here may fail.
class LoopWindow : public test::QuietWindow {
 public:
  LoopWindow() : QuietWindow(true, true) {}
};

class NoDialog : public ImportDialogPort {
 public:
  void SetBusy(bool) override {}
  void ShowTotal(const std::string&) override {}
  void SetProgress(const std::string&) override {}
  void Close() override {}
};

// A random source whose state can be copied, so that the run on the copy of the folder and
// the real run draw the same replies.
class CopyableRandom : public RandomSource {
 public:
  explicit CopyableRandom(unsigned seed) : engine_(seed) {}
  void SeedFromClock() override {}
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937_64 engine_;
};

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const char* s : {"привет", "погода", "сегодня", "хорошая", "дела", "работа", "вечер",
                          "книга", "музыка", "дорога", "солнце", "спасибо", "машина", "город"}) {
      w.push_back(Utf8ToCp1251(s));
    }
    return w;
  }();
  return words;
}

std::string Phrase(std::mt19937& rng) {
  std::string phrase;
  const int n = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) phrase += (i ? " " : "") + Words()[rng() % Words().size()];
  if (rng() % 3 == 0) phrase += ' ' + std::to_string(rng() % 1000);
  return phrase;
}

// One operation, on the program object given (the real one, or the one on the copy).
void Perform(Op op, Core& core, LoopWindow& window, const std::string& phrase,
             const fs::path& dialogue, const std::string& newName) {
  NoDialog dialog;
  switch (op) {
    case Op::Turn:
      window.input = phrase;
      core.Turn();
      break;
    case Op::Save:
      core.UpdQuest();
      break;
    case Op::LoadWithBackups:
      core.State().BackupOn = 1;
      core.CopyBase();
      break;
    case Op::ImportAppend:
      core.StartImport(dialog, dialogue, kStoredName, true, true);
      break;
    case Op::ImportNew:
      core.StartImport(dialog, dialogue, newName, true, false);
      break;
  }
}

// An operation, drawn so that each kind takes about as much of the loop's time as another: an
// import takes several times as long as a turn.
Op Choose(std::mt19937& rng) {
  constexpr int kWeights[kOps] = {30, 31, 17, 10, 12};
  int draw = static_cast<int>(rng() % 100);
  for (int op = 0; op < kOps; ++op) {
    if (draw < kWeights[op]) return static_cast<Op>(op);
    draw -= kWeights[op];
  }
  return Op::Turn;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) {
    std::fprintf(stderr, "core_loop: cannot copy the folder: %s\n", ec.message().c_str());
    std::_Exit(4);
  }
}

int Run(const Paths& p) {
  const int journal = ::open(p.journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (journal < 0) {
    std::perror("core_loop: journal");
    return 1;
  }
  // One window per application folder, as the program holds it.
  FolderLock appLock;
  if (const FsError e = OpenApplicationFolder(p.app, appLock); e != FsError::None) {
    std::fprintf(stderr, "core_loop: cannot open the folder: %s\n",
                 std::string(FsErrorReason(e)).c_str());
    return 1;
  }
  const unsigned seed =
      static_cast<unsigned>(::getpid()) * 7919u + static_cast<unsigned>(::time(nullptr));
  std::mt19937 rng(seed);
  LoopWindow window, scratchWindow;
  CopyableRandom random(seed);
  Core core(window, Places(p.app), random);
  core.State().BaseName = kStoredName;
  core.State().Question = Utf8ToCp1251("Здорово");
  for (unsigned long n = 1;; ++n) {
    const Op op = Choose(rng);
    const std::string phrase = Phrase(rng);
    const fs::path dialogue = p.talk / ("d" + std::to_string(n % 4) + ".txt");
    const std::string newName = "N" + std::to_string(n);
    if (op == Op::ImportAppend || op == Op::ImportNew) {
      std::string text;
      const int pairs = 5 + static_cast<int>(rng() % 20);
      for (int i = 0; i < 2 * pairs; ++i) text += Phrase(rng) + "\r\n";
      if (WriteLines(dialogue, SplitLines(text)) != FsError::None) return 4;
    }
    // What the operation makes of every pair, from a run on a copy of the folder.
    CopyFolder(p.app, p.scratch);
    std::string changes;
    {
      CopyableRandom scratchRandom = random;
      test::NotingEnv noting(p.scratch);
      Core scratch(scratchWindow, Places(p.scratch), scratchRandom, noting);
      scratch.State() = core.State();
      Perform(op, scratch, scratchWindow, phrase, dialogue, newName);
      for (const Pairs& state : noting.states) changes += PairsText(state) + "=\n";
    }
    Append(journal, "O " + std::to_string(static_cast<int>(op)) + "\n" + changes +
                        PairsText(PairsOf(p.scratch)) + ".\n");
    Perform(op, core, window, phrase, dialogue, newName);
    Append(journal, "D\n");
  }
}

// --- Checking.

int Check(const Paths& p) {
  // The next start of the program opens the folder first.
  {
    FolderLock appLock;
    if (const FsError e = OpenApplicationFolder(p.app, appLock); e != FsError::None) {
      std::fprintf(stderr, "core_loop: the folder cannot be opened: %s\n",
                   std::string(FsErrorReason(e)).c_str());
      return 1;
    }
  }
  std::error_code ec;
  fs::remove_all(p.scratch, ec);
  const Journal j = ReadJournal(p);
  const Pairs now = PairsOf(p.app);
  bool ok = true;
  std::map<std::string, int> places;
  for (const auto& [place, f] : now) places[place] = 0;
  for (const auto& [place, f] : j.done) places[place] = 0;
  for (const Pairs& state : j.openStates) {
    for (const auto& [place, f] : state) places[place] = 0;
  }
  const auto at = PairAt;
  for (const auto& [place, unused] : places) {
    const std::string actual = at(now, place);
    bool known = actual == at(j.done, place);
    std::string states = at(j.done, place);
    for (const Pairs& state : j.open ? j.openStates : std::vector<Pairs>{}) {
      known = known || actual == at(state, place);
      states += ", " + at(state, place);
    }
    if (known) continue;
    std::fprintf(stderr,
                 "core_loop: the pair <%s> is %s, none of the states it had before and during "
                 "the %s that was running (%s)\n",
                 place.c_str(), actual.c_str(), j.open ? kOpNames[j.openOp] : "nothing",
                 states.c_str());
    ok = false;
  }
  for (const std::string& extra : Leftovers(p.app)) {
    std::fprintf(stderr, "core_loop: left after the next open: %s\n", extra.c_str());
    ok = false;
  }
  if (!ok) return 1;
  std::printf("core_loop: pairs whole after %zu operations; killed during %s\n", j.ended,
              j.open ? kOpNames[j.openOp] : "nothing");
  // A fresh journal from the pairs as they are now; the new bases made so far go, so that the
  // folder stays small.
  for (const auto& entry : fs::directory_iterator(p.app)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("BaseN", 0) == 0) fs::remove_all(entry.path(), ec);
  }
  if (ReplaceFile(p.state, PairsText(PairsOf(p.app))) != FsError::None ||
      ReplaceFile(p.journal, "") != FsError::None) {
    std::fprintf(stderr, "core_loop: cannot start a journal\n");
    return 1;
  }
  return 0;
}

int Init(const Paths& p) {
  fs::create_directories(p.app / (std::string("Base") + kStoredName));
  fs::create_directories(p.talk);
  const Lines sentences{Utf8ToCp1251("Привет"), Utf8ToCp1251("Как дела?")};
  const Lines keywords{Utf8ToCp1251("Привет>1-"), Utf8ToCp1251("Здорово>2-")};
  for (const fs::path& folder : {p.app, p.app / (std::string("Base") + kStoredName)}) {
    if (CommitPair(PairIn(folder, kBaseFiles), JoinLines(sentences), JoinLines(keywords)) !=
        FsError::None) {
      return 1;
    }
  }
  if (ReplaceFile(p.state, PairsText(PairsOf(p.app))) != FsError::None ||
      ReplaceFile(p.journal, "") != FsError::None) {
    return 1;
  }
  return 0;
}

// What the import tool does to a base folder before it writes it: settles the folder and,
// in the folder above it, the staging folders of new bases that no run holds.
int OpenTool(const fs::path& target) {
  RemoveAbandonedStaging(target.has_parent_path() ? target.parent_path() : fs::path("."));
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    FolderLock lock;
    if (const FsError e = OpenBaseFolder(target, lock); e != FsError::None) {
      std::fprintf(stderr, "core_loop: cannot open %s: %s\n", target.c_str(),
                   std::string(FsErrorReason(e)).c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: core_loop init|run|check FOLDER, or core_loop open-tool TARGET\n";
  if (argc != 3) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "open-tool") return OpenTool(argv[2]);
  const Paths paths{fs::path(argv[2])};
  if (mode == "init") return Init(paths);
  if (mode == "run") return Run(paths);
  if (mode == "check") return Check(paths);
  std::fputs(usage, stderr);
  return 2;
}
