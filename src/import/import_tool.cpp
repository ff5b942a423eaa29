#include "import/import_tool.h"

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/places.h"
#include "common/text_file.h"
#include "common/texts.h"
#include "engine/state.h"
#include "import/decoding_report.h"
#include "import/import_run.h"

namespace pvx {

namespace {

constexpr std::string_view kName = "parlovex-import: ";
constexpr std::string_view kUsage =
    "usage: parlovex-import [--append] [--two-keys] [--repeat-check] DIALOGUE_FILE BASE_FOLDER\n"
    "  Learns every question/answer pair of DIALOGUE_FILE (one utterance per line, dialogues\n"
    "  separated by \"-----\", Windows-1251, UTF-8 or UTF-16) into the base in BASE_FOLDER.\n"
    "  DIALOGUE_FILE may be a pipe or a device, such as /dev/stdin; at most 1 GiB is read\n"
    "  from it. A warning says when its encoding was guessed or bytes had to be replaced.\n"
    "  Without --append BASE_FOLDER must not exist; it is made with a new base.\n"
    "  --append        add to the base in BASE_FOLDER (SentList.dat and WordList.dat)\n"
    "  --two-keys      learn each answer under the two longest words of its question\n"
    "  --repeat-check  reuse an equal sentence of the base instead of adding it again\n";

static_assert(kInputLimit == size_t{1} << 30, "the usage names the limit");

struct Options {
  bool append = false;
  bool twoKeys = false;
  bool repeatCheck = false;
  std::string dialogue;
  std::string folder;
};

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string Reason(FsError e, size_t inputLimit) {
  switch (e) {
    case FsError::FileNotFound:
      return "no such file or folder";
    case FsError::FolderExists:
      return "it exists already";
    case FsError::TooLarge:
      return "it is a pipe or a device that gives more than " + std::to_string(inputLimit) +
             " bytes, the most that is read from one";
    case FsError::OutOfMemory:
      return "not enough memory";
    default:
      return "no access, or not a regular file";
  }
}

// Progress on the error stream: a bar redrawn as learning goes on, for a terminal, or else a
// line at every tenth of the file that has been reached.
class ToolProgress : public ImportObserver {
 public:
  ToolProgress(std::ostream& err, bool bar) : err_(err), bar_(bar) {}

  // A line for each guess and each kind of replacement, before learning begins.
  void Decoded(const TextDecision& decision) override {
    for (const std::string& line : DecodingWarnings(decision)) {
      err_ << kName << "warning: " << line << '\n';
    }
  }

  void LinesCounted(size_t lines) override { total_ = lines; }

  void Progress(size_t linesRead, size_t, std::string_view) override {
    if (bar_) {
      Draw(linesRead);
      return;
    }
    const size_t tenth = total_ == 0 ? 10 : linesRead * 10 / total_;
    if (tenth > tenthShown_) {
      tenthShown_ = tenth;
      err_ << kName << tenth * 10 << "% (" << linesRead << " of " << total_ << " lines)\n";
    }
  }

  // Ends the bar's line.
  void Finish() {
    if (bar_) err_ << '\n';
  }

 private:
  void Draw(size_t linesRead) {
    constexpr size_t kWidth = 30;
    const size_t done = total_ == 0 ? kWidth : linesRead * kWidth / total_;
    const size_t percent = total_ == 0 ? 100 : linesRead * 100 / total_;
    err_ << "\r[" << std::string(done, '#') << std::string(kWidth - done, '-') << "] " << percent
         << "% " << linesRead << '/' << total_ << " lines" << std::flush;
  }

  std::ostream& err_;
  const bool bar_;
  size_t total_ = 0;
  size_t tenthShown_ = 0;
};

// Reads the arguments; nothing when they are wrong (a message has been written).
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err, bool& help) {
  Options options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--append") {
        options.append = true;
      } else if (arg == "--two-keys") {
        options.twoKeys = true;
      } else if (arg == "--repeat-check") {
        options.repeatCheck = true;
      } else if (arg == "--help" || arg == "-h") {
        help = true;
        return std::nullopt;
      } else {
        err << kName << "unknown option '" << arg << "'\n" << kUsage;
        return std::nullopt;
      }
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
    err << kName << "expected a dialogue file and a base folder\n" << kUsage;
    return std::nullopt;
  }
  options.dialogue = positional[0];
  options.folder = positional[1];
  return options;
}

}  // namespace

