// The base editor on a working copy of 1,000,000 sentences, on the offscreen platform: the
// time from making the editor to its first rows on screen, and for a word typed letter by
// letter into its search box, the time each keystroke takes before the window handles its next
// event, the longest single pass of the event loop while the search runs (the longest pause a
// user could see), and the time until the search has gone through every sentence. Targets:
// opening under a second; no pass of the event loop long enough to be seen (under 50 ms).
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/core.h"
#include "base/places.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "engine/random.h"
#include "support/quiet_window.h"
#include "ui/base_editor.h"
#include "ui/sentence_model.h"

namespace {

class FixedRandom : public pvx::RandomSource {
 public:
  void SeedFromClock() override {}
  double Next() override { return 0.5; }
};

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "pvx-editor-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path folder = pattern;

  // 1,000,000 sentences of Russian-looking words, one in 500 holding the word searched for;
  // 300,000 keyword lines.
  constexpr int kSentences = 1000000;
  std::mt19937 rng(16);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string sentences, keywords;
  sentences.reserve(static_cast<size_t>(kSentences) * 45);
  for (int i = 0; i < kSentences; ++i) {
    const int words = pick(2, 8);
    for (int w = 0; w < words; ++w) {
      if (w) sentences += ' ';
      for (int c = pick(2, 9); c > 0; --c) sentences += static_cast<char>(pick(0xE0, 0xFF));
    }
    if (i % 500 == 0) sentences += pvx::Utf8ToCp1251(" Снегопад");
    sentences += "\r\n";
  }
  for (int i = 0; i < 300000; ++i) {
    for (int c = pick(4, 12); c > 0; --c) keywords += static_cast<char>(pick(0xE0, 0xFF));
    keywords += '>';
    for (int k = pick(1, 8); k > 0; --k) keywords += std::to_string(pick(1, kSentences)) + "-";
    keywords += "\r\n";
  }
  if (pvx::ReplaceFile(folder / "SentList.dat", sentences) != pvx::FsError::None ||
      pvx::ReplaceFile(folder / "WordList.dat", keywords) != pvx::FsError::None) {
    return 1;
  }
  sentences.clear();
  sentences.shrink_to_fit();
  keywords.clear();
  keywords.shrink_to_fit();

  pvx::test::QuietWindow window(true, true);
  FixedRandom random;
  pvx::Core core(window, pvx::Places(folder), random);

  QElapsedTimer clock;
  clock.start();
  pvx::ui::BaseEditor editor(core, nullptr);
  const qint64 made = clock.nsecsElapsed();
  editor.show();
  QApplication::processEvents();
  const qint64 shown = clock.nsecsElapsed();
  std::printf("working copy: %d sentences, 300,000 keyword lines\n", kSentences);
  std::printf("editor made (copy read, links built): %8.1f ms\n", Ms(made));
  std::printf("editor shown with its first rows:     %8.1f ms (target under 1000)\n", Ms(shown));

  // The word typed letter by letter; each keystroke starts a search over the whole copy.
  const QString word = QStringLiteral("снегопад");
  qint64 longestKey = 0, longestPass = 0, lastSearch = 0;
  for (int letters = 1; letters <= word.size(); ++letters) {
    clock.restart();
    editor.SearchBox()->setText(word.left(letters));
    longestKey = std::max(longestKey, clock.nsecsElapsed());
    QElapsedTimer search;
    search.start();
    // The next keystroke comes after a typist's pause; the last one is searched to the end.
    const qint64 pause = letters < word.size() ? 120'000'000 : INT64_MAX;
    while (editor.Model()->Searching() && search.nsecsElapsed() < pause) {
      QElapsedTimer pass;
      pass.start();
      QApplication::processEvents();
      longestPass = std::max(longestPass, pass.nsecsElapsed());
    }
    lastSearch = search.nsecsElapsed();
  }
  std::printf("longest keystroke (search started):   %8.1f ms\n", Ms(longestKey));
  std::printf("longest pass of the event loop:       %8.1f ms (target under 50)\n",
              Ms(longestPass));
  std::printf("the whole word searched to the end:   %8.1f ms, %zu sentences found\n",
              Ms(lastSearch), editor.Model()->Found());

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
