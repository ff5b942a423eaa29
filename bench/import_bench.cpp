// Dialogue import speed and memory. Generated dialogue files of 100,000 and 1,000,000 pairs are
// imported into a new base with each of the four option combinations, each run in a child
// process so that its peak memory can be read; beside them the I/O floor: reading the dialogue
// file once and writing both base files once, durably. Times are the best of several runs, the
// import's and the floor's taken in turn so that both meet the same moments of a busy machine;
// peak memory is the worst of the import's runs. Targets: every combination within 4 times the
// floor, and peak memory within 2 times (dialogue file + resulting base). Then the cost of
// writing a base as one change (both files together, or a new folder whole) against writing
// its files each on its own, and the literal learning, which reads and rewrites both files for
// every pass, against the import on 5,000 pairs: the files must be the same.
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/pair_commit.h"
#include "common/cp1251.h"
#include "common/file_commit.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "engine/state.h"
#include "import/dialogue_file.h"
#include "import/pairing.h"
#include "child_run.h"
#include "support/literal_learning.h"
#include "support/tool_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using pvx::bench::ChildRun;
using pvx::bench::InChild;
namespace fs = std::filesystem;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path MakeFolder(const fs::path& root, const char* name) {
  std::string pattern = (root / (std::string(name) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  return pattern;
}

// Words ranked by frequency: the most frequent are short (and never keywords), the rare ones
// long, roughly as in Russian. Drawn with a Zipf-like law.
class Vocabulary {
 public:
  explicit Vocabulary(std::mt19937& rng) : rng_(rng) {
    constexpr int kWords = 30000;
    for (int rank = 0; rank < kWords; ++rank) {
      const int shortest = rank < 60 ? 1 : rank < 600 ? 4 : 5;
      const int longest = rank < 60 ? 3 : rank < 600 ? 7 : 13;
      const int length = std::uniform_int_distribution<int>(shortest, longest)(rng_);
      std::string word;
      for (int i = 0; i < length; ++i) {
        word += static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, 31)(rng_));
      }
      if (std::uniform_int_distribution<int>(0, 9)(rng_) == 0) word[0] = pvx::ToUpper1251(word[0]);
      words_.push_back(word);
      weights_.push_back(1.0 / (rank + 1));
    }
    pick_ = std::discrete_distribution<int>(weights_.begin(), weights_.end());
  }
  std::string Phrase(int minWords, int maxWords) {
    const int n = std::uniform_int_distribution<int>(minWords, maxWords)(rng_);
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i) out += ' ';
      out += words_[pick_(rng_)];
    }
    out[0] = pvx::ToUpper1251(out[0]);
    out += std::uniform_int_distribution<int>(0, 2)(rng_) == 0 ? "?" : ".";
    return out;
  }

 private:
  std::mt19937& rng_;
  std::vector<std::string> words_;
  std::vector<double> weights_;
  std::discrete_distribution<int> pick_;
};

// Dialogues of 2 to 20 pairs with a hyphen before some utterances, a blank line now and then,
// and a quarter of the answers taken from a pool of stock replies (which the repeat check
// finds again).
void WriteDialogue(const fs::path& file, int pairs, unsigned seed) {
  std::mt19937 rng(seed);
  Vocabulary vocabulary(rng);
  std::vector<std::string> stock;
  for (int i = 0; i < 2000; ++i) stock.push_back(vocabulary.Phrase(1, 6));
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
  };
  std::string text;
  int left = 0;
  for (int i = 0; i < pairs; ++i) {
    if (left == 0) {
      if (i) text += "-----\r\n";
      left = std::uniform_int_distribution<int>(2, 20)(rng);
    }
    --left;
    text += (chance(20) ? "- " : "") + vocabulary.Phrase(2, 12) + "\r\n";
    if (chance(5)) text += "\r\n";
    const std::string answer =
        chance(25) ? stock[std::uniform_int_distribution<size_t>(0, stock.size() - 1)(rng)]
                   : vocabulary.Phrase(1, 12);
    text += (chance(20) ? "- " : "") + answer + "\r\n";
  }
  if (pvx::ReplaceFile(file, text) != pvx::FsError::None) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(2);
  }
}

