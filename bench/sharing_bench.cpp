// Bases people share, at the size of a base of 1,000,000 learned pairs, beside their I/O floors:
// - merging a second base of the same size into a base ("parlovex-base merge"), beside reading
//   the second base and writing the merged pair once, durably; target within 3 times. Its peak
//   memory, measured in a process of its own that only merges, beside the two bases' size;
//   target within 2 times.
// - adding a zipped base ("parlovex-base add"), beside unzipping it and writing its two files
//   as a new folder; target within 2 times.
// Times are the best of three runs, each beside a run of its floor.
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/base_sharing.h"
#include "cli/base_tool.h"
#include "base/pair_commit.h"
#include "base/shipped_base.h"
#include "common/file_commit.h"
#include "common/text_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::mt19937 rng(22);
int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

std::string Word() {
  std::string w;
  for (int i = Int(4, 11); i > 0; --i) w += static_cast<char>(Int(224, 255));
  return w;
}

// A base of `count` sentences drawn from `words`, `shared` of them copied from `other`, and a
// keyword line for each of the words from `firstWord` on, with about five ids each.
void WriteBase(const fs::path& folder, const std::vector<std::string>& words, size_t firstWord,
               size_t count, const pvx::Lines* other, size_t shared, bool upperFirst) {
  pvx::Lines sentences;
  sentences.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (other && i < shared) {
      sentences.push_back((*other)[static_cast<size_t>(Int(0, static_cast<int>(other->size()) - 1))]);
      continue;
    }
    std::string s;
    for (int n = Int(2, 8); n > 0; --n) {
      s += (s.empty() ? "" : " ") + words[static_cast<size_t>(Int(0, static_cast<int>(words.size()) - 1))];
    }
    sentences.push_back(std::move(s));
  }
  std::shuffle(sentences.begin(), sentences.end(), rng);
  pvx::Lines keywords;
  for (size_t w = firstWord; w < firstWord + words.size() * 3 / 4 && w < words.size(); ++w) {
    std::string line = words[w];
    if (upperFirst) line[0] = static_cast<char>(line[0] - 32);  // а-я -> А-Я
    line += '>';
    for (int n = Int(1, 9); n > 0; --n) line += std::to_string(Int(1, static_cast<int>(count))) + "-";
    keywords.push_back(std::move(line));
  }
  fs::create_directories(folder);
  pvx::WriteLines(folder / "SentList.dat", sentences);
  pvx::WriteLines(folder / "WordList.dat", keywords);
}

size_t SizeOf(const fs::path& folder) {
  return fs::file_size(folder / "SentList.dat") + fs::file_size(folder / "WordList.dat");
}

int Tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = pvx::RunBaseTool(args, out, err);
  if (status != 0) std::fprintf(stderr, "%s failed: %s", args[0].c_str(), err.str().c_str());
  return status;
}