namespace {

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool progressBar, size_t inputLimit) {
  const auto started = std::chrono::steady_clock::now();
  bool help = false;
  const std::optional<Options> options = Parse(args, err, help);
  if (!options) {
    if (!help) return 2;
    out << kUsage;
    return 0;
  }
  const std::filesystem::path folder = options->folder;
  const std::filesystem::path target = folder.has_filename() ? folder : folder.parent_path();

  // The target: the base in the folder, or a new base made in a hidden folder of its own beside
  // the target and renamed into place at the end, so that a crash never leaves a folder with
  // part of a base in it.
  ImportJob job;
  job.dialogue = options->dialogue;
  job.twoKeys = options->twoKeys;
  job.repeatCheck = options->repeatCheck;
  job.inputLimit = inputLimit;
  std::filesystem::path staging;
  std::error_code ec;
  if (options->append) {
    if (!std::filesystem::is_directory(folder, ec)) {
      err << kName << "the base folder " << Quoted(folder) << " does not exist\n";
      return 1;
    }
    const Places inFolder(folder);
    job.addTo = BaseFiles{inFolder.AppFile(kSentList), inFolder.AppFile(kWordList)};
    if (!std::filesystem::is_regular_file(job.addTo->sentList, ec) ||
        !std::filesystem::is_regular_file(job.addTo->wordList, ec)) {
      err << kName << "the folder " << Quoted(folder) << " holds no base (" << kSentList << " and "
          << kWordList << ")\n";
      return 1;
    }
    job.storeTo = *job.addTo;
  } else {
    if (std::filesystem::symlink_status(folder, ec).type() !=
        std::filesystem::file_type::not_found) {
      err << kName << Quoted(folder) << " exists already; use --append to add to the base in it\n";
      return 1;
    }
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      err << kName << "cannot make the folder " << Quoted(folder) << ": "
          << Reason(FsErrorFromErrno(errno), inputLimit) << '\n';
      return 1;
    }
    staging = pattern;
    std::filesystem::permissions(
        staging,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec,
        ec);  // as a folder made the ordinary way
    job.storeTo = {staging / std::string(kSentList), staging / std::string(kWordList)};
  }

  ConversationState state;
  ToolProgress progress(err, progressBar);
  ImportOutcome outcome = RunImport(job, state, &progress);
  if (!staging.empty()) {
    // The new base takes its place, or its hidden folder goes.
    std::error_code renamed;
    if (outcome.step == ImportStep::Done) std::filesystem::rename(staging, target, renamed);
    if (renamed) outcome = {ImportStep::Store, FsError::Other, {}};
    if (outcome.step != ImportStep::Done) std::filesystem::remove_all(staging, ec);
  }
  if (outcome.error == FsError::OutOfMemory) {
    err << kName << "not enough memory to import " << Quoted(options->dialogue)
        << "; nothing was changed\n";
    return 1;
  }
  switch (outcome.step) {
    case ImportStep::Prepare:
      err << kName << "cannot read the base in " << Quoted(folder) << ": "
          << Reason(outcome.error, inputLimit) << '\n';
      return 1;
    case ImportStep::Learn:
      err << kName << "cannot read the dialogue file " << Quoted(options->dialogue) << ": "
          << Reason(outcome.error, inputLimit) << '\n';
      return 1;
    case ImportStep::Store:
      err << kName << "cannot write the base into " << Quoted(folder) << ": "
          << Reason(outcome.error, inputLimit) << '\n';
      return 1;
    case ImportStep::Done:
      break;
  }
  progress.Finish();
  const ImportCounts& counts = outcome.counts;

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds);
  out << "read " << counts.linesRead << " lines, learned " << counts.pairsLearned
      << " pairs, added " << counts.sentencesAdded << " sentences and " << counts.keywordLinesAdded
      << " keyword lines in " << time << " s\n";
  return 0;
}

}  // namespace

int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressBar, size_t inputLimit) {
  try {
    return RunTool(args, out, err, progressBar, inputLimit);
  } catch (const std::bad_alloc&) {
    // The import itself reports memory running out as a failed step and cleans up after
    // itself; this is for what is left, such as the messages.
    err << kName << "not enough memory\n";
    return 1;
  }
}

}  // namespace pvx
