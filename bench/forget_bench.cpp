// Forgetting one sentence in a base of 1,000,000 sentences, beside the I/O floor: reading both
// files once and replacing both once. The forget is the base tool's ("forget FOLDER TEXT":
// read, find the text, forget, write both files), once for a sentence near the start, whose
// forgetting moves nearly every id, and once for one near the end, as after a conversation.
// Times are the best of five runs, the forget's and the floor's taken in turn. Target: within
// 2 times the floor. Then the window's forget command (Core::ForgetLastAnswer on the base as the
// working copy: read, forget, write both files) and the in-memory step alone.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/base_tool.h"
#include "app/core.h"
#include "base/places.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "engine/forget.h"
#include "engine/random.h"
#include "support/quiet_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class FixedRandom : public pvx::RandomSource {
 public:
  void SeedFromClock() override {}
  double Next() override { return 0.5; }
};

class Generator {
 public:
  std::string Word(int minLength, int maxLength) {
    const int length = Int(minLength, maxLength);
    std::string w;
    for (int i = 0; i < length; ++i) w += static_cast<char>(Int(224, 255));
    return w;
  }
  std::string Phrase() {
    const int n = Int(2, 8);
    std::string p;
    for (int i = 0; i < n; ++i) p += (i ? " " : "") + Word(2, 9);
    return p;
  }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double Real() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

 private:
  std::mt19937 rng_{16};
};

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pvx-forget-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;
  const auto sentPath = folder / "SentList.dat";
  const auto wordPath = folder / "WordList.dat";

  // 1,000,000 sentences; 300,000 keyword lines holding 1,500,000 ids, a few lines very long
  // (common words) and most short, as an imported base has them.
  constexpr int kSentences = 1000000;
  constexpr int kKeywordLines = 300000;
  constexpr int kRuns = 5;
  Generator gen;
  pvx::Lines sentences;
  sentences.reserve(kSentences);
  for (int i = 0; i < kSentences; ++i) sentences.push_back(gen.Phrase());
  // The sentences to forget: unique texts near the start and near the end.
  std::vector<std::string> early, late;
  for (int r = 0; r < kRuns; ++r) {
    early.push_back("early " + std::to_string(r));
    late.push_back("late " + std::to_string(r));
    sentences[10 + r * 7] = early.back();
    sentences[kSentences - 50 + r * 7] = late.back();
  }
  pvx::Lines keywords;
  keywords.reserve(kKeywordLines);
  size_t ids = 0;
  for (int i = 0; i < kKeywordLines; ++i) {
    std::string line = gen.Word(4, 12) + ">";
    const int count = std::max(1, static_cast<int>(3 / std::pow(gen.Real() + 0.0002, 0.5)) - 1);
    for (int k = 0; k < count; ++k) line += std::to_string(gen.Int(1, kSentences)) + "-";
    ids += static_cast<size_t>(count);
    keywords.push_back(line);
  }
  // Every sentence to forget is linked, so that its forgetting removes ids too.
  for (int r = 0; r < kRuns; ++r) {
    keywords[static_cast<size_t>(r)] += std::to_string(11 + r * 7) + "-";
    keywords[static_cast<size_t>(r) + 100] += std::to_string(kSentences - 49 + r * 7) + "-";
  }
  if (pvx::WriteLines(sentPath, sentences) != pvx::FsError::None ||
      pvx::WriteLines(wordPath, keywords) != pvx::FsError::None)
    return 1;
  std::error_code ec;
  const double megabytes = static_cast<double>(std::filesystem::file_size(sentPath, ec) +
                                               std::filesystem::file_size(wordPath, ec)) /
                           1e6;
  std::printf("base: %d sentences, %d keyword lines, %zu ids, %.1f MB\n", kSentences, kKeywordLines,
              ids, megabytes);

  const auto floorOnce = [&] {
    const auto start = Clock::now();
    std::string s, w;
    pvx::ReadFile(sentPath, s);
    pvx::ReadFile(wordPath, w);
    pvx::ReplaceFile(sentPath, s);
    pvx::ReplaceFile(wordPath, w);
    return Ms(Clock::now() - start);
  };
  const auto forgetOnce = [&](const std::string& text) {
    std::ostringstream out, err;
    const auto start = Clock::now();
    const int status = pvx::RunBaseTool({"forget", folder.string(), text}, out, err);
    const double ms = Ms(Clock::now() - start);
    if (status != 0) {
      std::fprintf(stderr, "forget failed: %s", err.str().c_str());
      std::exit(1);
    }
    return ms;
  };

  double floor = 1e30, earlyMs = 1e30, lateMs = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    floor = std::min(floor, floorOnce());
    earlyMs = std::min(earlyMs, forgetOnce(early[r]));
    floor = std::min(floor, floorOnce());
    lateMs = std::min(lateMs, forgetOnce(late[r]));
  }
  std::printf("I/O floor (read both, replace both), best of %d: %8.1f ms\n", 2 * kRuns, floor);
  std::printf("forget a sentence near the start, best of %d:  %8.1f ms  ratio %.2f\n", kRuns,
              earlyMs, earlyMs / floor);
  std::printf("forget a sentence near the end, best of %d:    %8.1f ms  ratio %.2f\n", kRuns,
              lateMs, lateMs / floor);
  std::printf("target: within 2 times the floor: %s\n",
              std::max(earlyMs, lateMs) <= 2 * floor ? "met" : "NOT met");

  // The window's command, on the base as the working copy. Each run after the first finds the
  // copy its predecessor kept, as a turn after a turn does.
  {
    pvx::test::QuietWindow window(true, true);
    FixedRandom random;
    pvx::Core core(window, pvx::Places(folder), random);
    double windowMs = 1e30, windowFloor = 1e30;
    for (int r = 0; r < kRuns; ++r) {
      windowFloor = std::min(windowFloor, floorOnce());
      pvx::Lines now;
      pvx::ReadLines(sentPath, now);
      core.State().LastAnswer = now[now.size() / 2 + static_cast<size_t>(r)];
      const auto start = Clock::now();
      core.ForgetLastAnswer();
      windowMs = std::min(windowMs, Ms(Clock::now() - start));
    }
    std::printf(
        "the window's forget command, best of %d: %8.1f ms  ratio %.2f to its floor %.1f ms\n",
        kRuns, windowMs, windowMs / windowFloor, windowFloor);
  }

  // The in-memory step alone, on the lists as the files hold them now.
  pvx::Lines s, k;
  pvx::ReadLines(sentPath, s);
  pvx::ReadLines(wordPath, k);
  auto start = Clock::now();
  pvx::ForgetSentences(s, k, {5});
  const double nearStart = Ms(Clock::now() - start);
  start = Clock::now();
  pvx::ForgetSentences(s, k, {s.size() - 5});
  const double nearEnd = Ms(Clock::now() - start);
  std::printf("ForgetSentences in memory: near the start %.1f ms, near the end %.1f ms\n",
              nearStart, nearEnd);

  std::filesystem::remove_all(folder, ec);
  return 0;
}