bool Import(const fs::path& dialogue, const fs::path& folder, bool twoKeys, bool repeatCheck,
            bool append = false) {
  std::vector<std::string> args;
  if (append) args.push_back("--append");
  if (twoKeys) args.push_back("--two-keys");
  if (repeatCheck) args.push_back("--repeat-check");
  args.push_back(dialogue.string());
  args.push_back(folder.string());
  return pvx::test::ImportTool(args).status == 0;
}

uintmax_t FileSize(const fs::path& p) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(p, ec);
  return ec ? 0 : size;
}

// Reading the dialogue file and writing the two base files once, durably (each is flushed to
// the disk before it replaces the old one, as the import writes them): the least any import
// does.
// Measured as the import is, in a fresh child process, so that both pay alike for memory the
// process has not touched yet; the lines it writes, those of the base in `base`, are read there
// before the clock starts (held by this process, they would count in every later child's peak
// memory). Seconds, or a negative value when it failed.
double IoFloorOnce(const fs::path& dialogue, const fs::path& base, const fs::path& scratch) {
  pvx::Lines sentences, keywords;
  const ChildRun run = InChild(
      [&] {
        std::string bytes;
        return pvx::ReadFile(dialogue, bytes) == pvx::FsError::None &&
               pvx::WriteLines(scratch / "SentList.dat", sentences) == pvx::FsError::None &&
               pvx::WriteLines(scratch / "WordList.dat", keywords) == pvx::FsError::None;
      },
      [&] {
        pvx::ReadLines(base / "SentList.dat", sentences);
        pvx::ReadLines(base / "WordList.dat", keywords);
      });
  return run.ok ? run.seconds : -1;
}

struct Combination {
  const char* name;
  bool twoKeys, repeatCheck;
};

constexpr Combination kCombinations[] = {{"both off", false, false},
                                         {"two keys", true, false},
                                         {"repeat check", false, true},
                                         {"both on", true, true}};

class LiteralSink : public pvx::PairSink {
 public:
  LiteralSink(const fs::path& folder, pvx::ConversationState& state)
      : folder_(folder), state_(state) {}
  void Pair(std::string_view question, std::string_view answer) override {
    state_.Question = question;
    pvx::test::LiteralUpdateBase(folder_, state_, std::string(answer));
  }
  void CycleDone(size_t) override {}

 private:
  const fs::path& folder_;
  pvx::ConversationState& state_;
};

