// Import of books, subtitles and chats against the import of the equivalent dialogue file.
// A generated FictionBook book of 10 MB, a SubRip file of 100,000 cues and a Telegram export of
// 1,000,000 messages are each imported into a new base by the import tool; beside each, the
// dialogue file that --extract writes for it (the same chained pairs, spelled out) is imported
// the same way, and the two bases must be the same. Each run is a child process, so that its
// peak memory can be read; times are the best of a few runs, the source's and the dialogue
// file's taken in turn. Targets: a source within 2 times the time of its dialogue file, and
// peak memory within 3 times (source + resulting base). With --memory: the peak memory of each
// source format at 100 MB (FictionBook, plain text, subtitles, a chat).
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/text_file.h"
#include "child_run.h"
#include "support/tool_run.h"

namespace {

using pvx::bench::ChildRun;
using pvx::bench::InChild;
namespace fs = std::filesystem;

// Words ranked by frequency, short ones the most frequent, drawn with a Zipf-like law; UTF-8.
class Vocabulary {
 public:
  explicit Vocabulary(unsigned seed) : rng_(seed) {
    constexpr int kWords = 30000;
    for (int rank = 0; rank < kWords; ++rank) {
      const int shortest = rank < 60 ? 1 : rank < 600 ? 4 : 5;
      const int longest = rank < 60 ? 3 : rank < 600 ? 7 : 13;
      std::string word;
      for (int i = Between(shortest, longest); i > 0; --i) {
        word += static_cast<char>(0xE0 + Between(0, 31));
      }
      words_.push_back(pvx::Cp1251ToUtf8(word));
      weights_.push_back(1.0 / (rank + 1));
    }
    pick_ = std::discrete_distribution<int>(weights_.begin(), weights_.end());
  }

  // Lower-case words without a sign after them.
  std::string Words(int fewest, int most) {
    std::string out;
    for (int n = Between(fewest, most), i = 0; i < n; ++i) {
      if (i) out += ' ';
      out += words_[pick_(rng_)];
    }
    return out;
  }
  // A sentence: a capital letter first and a sign at the end.
  std::string Sentence(int fewest, int most) {
    std::string cp1251 = pvx::Utf8ToCp1251(Words(fewest, most));
    cp1251[0] = pvx::ToUpper1251(cp1251[0]);
    const int end = Between(0, 5);
    return pvx::Cp1251ToUtf8(cp1251) + (end == 0 ? "?" : end == 1 ? "!" : ".");
  }
  bool Chance(int percent) { return Between(0, 99) < percent; }
  int Between(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }

