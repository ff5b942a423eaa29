/*
 * Checks the command-line arguments, prepares an import job for an existing base folder (--append)
 * or for a new one, runs RunImport and prints the outcome. Parse turns the arguments into Options,
 * or into nothing plus a help flag; RunImportTool then returns 2, or prints the usage and returns
 * 0. With --append, the folder must be a directory holding both base files, and it stays locked
 * until the function returns; otherwise the target must not exist, its parent must be a directory,
 * and the base is made as a new folder. ToolProgress hears the line count and progress from
 * RunImport.
 */
#include "import/import_tool.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/opening.h"
#include "base/places.h"
#include "common/file_commit.h"
#include "common/folder_lock.h"
#include "common/texts.h"
#include "engine/state.h"
#include "import/import_run.h"

namespace pvx {

namespace {

constexpr std::string_view kName = "parlovex-import: ";
constexpr std::string_view kUsage =
    "usage: parlovex-import [--append] [--two-keys] [--repeat-check] DIALOGUE_FILE BASE_FOLDER\n"
    "  Learns every question/answer pair of DIALOGUE_FILE (one utterance per line, dialogues\n"
    "  separated by \"-----\", Windows-1251 or UTF-8) into the base in BASE_FOLDER.\n"
    "  Without --append BASE_FOLDER must not exist; it is made with a new base.\n"
    "  --append        add to the base in BASE_FOLDER (SentList.dat and WordList.dat)\n"
    "  --two-keys      learn each answer under the two longest words of its question\n"
    "  --repeat-check  reuse an equal sentence of the base instead of adding it again\n";

struct Options {
  bool append = false;
  bool twoKeys = false;
  bool repeatCheck = false;
  std::string dialogue;
  std::string folder;
};

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string_view Reason(FsError e) { return FsErrorReason(e); }

// Progress on the error stream: a bar redrawn as learning goes on, for a terminal, or else a
// line at every tenth of the file that has been reached.
class ToolProgress : public ImportObserver {
 public:
  ToolProgress(std::ostream& err, bool bar) : err_(err), bar_(bar) {}

  void LinesCounted(size_t lines) override { total_ = lines; }