// The literal learning of every pair against the import, on the same files: a new base from
// one file, then another file added to it.
bool CompareWithLiteral(const fs::path& root) {
  constexpr int kNewPairs = 3000, kAddedPairs = 2000;
  const fs::path dir = MakeFolder(root, "pvx-import-literal");
  const fs::path files[] = {dir / "first.txt", dir / "second.txt"};
  WriteDialogue(files[0], kNewPairs, 7);
  WriteDialogue(files[1], kAddedPairs, 8);
  std::printf(
      "\nLiteral learning (both files read and rewritten on every pass) against the import,\n"
      "a new base of %d pairs, then %d pairs added, %s:\n",
      kNewPairs, kAddedPairs, root.c_str());
  std::printf("%-14s %12s %12s %10s %s\n", "options", "literal s", "ours s", "speed-up", "");
  bool same = true;
  for (const Combination& c : kCombinations) {
    const fs::path ours = dir / (std::string("ours-") + c.name);
    const fs::path literal = dir / (std::string("literal-") + c.name);
    fs::create_directory(literal);
    pvx::ReplaceFile(literal / "SentList.dat", pvx::W("Привет") + "\r\n");
    pvx::ReplaceFile(literal / "WordList.dat", pvx::W("Привет>1-") + "\r\n");
    double oursSeconds = 0, literalSeconds = 0;
    bool identical = true;
    for (int step = 0; step < 2; ++step) {
      const auto startOurs = Clock::now();
      identical = Import(files[step], ours, c.twoKeys, c.repeatCheck, step == 1) && identical;
      oursSeconds += Since(startOurs);

      pvx::DialogueText text;
      pvx::ReadDialogue(files[step], text, false);
      pvx::ConversationState state;
      state.TwoKeys = c.twoKeys;
      state.RepeatCheck = c.repeatCheck;
      state.ImportRunning = true;
      LiteralSink sink(literal, state);
      const auto startLiteral = Clock::now();
      pvx::PairDialogue(text.text, sink);
      literalSeconds += Since(startLiteral);

      for (const char* name : {"SentList.dat", "WordList.dat"}) {
        std::string a, b;
        pvx::ReadFile(ours / name, a);
        pvx::ReadFile(literal / name, b);
        identical = identical && a == b;
      }
    }
    same = same && identical;
    std::printf("%-14s %12.2f %12.3f %9.0fx %s\n", c.name, literalSeconds, oursSeconds,
                literalSeconds / oursSeconds, identical ? "identical files" : "FILES DIFFER");
  }
  fs::remove_all(dir);
  return same;
}

// Imports a dialogue file of `pairs` pairs in every combination, `runs` times each, beside the
// floor; prints a line a combination and returns whether every target was met.
bool MeasureImports(const fs::path& dir, int pairs, int runs) {
  const fs::path dialogue = dir / ("dialogue-" + std::to_string(pairs) + ".txt");
  WriteDialogue(dialogue, pairs, 1);
  const uintmax_t dialogueBytes = FileSize(dialogue);
  pvx::Lines lines;
  pvx::ReadLines(dialogue, lines);
  const size_t lineCount = lines.size();
  pvx::Lines().swap(lines);
  std::printf("\nDialogue file: %d pairs, %.1f MB, best of %d runs\n", pairs, dialogueBytes / 1e6,
              runs);
  std::printf("%-14s %9s %9s %7s %12s %9s %9s %7s\n", "options", "import s", "floor s", "ratio",
              "lines/s", "peak MB", "file+base", "ratio");

  bool met = true;
  const fs::path scratch = dir / "floor";
  fs::create_directories(scratch);
  for (const Combination& c : kCombinations) {
    const fs::path folder = dir / (std::string("base-") + c.name);
    ChildRun run;
    run.seconds = 1e9;
    run.ok = true;
    double floor = 1e9;
    for (int i = 0; i < runs && run.ok; ++i) {
      fs::remove_all(folder);
      const ChildRun one =
          InChild([&] { return Import(dialogue, folder, c.twoKeys, c.repeatCheck); });
      run.ok = one.ok;
      run.seconds = std::min(run.seconds, one.seconds);
      run.peakKb = std::max(run.peakKb, one.peakKb);  // memory: the worst of the runs
      if (!run.ok) break;
      const double once = IoFloorOnce(dialogue, folder, scratch);  // writes the base just made
      if (once >= 0) floor = std::min(floor, once);
    }
    if (!run.ok) {
      std::printf("%-14s import failed\n", c.name);
      met = false;
      continue;
    }
    const uintmax_t baseBytes =
        FileSize(folder / "SentList.dat") + FileSize(folder / "WordList.dat");
    const double peakMb = run.peakKb / 1024.0;
    const double sizeMb = (dialogueBytes + baseBytes) / (1024.0 * 1024.0);
    const double timeRatio = run.seconds / floor;
    const double memoryRatio = peakMb / sizeMb;
    std::printf("%-14s %9.3f %9.3f %7.2f %12.0f %9.1f %9.1f %7.2f\n", c.name, run.seconds, floor,
                timeRatio, lineCount / run.seconds, peakMb, sizeMb, memoryRatio);
    met = met && timeRatio <= 4.0 && memoryRatio <= 2.0;
    fs::remove_all(folder);
  }
  fs::remove(dialogue);
  return met;
}

