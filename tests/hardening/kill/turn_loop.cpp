// A headless conversation for kill tests: turns run forever on an application folder, with a
// save of the base every few turns, and a journal of what each step was about to do. After the
// process has been killed at any moment, "check" replays the journal in memory and verifies that
// every base file holds the complete content of the state before or after the step that was
// running: never torn, never missing, and never a keyword list ahead of its sentence list.
//
//   turn_loop init FOLDER    make a small base, its stored copy and an empty journal
//   turn_loop run FOLDER     run turns until killed
//   turn_loop check FOLDER   verify the files after a kill, then start a fresh journal
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/core.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "engine/learning.h"
#include "engine/working_base.h"
#include "support/quiet_window.h"

using namespace pvx;
namespace fs = std::filesystem;

namespace {

constexpr const char* kBaseName = "Kill";

struct Paths {
  fs::path app, sent, word, storedSent, storedWord, journal, initSent, initWord, initStoredSent,
      initStoredWord;
  explicit Paths(const fs::path& folder) : app(folder) {
    sent = app / "SentList.dat";
    word = app / "WordList.dat";
    storedSent = app / (std::string("Base") + kBaseName) / "SentList.dat";
    storedWord = app / (std::string("Base") + kBaseName) / "WordList.dat";
    journal = app / "journal";
    initSent = app / "init-SentList";
    initWord = app / "init-WordList";
    initStoredSent = app / "init-StoredSent";
    initStoredWord = app / "init-StoredWord";
  }
};

std::string Read(const fs::path& p, bool* present = nullptr) {
  std::string bytes;
  const FsError e = ReadFile(p, bytes);
  if (present) *present = e == FsError::None;
  return bytes;
}

// Journal records: "T" + question + phrase (a turn is about to run), "C" (it ended), "S" (a save
// is about to run), "D" (it ended). Each record is one write: length-prefixed fields and a
// closing mark, so that a record torn by the kill is recognised and ignored.
void AppendRecord(int fd, char kind, const std::string& a = {}, const std::string& b = {}) {
  std::string record(1, kind);
  for (const std::string* field : {&a, &b}) {
    record += std::to_string(field->size()) + ":" + *field;
  }
  record += '\n';
  if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
    std::perror("turn_loop: journal");
    std::_Exit(4);
  }
}

struct Record {
  char kind;
  std::string a, b;
};

std::vector<Record> ReadJournal(const fs::path& p) {
  const std::string bytes = Read(p);
  std::vector<Record> records;
  size_t pos = 0;
  auto field = [&](std::string& out) {
    const size_t colon = bytes.find(':', pos);
    if (colon == std::string::npos) return false;
    const size_t length = std::stoul(bytes.substr(pos, colon - pos));
    if (colon + 1 + length > bytes.size()) return false;
    out = bytes.substr(colon + 1, length);
    pos = colon + 1 + length;
    return true;
  };
  while (pos < bytes.size()) {
    Record r{bytes[pos++], {}, {}};
    if (!field(r.a) || !field(r.b) || pos >= bytes.size() || bytes[pos] != '\n') break;
    ++pos;
    records.push_back(r);
  }
  return records;
}

// Takes the current files as the starting state of a fresh journal.
int Rebase(const Paths& p) {
  if (ReplaceFile(p.initSent, Read(p.sent)) != FsError::None ||
      ReplaceFile(p.initWord, Read(p.word)) != FsError::None ||
      ReplaceFile(p.initStoredSent, Read(p.storedSent)) != FsError::None ||
      ReplaceFile(p.initStoredWord, Read(p.storedWord)) != FsError::None ||
      ReplaceFile(p.journal, "") != FsError::None) {
    std::fprintf(stderr, "turn_loop: cannot start a journal\n");
    return 1;
  }
  return 0;
}

int Init(const Paths& p) {
  fs::create_directories(p.storedSent.parent_path());
  const Lines sentences{Utf8ToCp1251("Привет"), Utf8ToCp1251("Как дела?")};
  const Lines keywords{Utf8ToCp1251("Привет>1-"), Utf8ToCp1251("Здорово>2-")};
  for (const fs::path& f : {p.sent, p.storedSent}) WriteLines(f, sentences);
  for (const fs::path& f : {p.word, p.storedWord}) WriteLines(f, keywords);
  return Rebase(p);
}

std::string Phrase(std::mt19937& rng) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const char* s : {"привет", "погода", "сегодня", "хорошая", "дела", "работа", "вечер",
                          "книга", "музыка", "дорога", "солнце", "спасибо", "машина", "город"}) {
      w.push_back(Utf8ToCp1251(s));
    }
    return w;
  }();
  std::string phrase;
  const int n = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) {
    if (i) phrase += ' ';
    phrase += words[rng() % words.size()];
  }
  if (rng() % 3 == 0) phrase += ' ' + std::to_string(rng() % 1000);
  return phrase;
}