void CopyBase(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy_file(from / "SentList.dat", to / "SentList.dat");
  fs::copy_file(from / "WordList.dat", to / "WordList.dat");
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // The merge alone in a process of its own, for its peak memory.
  if (argc == 4 && std::strcmp(argv[1], "merge") == 0) {
    const int status = Tool({"merge", argv[2], argv[3]});
    std::printf("%ld\n", PeakKb());
    return status;
  }

  std::string pattern = (fs::temp_directory_path() / "pvx-sharing-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  // Distinct words, so that each base is sound: a base the program wrote has one line per
  // keyword (a faulty one is repaired first, line by line, which costs more).
  std::vector<std::string> words;
  {
    std::unordered_set<std::string> seen;
    while (words.size() < 300000) {
      std::string w = Word();
      if (seen.insert(w).second) words.push_back(std::move(w));
    }
  }
  constexpr size_t kPairs = 1000000;
  WriteBase(dir / "A", words, 0, kPairs, nullptr, 0, false);
  pvx::Lines aSentences;
  pvx::ReadLines(dir / "A" / "SentList.dat", aSentences);
  // The second base shares a fifth of its sentences and two thirds of its keywords, some of
  // them in other letter case.
  WriteBase(dir / "B", words, words.size() / 4, kPairs, &aSentences, kPairs / 5, true);
  pvx::Lines().swap(aSentences);
  const double aMb = static_cast<double>(SizeOf(dir / "A")) / 1e6;
  const double bMb = static_cast<double>(SizeOf(dir / "B")) / 1e6;
  std::printf("bases of %zu pairs: A %.1f MB, B %.1f MB\n", kPairs, aMb, bMb);

  // Merge.
  double mergeMs = 1e30, floorMs = 1e30;
  size_t mergedBytes = 0;
  for (int r = 0; r < 3; ++r) {
    CopyBase(dir / "A", dir / "Into");
    auto start = Clock::now();
    if (Tool({"merge", (dir / "Into").string(), (dir / "B").string()}) != 0) return 1;
    mergeMs = std::min(mergeMs, Ms(Clock::now() - start));
    mergedBytes = SizeOf(dir / "Into");
    // The floor: read the second base, write a pair of the merged size once, durably.
    std::string sent, word, s2, w2;
    pvx::ReadFile(dir / "Into" / "SentList.dat", s2);
    pvx::ReadFile(dir / "Into" / "WordList.dat", w2);
    fs::create_directories(dir / "Floor");
    start = Clock::now();
    pvx::ReadFile(dir / "B" / "SentList.dat", sent);
    pvx::ReadFile(dir / "B" / "WordList.dat", word);
    pvx::CommitPair(pvx::PairIn(dir / "Floor", pvx::kBaseFiles), s2, w2);
    floorMs = std::min(floorMs, Ms(Clock::now() - start));
  }
  std::printf("merged base: %.1f MB\n", static_cast<double>(mergedBytes) / 1e6);
  {
    // Where the merge's time goes: taking the second base in (reading and checking it), the
    // merge in memory, and writing the staging copies and the merged pair.
    CopyBase(dir / "A", dir / "Into");
    auto start = Clock::now();
    pvx::CheckedBase from;
    pvx::TakeShippedBase(dir / "B", from);
    const double takeMs = Ms(Clock::now() - start);
    std::string s, w;
    pvx::ReadFile(dir / "Into" / "SentList.dat", s);
    pvx::ReadFile(dir / "Into" / "WordList.dat", w);
    start = Clock::now();
    const std::clock_t cpu = std::clock();
    pvx::FilePieces sent, word;
    pvx::MergeBases({s, w}, {from.files.sentences, from.files.keywords}, sent, word);
    const double memoryMs = Ms(Clock::now() - start);
    const double memoryCpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    start = Clock::now();
    pvx::CommitPair(pvx::PairIn(dir / "Into", pvx::kStagingFiles), s, w);
    pvx::CommitPair(pvx::PairIn(dir / "Into", pvx::kBaseFiles), sent.Views(), word.Views());
    const double writeMs = Ms(Clock::now() - start);
    std::printf("  of which: taking the second base in %.1f ms, merging in memory %.1f ms "
                "(%.1f ms of processor time), writing both pairs %.1f ms\n",
                takeMs, memoryMs, memoryCpuMs, writeMs);
  }
  std::printf("merge, best of 3: %8.1f ms; floor %8.1f ms; ratio %.2f (target 3): %s\n", mergeMs,
              floorMs, mergeMs / floorMs, mergeMs <= 3 * floorMs ? "met" : "NOT met");

  CopyBase(dir / "A", dir / "Into");
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' merge '" +
                              (dir / "Into").string() + "' '" + (dir / "B").string() + "'";
  FILE* child = ::popen(command.c_str(), "r");
  long peakKb = 0;
  if (!child || std::fscanf(child, "%ld", &peakKb) != 1) return 1;
  ::pclose(child);
  const double peakMb = static_cast<double>(peakKb) * 1024 / 1e6;
  std::printf("merge peak memory: %.1f MB; the two bases %.1f MB; ratio %.2f (target 2): %s\n",
              peakMb, aMb + bMb, peakMb / (aMb + bMb), peakMb <= 2 * (aMb + bMb) ? "met" : "NOT met");

  // Add a zipped base.
  if (Tool({"pack", (dir / "B").string(), (dir / "B.zip").string()}) != 0) return 1;
  double addMs = 1e30, unzipMs = 1e30;
  for (int r = 0; r < 3; ++r) {
    fs::remove_all(dir / "BaseAdded");
    auto start = Clock::now();
    if (Tool({"add", (dir / "B.zip").string(), (dir / "BaseAdded").string()}) != 0) return 1;
    addMs = std::min(addMs, Ms(Clock::now() - start));
    fs::remove_all(dir / "BaseUnzipped");
    start = Clock::now();
    pvx::ShippedBase base;
    pvx::ReadShippedBase(dir / "B.zip", base);
    const pvx::FileChange files[] = {{"SentList.dat", {base.sentences}, false},
                                     {"WordList.dat", {base.keywords}, false}};
    pvx::CreateFolderWithFiles(dir / "BaseUnzipped", files);
    unzipMs = std::min(unzipMs, Ms(Clock::now() - start));
  }
  std::printf("add a zipped base (%.1f MB zipped), best of 3: %8.1f ms; unzip and write %8.1f "
              "ms; ratio %.2f (target 2): %s\n",
              static_cast<double>(fs::file_size(dir / "B.zip")) / 1e6, addMs, unzipMs,
              addMs / unzipMs, addMs <= 2 * unzipMs ? "met" : "NOT met");

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
