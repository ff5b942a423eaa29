// Times a full conversation turn (reply and two-pass learning through Core) on a working copy
// of 100,000 sentences and 50,000 keyword lines, beside the I/O floor: reading both files once
// and replacing both once, durably, each on its own. Target: a turn within 2 times the floor.
// Also the cost of changing both files as one (the turn's way): reading both and committing
// them together, against the floor.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/window_port.h"
#include "base/pair_commit.h"
#include "base/places.h"
#include "common/folder_lock.h"
#include "common/text_file.h"
#include "engine/random.h"
#include "support/quiet_window.h"

namespace {

using Clock = std::chrono::steady_clock;

class SeededRandom : public pvx::RandomSource {
 public:
  void SeedFromClock() override {}
  double Next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937_64 engine_{42};
};

class Words {
 public:
  std::string Word(int minLength, int maxLength) {
    const int length = std::uniform_int_distribution<int>(minLength, maxLength)(rng_);
    std::string w;
    for (int i = 0; i < length; ++i)
      w += static_cast<char>(std::uniform_int_distribution<int>(224, 255)(rng_));
    return w;
  }
  std::string Phrase() {
    const int n = std::uniform_int_distribution<int>(2, 8)(rng_);
    std::string p;
    for (int i = 0; i < n; ++i) p += (i ? " " : "") + Word(2, 9);
    return p;
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::mt19937 rng_{7};
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pvx-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  const auto sentPath = folder / "SentList.dat";
  const auto wordPath = folder / "WordList.dat";

  constexpr int kSentences = 100000;
  constexpr int kKeywords = 50000;
  Words gen;
  pvx::Lines sentences, keywords;
  for (int i = 0; i < kSentences; ++i) sentences.push_back(gen.Phrase());
  std::set<std::string> seen;
  while (static_cast<int>(keywords.size()) < kKeywords) {
    std::string k = gen.Word(4, 10);
    if (!seen.insert(k).second) continue;
    const int ids = gen.Int(1, 6);
    k += '>';
    for (int i = 0; i < ids; ++i) k += std::to_string(gen.Int(1, kSentences)) + "-";
    keywords.push_back(k);
  }
  pvx::WriteLines(sentPath, sentences);
  pvx::WriteLines(wordPath, keywords);

  pvx::test::QuietWindow window(false, false);
  SeededRandom random;
  pvx::Core core(window, pvx::Places(folder), random);
  core.State().Question = gen.Phrase();

  constexpr int kRepetitions = 40;
  std::vector<double> turns, floors, commits, sharedTurns;
  for (int r = 0; r < kRepetitions; ++r) {
    // The floor: read both files once and replace both once.
    auto start = Clock::now();
    std::string s, w;
    pvx::ReadFile(sentPath, s);
    pvx::ReadFile(wordPath, w);
    pvx::ReplaceFile(sentPath, s);
    pvx::ReplaceFile(wordPath, w);
    floors.push_back(Ms(Clock::now() - start));

    // The same with both files committed together.
    start = Clock::now();
    pvx::ReadFile(sentPath, s);
    pvx::ReadFile(wordPath, w);
    pvx::CommitPair(pvx::PairIn(folder, pvx::kBaseFiles), s, w);
    commits.push_back(Ms(Clock::now() - start));

    window.input = gen.Phrase();
    start = Clock::now();
    core.Turn();
    turns.push_back(Ms(Clock::now() - start));

    // A turn whose reading takes the folder's lock shared, as readers of a base do.
    window.input = gen.Phrase();
    start = Clock::now();
    {
      pvx::FolderLock reading;
      reading.TakeShared(folder, std::chrono::milliseconds(0));
      core.Turn();
    }
    sharedTurns.push_back(Ms(Clock::now() - start));
  }
  const double turn = Median(turns), floor = Median(floors), commit = Median(commits);
  std::printf("working copy: %d sentences, %d keyword lines\n", kSentences, kKeywords);
  std::printf("turn  (median of %d): %8.2f ms\n", kRepetitions, turn);
  std::printf("floor (median of %d): %8.2f ms\n", kRepetitions, floor);
  std::printf("ratio turn/floor:     %8.2f (target <= 2)\n", turn / floor);
  const double shared = Median(sharedTurns);
  std::printf("turn with the shared lock taken: %8.2f ms, %.2f times the floor (target <= 2)\n",
              shared, shared / floor);
  std::printf(
      "floor with both files committed together (median of %d): %8.2f ms,\n"
      "  the cost of changing them as one: %+.2f ms (%.2f times the floor)\n",
      kRepetitions, commit, commit - floor, commit / floor);

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return turn / floor <= 2 && shared / floor <= 2 ? 0 : 1;
}