  void Progress(size_t linesRead, size_t, std::string_view) override {
    if (bar_) {
      Draw(linesRead);
      return;
    }
    // Each tenth is printed at most once, and a skipped one is not caught up: with 1000 lines, a
    // call at 250 prints "20% (250 of 1000 lines)", and a next call at 480 prints only 40%. With
    // no line count the first call prints 100%.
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
    // With 1000 lines and 500 read, 15 of the 30 cells are filled and 50% is shown; with no line
    // count the bar is drawn full at 100%.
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
    // A lone "-" is taken as a positional argument, and so is every argument after "--", even one
    // starting with '-'.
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
        // Help ends parsing at once, so the arguments after it are not checked and no error is
        // written.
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
  // Exactly two non-empty positionals are needed: the dialogue file, then the base folder.
  if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
    err << kName << "expected a dialogue file and a base folder\n" << kUsage;
    return std::nullopt;
  }
  options.dialogue = positional[0];
  options.folder = positional[1];
  return options;
}

}  // namespace

int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressBar, Env& env) {
  const auto started = std::chrono::steady_clock::now();
  bool help = false;
  const std::optional<Options> options = Parse(args, err, help);
  if (!options) {
    if (!help) return 2;
    out << kUsage;
    return 0;
  }
  const std::filesystem::path folder = options->folder;
  // A folder given with a trailing separator, such as "bases/new/", has no filename, so its parent
  // path "bases/new" is used as the target.
  const std::filesystem::path target = folder.has_filename() ? folder : folder.parent_path();

  // The target: the base in the folder, locked against a second writer for the whole run, or a
  // new base, made as a whole folder at the end (common/file_commit.h).
  ImportJob job;
  job.dialogue = options->dialogue;
  job.twoKeys = options->twoKeys;
  job.repeatCheck = options->repeatCheck;
  // The lock is declared outside the branches so that, once OpenBaseFolder has taken it, it is
  // held through RunImport until the function returns.
  FolderLock lock(env);
  std::error_code ec;
  if (options->append) {
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    // A missing folder gets its own message before any other error that status reported is turned
    // into a reason.
    if (status.type() == std::filesystem::file_type::not_found) {
      err << kName << "the base folder " << Quoted(folder) << " does not exist\n";
      return 1;
    }
    if (ec) {
      err << kName << "cannot open the base folder " << Quoted(folder) << ": "
          << Reason(FsErrorFromErrno(ec.value(), folder)) << '\n';
      return 1;
    }
    if (status.type() != std::filesystem::file_type::directory) {
      err << kName << Quoted(folder) << " is not a folder; without --append a new base is made\n";
      return 1;
    }
    if (const FsError e = OpenBaseFolder(target, lock, env); e != FsError::None) {
      err << kName << "cannot write the base into " << Quoted(folder) << ": " << Reason(e) << '\n';
      return 1;
    }
    const Places inFolder(folder);
    job.addTo = BaseFiles{inFolder.AppFile(kSentList), inFolder.AppFile(kWordList)};
    // Both checks share `ec`; a failed check counts as a missing file, so any error here gives the
    // "holds no base" message.
    if (!std::filesystem::is_regular_file(job.addTo->sentList, ec) ||
        !std::filesystem::is_regular_file(job.addTo->wordList, ec)) {
      err << kName << "the folder " << Quoted(folder) << " holds no base (" << kSentList << " and "
          << kWordList << ")\n";
      return 1;
    }
    // With storeTo equal to addTo, RunImport writes the files back only when learning changed the
    // base.
    job.storeTo = *job.addTo;
  } else {
    // The name and the folder it goes into are checked before anything is learned.
    const std::filesystem::path parent =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    EntryInfo info;
    const FsError seen = env.Inspect(target, info);
    // Inspect succeeding means some entry already has that name; FileNotFound is the one result
    // that lets a new base be made, and any other error is reported as it is.
    if (seen == FsError::None) {
      err << kName << Quoted(folder) << " exists already; use --append to add to the base in it\n";
      return 1;
    }
    FsError bad = seen == FsError::FileNotFound ? FsError::None : seen;
    if (bad == FsError::None) {
      // The folder that will hold the new base must exist and be a directory; an error other than
      // not-found is turned into a reason with that parent's path.
      const std::filesystem::file_type type = std::filesystem::status(parent, ec).type();
      if (type == std::filesystem::file_type::not_found) {
        bad = FsError::FileNotFound;
      } else if (ec) {
        bad = FsErrorFromErrno(ec.value(), parent);
      } else if (type != std::filesystem::file_type::directory) {
        bad = FsError::NotAFolder;
      }
    }
    if (bad != FsError::None) {
      err << kName << "cannot make the folder " << Quoted(folder) << ": " << Reason(bad) << '\n';
      return 1;
    }
    // New bases that runs killed while writing them left beside it go.
    RemoveAbandonedStaging(parent, env);
    // With newFolder set, RunImport makes the base as this whole folder and never uses storeTo.
    job.newFolder = target;
  }

  ConversationState state;
  ToolProgress progress(err, progressBar);
  const ImportOutcome outcome = RunImport(job, state, &progress, env);
  // A failed step is reported against what it touched: the base folder for Prepare and Store, the
  // dialogue file for Learn; each returns 1.
  switch (outcome.step) {
    case ImportStep::Prepare:
      err << kName << "cannot read the base in " << Quoted(folder) << ": " << Reason(outcome.error)
          << '\n';
      return 1;
    case ImportStep::Learn:
      err << kName << "cannot read the dialogue file " << Quoted(options->dialogue) << ": "
          << Reason(outcome.error) << '\n';
      return 1;
    case ImportStep::Store:
      err << kName << "cannot write the base into " << Quoted(folder) << ": "
          << Reason(outcome.error) << '\n';
      return 1;
    case ImportStep::Done:
      break;
  }
  // Reached only on success, so the bar's line is ended just before the summary.
  progress.Finish();
  const ImportCounts& counts = outcome.counts;

  // The time counts from the start of the run, so checking the arguments and folders is included
  // along with learning and storing.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char time[32];
  // Two decimals, such as "3.14", fit easily in the 32 characters.
  std::snprintf(time, sizeof time, "%.2f", seconds);
  out << "read " << counts.linesRead << " lines, learned " << counts.pairsLearned
      << " pairs, added " << counts.sentencesAdded << " sentences and " << counts.keywordLinesAdded
      << " keyword lines in " << time << " s\n";
  return 0;
}

}  // namespace pvx