int Run(const Paths& p) {
  const int journal = ::open(p.journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (journal < 0) {
    std::perror("turn_loop: journal");
    return 1;
  }
  pvx::test::QuietWindow window(true, true);
  ClockRandom random;
  random.SeedFromClock();
  std::mt19937 rng(static_cast<unsigned>(::getpid()) * 7919u +
                   static_cast<unsigned>(::time(nullptr)));
  Core core(window, Places(p.app), random);
  core.State().BaseName = kBaseName;
  core.State().Question = Utf8ToCp1251("Здорово");
  for (unsigned long turn = 1;; ++turn) {
    window.input = Phrase(rng);
    AppendRecord(journal, 'T', core.State().Question, window.input);
    core.Turn();
    AppendRecord(journal, 'C');
    if (turn % 7 == 0) {
      AppendRecord(journal, 'S');
      core.UpdQuest();
      AppendRecord(journal, 'D');
    }
    if (turn % 100 == 0) core.ResetDialogue();
  }
}

bool OneOf(const std::string& actual, const std::vector<std::string>& allowed) {
  for (const std::string& a : allowed) {
    if (actual == a) return true;
  }
  return false;
}

int Check(const Paths& p) {
  // The states the journal went through, replayed in memory.
  WorkingBase base;
  base.Assign(SplitLines(Read(p.initSent)), SplitLines(Read(p.initWord)));
  std::string savedSent = Read(p.initStoredSent), savedWord = Read(p.initStoredWord);
  std::string sentBefore = std::string(base.SentenceText());
  std::string wordBefore = JoinLines(base.Keywords());
  std::string sentAfter = sentBefore, wordAfter = wordBefore;
  bool turnOpen = false, saveOpen = false;
  size_t turns = 0;
  for (const Record& r : ReadJournal(p.journal)) {
    if (r.kind == 'T') {
      ConversationState state;
      state.Question = r.a;
      std::string typed = r.b;
      if (typed.size() > 2) typed[0] = ToUpper1251(typed[0]);
      sentBefore = std::string(base.SentenceText());
      wordBefore = JoinLines(base.Keywords());
      LearnReply(base, state, typed);
      sentAfter = std::string(base.SentenceText());
      wordAfter = JoinLines(base.Keywords());
      turnOpen = true;
    } else if (r.kind == 'C') {
      turnOpen = false;
      ++turns;
    } else if (r.kind == 'S') {
      saveOpen = true;
    } else if (r.kind == 'D') {
      saveOpen = false;
      savedSent = sentAfter;
      savedWord = wordAfter;
    }
  }

  bool ok = true;
  auto expect = [&](const fs::path& file, const std::vector<std::string>& allowed) {
    bool present = false;
    const std::string actual = Read(file, &present);
    if (!present || !OneOf(actual, allowed)) {
      std::fprintf(stderr, "turn_loop: %s is %s (%zu bytes) after %zu turns\n", file.c_str(),
                   present ? "not a complete state" : "missing", actual.size(), turns);
      ok = false;
    }
  };
  std::vector<std::string> sentAllowed{sentAfter}, wordAllowed{wordAfter};
  if (turnOpen) {
    sentAllowed.push_back(sentBefore);
    wordAllowed.push_back(wordBefore);
  }
  expect(p.sent, sentAllowed);
  expect(p.word, wordAllowed);
  // The sentence list is written first: a keyword list ahead of it would name missing lines.
  if (turnOpen && Read(p.sent) == sentBefore && Read(p.word) == wordAfter &&
      sentBefore != sentAfter) {
    std::fprintf(stderr, "turn_loop: the keyword list is ahead of the sentence list\n");
    ok = false;
  }
  std::vector<std::string> storedSentAllowed{savedSent}, storedWordAllowed{savedWord};
  if (saveOpen) {
    storedSentAllowed.push_back(sentAfter);
    storedWordAllowed.push_back(wordAfter);
  }
  expect(p.storedSent, storedSentAllowed);
  expect(p.storedWord, storedWordAllowed);
  if (!ok) return 1;
  std::printf("turn_loop: files whole after %zu turns%s\n", turns,
              turnOpen ? " (killed during a turn)" : "");
  return Rebase(p);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: turn_loop init|run|check FOLDER\n");
    return 2;
  }
  const Paths paths{fs::path(argv[2])};
  const std::string mode = argv[1];
  if (mode == "init") return Init(paths);
  if (mode == "run") return Run(paths);
  if (mode == "check") return Check(paths);
  std::fprintf(stderr, "usage: turn_loop init|run|check FOLDER\n");
  return 2;
}