// The cost of writing an import's base as one change: the base of a 100,000-pair import
// written the ways a base can be written, best of several runs each: both files replaced each
// on its own (durably, the floor's way), both committed together into the folder they are in
// (an append's way), and a new folder made whole (a new base's way).
void MeasureAtomicity(const fs::path& dir) {
  const fs::path dialogue = dir / "atomicity.txt";
  const fs::path made = dir / "atomicity-base";
  WriteDialogue(dialogue, 100000, 3);
  if (!Import(dialogue, made, true, true)) {
    std::printf("\nthe base for the cost of atomicity could not be made\n");
    return;
  }
  std::string sent, word;
  pvx::ReadFile(made / "SentList.dat", sent);
  pvx::ReadFile(made / "WordList.dat", word);
  const fs::path existing = dir / "atomicity-existing";
  fs::create_directories(existing);
  pvx::ReplaceFile(existing / "SentList.dat", sent);
  pvx::ReplaceFile(existing / "WordList.dat", word);
  const pvx::PairPaths pair = pvx::PairIn(existing, pvx::kBaseFiles);
  const fs::path fresh = dir / "atomicity-new";
  const std::string_view sentParts[] = {sent}, wordParts[] = {word};
  const pvx::FileChange files[] = {{std::string(pvx::kSentList), {sent}, false},
                                   {std::string(pvx::kWordList), {word}, false}};
  constexpr int kRuns = 9;
  double separate = 1e9, together = 1e9, folder = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    pvx::ReplaceFile(pair.sent, sent);
    pvx::ReplaceFile(pair.word, word);
    separate = std::min(separate, Since(start));
    start = Clock::now();
    pvx::CommitPair(pair, sentParts, wordParts);
    together = std::min(together, Since(start));
    fs::remove_all(fresh);
    start = Clock::now();
    pvx::CreateFolderWithFiles(fresh, files);
    folder = std::min(folder, Since(start));
  }
  std::printf("\nWriting the base of a 100,000-pair import (%.1f MB), best of %d runs:\n",
              (sent.size() + word.size()) / 1e6, kRuns);
  std::printf("  each file replaced on its own    %8.2f ms\n", separate * 1000);
  std::printf("  both committed together (append) %8.2f ms  %+.2f ms\n", together * 1000,
              (together - separate) * 1000);
  std::printf("  a new folder made whole (new)    %8.2f ms  %+.2f ms\n", folder * 1000,
              (folder - separate) * 1000);
  fs::remove_all(made);
  fs::remove_all(existing);
  fs::remove_all(fresh);
  fs::remove(dialogue);
}

}  // namespace

int main(int argc, char** argv) {
  // --imports: only the imports beside the floor, without the cost of atomicity and the
  // literal learning, which take far longer.
  const bool importsOnly = argc > 1 && std::string(argv[1]) == "--imports";
  const fs::path dir = MakeFolder(fs::temp_directory_path(), "pvx-import-bench");
  std::printf("Working in %s\n", dir.c_str());
  const ChildRun idle = InChild([] { return true; });
  std::printf("Peak memory of an idle child process: %ld KB\n", idle.peakKb);

  bool met = MeasureImports(dir, 100000, 7);
  met = MeasureImports(dir, 1000000, 3) && met;
  std::printf("\nTargets (time within 4x the floor, peak memory within 2x file+base): %s\n",
              met ? "met" : "MISSED");
  if (importsOnly) {
    fs::remove_all(dir);
    return met ? 0 : 1;
  }
  MeasureAtomicity(dir);
  fs::remove_all(dir);

  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const bool same = CompareWithLiteral(fs::is_directory(shm, ec) ? shm : fs::temp_directory_path());
  met = met && same;
  return met ? 0 : 1;
}