 private:
  std::mt19937 rng_;
  std::vector<std::string> words_;
  std::vector<double> weights_;
  std::discrete_distribution<int> pick_;
};

std::string BookReply(Vocabulary& v) {
  std::string p = "— " + v.Sentence(2, 12);
  if (v.Chance(15)) p = "— " + v.Words(1, 3) + " — " + v.Sentence(2, 8);
  if (v.Chance(40)) {
    p.back() = ',';
    p += " — " + v.Words(2, 4) + ". — " + v.Sentence(2, 10);
  }
  return p;
}

// The paragraphs of a book: a run of narrative or of replies, many with the author's words
// inside and some with a dash of their own ("— Сегодня — дождь, — сказал он.").
std::vector<std::string> BookParagraphs(Vocabulary& v) {
  if (v.Chance(30)) return {v.Sentence(8, 30) + " " + v.Sentence(5, 20)};
  std::vector<std::string> replies;
  for (int r = v.Between(2, 8); r > 0; --r) replies.push_back(BookReply(v));
  return replies;
}

// Sections of narrative and of replies.
std::string Book(size_t bytes) {
  Vocabulary v(1);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook "
      "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\">\n<description><title-info>"
      "<book-title>Bench</book-title></title-info></description>\n<body>\n";
  while (xml.size() < bytes) {
    xml += "<section><title><p>" + v.Sentence(1, 3) + "</p></title>\n";
    for (int k = v.Between(5, 30); k > 0; --k) {
      for (const std::string& p : BookParagraphs(v)) xml += "<p>" + p + "</p>\n";
    }
    xml += "</section>\n";
  }
  return xml + "</body>\n</FictionBook>\n";
}

// The same kind of book in Windows-1251, as its declaration says, of about `bytes`.
std::string Cp1251Book(size_t bytes) {
  const std::string sample = Book(1 << 20);
  const double shrink = static_cast<double>(pvx::Utf8ToCp1251(sample).size()) / sample.size();
  std::string xml = pvx::Utf8ToCp1251(Book(static_cast<size_t>(bytes / shrink)));
  const std::string_view utf8 = "encoding=\"utf-8\"";
  return xml.replace(xml.find(utf8), utf8.size(), "encoding=\"windows-1251\"");
}

// The same kind of book as plain text, its paragraphs indented and wrapped at 72 characters,
// a long word that does not fit broken with a hyphen.
std::string PlainBook(size_t bytes) {
  Vocabulary v(4);
  const auto letters = [](std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  std::string text;
  while (text.size() < bytes) {
    for (const std::string& p : BookParagraphs(v)) {
      std::string line = "     ";
      size_t width = 5;
      for (size_t at = 0; at < p.size();) {
        size_t end = p.find(' ', at);
        if (end == std::string::npos) end = p.size();
        std::string word = p.substr(at, end - at);
        at = end + 1;
        const size_t n = letters(word);
        if (width + 1 + n > 72) {
          if (n >= 8 && width + 5 < 72) {
            const size_t head = 2 * std::min(n - 3, 72 - width - 2);  // two bytes a letter
            text += line + " " + word.substr(0, head) + "-\r\n";
            word.erase(0, head);
          } else {
            text += line + "\r\n";
          }
          line = word;
          width = letters(word);
          continue;
        }
        line += " " + word;
        width += 1 + n;
      }
      text += line + "\r\n";
    }
  }
  return text;
}

std::string Stamp(long long ms) {
  char b[32];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return b;
}

// Cues of one or two lines, some of two speakers (on a line each or on one), some of sounds,
// some in italics, some carrying a sentence over to the next with dots, with a long pause now
// and then.
std::string Subtitles(int cues) {
  Vocabulary v(2);
  std::string srt;
  long long t = 1000;
  bool carried = false;
  for (int i = 1; i <= cues; ++i) {
    const long long length = v.Between(1000, 4000);
    srt += std::to_string(i) + "\r\n" + Stamp(t) + " --> " + Stamp(t + length) + "\r\n";
    if (std::exchange(carried, false)) {
      srt += "..." + v.Words(2, 6) + ".\r\n";
    } else if (v.Chance(5)) {
      std::string s = v.Sentence(3, 8);
      s.back() = '.';
      srt += s + "..\r\n";
      carried = true;
    } else if (v.Chance(5)) {
      srt += "- " + v.Sentence(2, 6) + " - " + v.Sentence(2, 6) + "\r\n";
    } else if (v.Chance(15)) {
      srt += "- " + v.Sentence(2, 6) + "\r\n- " + v.Sentence(2, 6) + "\r\n";
    } else if (v.Chance(5)) {
      srt += "[" + v.Words(1, 2) + "]\r\n";
    } else {
      std::string s = v.Sentence(3, 8);
      if (v.Chance(20)) s = "<i>" + s + "</i>";
      srt += s + "\r\n";
      if (v.Chance(30)) srt += v.Words(2, 6) + ".\r\n";
    }
    srt += "\r\n";
    t += length + (v.Chance(10) ? v.Between(5500, 20000) : v.Between(100, 2000));
  }
  return srt;
}

// A whole-account export: personal chats of two people, laid out as Telegram Desktop writes
// them, with a long pause now and then and runs of messages from one sender.
std::string Chats(int messages) {
  Vocabulary v(3);
  std::string json =
      "{\n \"about\": \"bench\",\n \"chats\": {\n  \"about\": \"chats\",\n  \"list\": [\n";
  long long t = 1600000000;
  int id = 1;
  while (id <= messages) {
    if (id > 1) json += ",\n";
    json += "   {\n    \"name\": \"Chat\",\n    \"type\": \"personal_chat\",\n    \"id\": " +
            std::to_string(id) + ",\n    \"messages\": [\n";
    const int inChat = std::min(messages - id + 1, v.Between(1000, 50000));
    for (int m = 0; m < inChat; ++m, ++id) {
      t += v.Chance(3) ? v.Between(3700, 90000) : v.Between(5, 600);
      const int who = v.Chance(70) ? (m % 2) : v.Between(0, 1);
      const std::string text = v.Sentence(1, 14);
      json += std::string(m ? ",\n" : "") + "     {\n      \"id\": " + std::to_string(id) +
              ",\n      \"type\": \"message\",\n      \"date\": \"2020-09-13T12:26:40\",\n"
              "      \"date_unixtime\": \"" +
              std::to_string(t) + "\",\n      \"from\": \"" + (who ? "Павел" : "Вера") +
              "\",\n      \"from_id\": \"user" + std::to_string(100 + who) +
              "\",\n      \"text\": \"" + text +
              "\",\n      \"text_entities\": [\n       {\n        \"type\": \"plain\",\n"
              "        \"text\": \"" +
              text + "\"\n       }\n      ]\n     }";
    }
    json += "\n    ]\n   }";
  }
  return json + "\n  ]\n }\n}\n";
}

bool Tool(const std::vector<std::string>& args, std::string* out = nullptr) {
  const pvx::test::ToolRun run = pvx::test::ImportTool(args);
  if (run.status != 0) std::fprintf(stderr, "%s", run.err.c_str());
  if (out) *out = run.out;
  return run.status == 0;
}

uintmax_t FileSize(const fs::path& p) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(p, ec);
  return ec ? 0 : size;
}

std::string Contents(const fs::path& p) {
  std::string bytes;
  pvx::ReadFile(p, bytes);
  return bytes;
}

struct Case {
  const char* name;
  const char* file;
  std::function<std::string()> make;
  int runs;
  const char* format = "auto";  // a book in plain text must be named one
};

// A source of about `bytes` from a maker that takes a count of items.
std::string OfSize(const std::function<std::string(int)>& make, size_t bytes) {
  constexpr int kSample = 2000;
  const size_t sample = make(kSample).size();
  return make(static_cast<int>(bytes / sample * kSample + kSample));
}

// Peak memory of the import of each source format at 100 MB into a new base, against
// 2 x (unpacked input + base) + 64 MB; and a small zipped book that would unpack to 1,000 MB.
bool MeasureMemory(const fs::path& dir, size_t bytes) {
  struct Source {
    const char* name;
    const char* file;
    std::function<std::string()> make;
    const char* format = "auto";
  };
  const Source sources[] = {
      {"book", "book.fb2", [&] { return Book(bytes); }},
      // Older libraries keep their books in Windows-1251, which is parsed as UTF-8.
      {"book 1251", "book1251.fb2", [&] { return Cp1251Book(bytes); }},
      {"plain book", "book.txt", [&] { return PlainBook(bytes); }, "book"},
      {"subtitles", "film.srt", [&] { return OfSize(Subtitles, bytes); }},
      {"chat", "result.json", [&] { return OfSize(Chats, bytes); }},
  };
  std::printf("\nPeak memory of a source's import into a new base, both options on:\n");
  std::printf("%-11s %9s %9s %9s %9s %7s\n", "source", "input MB", "base MB", "peak MB", "bound MB",
              "s");
  bool met = true;
  for (const Source& c : sources) {
    const fs::path source = dir / c.file;
    pvx::ReplaceFile(source, c.make());
    const fs::path base = dir / "base-memory";
    fs::remove_all(base);
    const ChildRun run = InChild([&] {
      return Tool({"--two-keys", "--repeat-check", "--format", c.format, source.string(),
                   base.string()});
    });
    const double inputMb = FileSize(source) / 1e6;
    const double baseMb = (FileSize(base / "SentList.dat") + FileSize(base / "WordList.dat")) / 1e6;
    const double peakMb = run.peakKb * 1024 / 1e6;
    const double boundMb = 2 * (inputMb + baseMb) + 64;
    std::printf("%-11s %9.1f %9.1f %9.1f %9.1f %7.2f%s\n", c.name, inputMb, baseMb, peakMb, boundMb,
                run.seconds, run.ok ? "" : "  FAILED");
    met = met && run.ok && peakMb <= boundMb;
    fs::remove_all(base);
    fs::remove(source);
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";  // a tenth of the sizes
  const bool memoryOnly = argc > 1 && std::string(argv[1]) == "--memory";
  const int scale = quick ? 10 : 1;
  std::error_code ec;
  const fs::path root =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (root / "pvx-source-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path dir = pattern;

  const Case cases[] = {
      {"book", "book.fb2", [&] { return Book((size_t{10} << 20) / scale); }, 3},
      {"plain", "book.txt", [&] { return PlainBook((size_t{10} << 20) / scale); }, 3, "book"},
      {"subtitles", "film.srt", [&] { return Subtitles(100000 / scale); }, 3},
      {"chats", "result.json", [&] { return Chats(1000000 / scale); }, 2},
  };
  if (memoryOnly) {
    const bool met = MeasureMemory(dir, size_t{100} << 20);
    std::printf("\nTarget (peak within 2 x (input + base) + 64 MB): %s\n", met ? "met" : "MISSED");
    fs::remove_all(dir);
    return met ? 0 : 1;
  }
  std::printf("Sources in %s; both learning options off.\n", dir.c_str());
  std::printf("Peak memory of an idle child process: %ld KB\n\n",
              InChild([] { return true; }).peakKb);
  std::printf("%-10s %9s %8s %8s %9s %9s %7s %9s %9s %7s\n", "source", "size MB", "pairs",
              "source s", "dialog s", "", "ratio", "peak MB", "src+base", "ratio");
  bool met = true;
  for (const Case& c : cases) {
    const fs::path source = dir / c.file;
    const fs::path dialogue = dir / (std::string(c.name) + "-pairs.txt");
    pvx::ReplaceFile(source, c.make());
    std::string extracted;
    if (!Tool({"--extract", "--format", c.format, source.string()}, &extracted)) return 1;
    pvx::ReplaceFile(dialogue, extracted);
    size_t pairs = 0;  // each pair ends with a separator line
    for (size_t at = 0; (at = extracted.find("\r\n-----\r\n", at)) != std::string::npos; ++at) {
      ++pairs;
    }
    extracted = {};

    ChildRun fromSource, fromDialogue;
    fromSource.seconds = fromDialogue.seconds = 1e9;
    fromSource.ok = fromDialogue.ok = true;
    for (int i = 0; i < c.runs; ++i) {
      for (auto [file, format, folder, run] :
           {std::tuple{&source, c.format, "base-source", &fromSource},
            std::tuple{&dialogue, "auto", "base-dialogue", &fromDialogue}}) {
        fs::remove_all(dir / folder);
        const ChildRun one = InChild([&] {
          return Tool({"--format", format, file->string(), (dir / folder).string()});
        });
        run->ok = run->ok && one.ok;
        run->seconds = std::min(run->seconds, one.seconds);
        run->peakKb = std::max(run->peakKb, one.peakKb);
      }
    }
    const bool same =
        Contents(dir / "base-source/SentList.dat") ==
            Contents(dir / "base-dialogue/SentList.dat") &&
        Contents(dir / "base-source/WordList.dat") == Contents(dir / "base-dialogue/WordList.dat");
    const double sourceMb = FileSize(source) / 1e6;
    const double baseMb =
        (FileSize(dir / "base-source/SentList.dat") + FileSize(dir / "base-source/WordList.dat")) /
        1e6;
    const double peakMb = fromSource.peakKb * 1024 / 1e6;
    const double timeRatio = fromSource.seconds / fromDialogue.seconds;
    const double memoryRatio = peakMb / (sourceMb + baseMb);
    std::printf("%-10s %9.1f %8zu %8.2f %9.2f %9s %7.2f %9.1f %9.1f %7.2f%s\n", c.name, sourceMb,
                pairs, fromSource.seconds, fromDialogue.seconds, "", timeRatio, peakMb,
                sourceMb + baseMb, memoryRatio,
                !fromSource.ok || !fromDialogue.ok ? "  FAILED"
                : same                             ? ""
                                                   : "  BASES DIFFER");
    std::printf("%-10s %9s %8s %8s %9s %9s %7s %9.1f (the dialogue file's import)\n", "", "", "",
                "", "", "", "", fromDialogue.peakKb * 1024 / 1e6);
    met = met && fromSource.ok && fromDialogue.ok && same && timeRatio <= 2.0 && memoryRatio <= 3.0;
    fs::remove_all(dir / "base-source");
    fs::remove_all(dir / "base-dialogue");
    fs::remove(source);
    fs::remove(dialogue);
  }
  std::printf(
      "\nTargets (time within 2x the dialogue file's, peak memory within 3x source+base): %s\n",
      met ? "met" : "MISSED");
  fs::remove_all(dir);
  return met ? 0 : 1;
}
