#include "cli/import_tool.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/opening.h"
#include "base/places.h"
#include "cli/tool_common.h"
#include "common/file_commit.h"
#include "common/folder_lock.h"
#include "common/line_list.h"
#include "common/text_file.h"
#include "engine/state.h"
#include "import/decoding_report.h"
#include "import/import_run.h"
#include "import/sources/chained_pairs.h"
#include "import/sources/read_source.h"

namespace pvx {

namespace {

constexpr std::string_view kName = "parlovex-import";
constexpr std::string_view kUsage =
    "usage: parlovex-import [--append] [--two-keys] [--repeat-check] [--format FORMAT]\n"
    "                       [--gap SECONDS] FILE BASE_FOLDER\n"
    "       parlovex-import --extract [--format FORMAT] [--gap SECONDS] FILE\n"
    "  Learns FILE into the base in BASE_FOLDER. FILE is a dialogue file (one utterance per\n"
    "  line, dialogues separated by \"-----\", Windows-1251, UTF-8 or UTF-16), or a book,\n"
    "  subtitles or a chat, whose dialogues are learned as chained pairs: each reply answers\n"
    "  the one before it. FILE may be a pipe or a device, such as /dev/stdin; at most 1 GiB is\n"
    "  read from it. A warning says when its encoding was guessed or bytes had to be replaced.\n"
    "  Without --append BASE_FOLDER must not exist; it is made with a new base.\n"
    "  --append          add to the base in BASE_FOLDER (SentList.dat and WordList.dat)\n"
    "  --two-keys        learn each answer under the two longest words of its question\n"
    "  --repeat-check    reuse an equal sentence of the base instead of adding it again\n"
    "  --format FORMAT   how FILE is read: auto (the default), dialogue, book, subtitles or\n"
    "                    telegram. auto reads .fb2 and .fb2.zip as books, .srt as subtitles, a\n"
    "                    .json exported by Telegram Desktop as a chat, and anything else as a\n"
    "                    dialogue file; a book in plain text needs --format book\n"
    "  --gap SECONDS     a pause between subtitles longer than this ends a dialogue (5)\n"
    "  --extract         learn nothing: write the dialogues found in FILE to standard output as\n"
    "                    a UTF-8 dialogue file of chained pairs, which imports to the same base\n"
    "  --version         print the version and end\n";

static_assert(kInputLimit == size_t{1} << 30, "the usage names the limit");

struct Options {
  bool append = false;
  bool twoKeys = false;
  bool repeatCheck = false;
  bool extract = false;
  SourceFormat format = SourceFormat::Auto;
  SourceOptions source;
  std::string dialogue;
  std::string folder;
};

// What a source is called in the tool's messages.
std::string_view Called(SourceFormat format) {
  switch (format) {
    case SourceFormat::Book:
      return "a book";
    case SourceFormat::Subtitles:
      return "SubRip subtitles";
    case SourceFormat::Telegram:
      return "a Telegram chat export";
    default:
      return "a dialogue file";
  }
}

// Progress on the error stream: a bar redrawn as learning goes on, for a terminal, or else a
// line at every tenth of the file that has been reached. The file's lines are counted, or for
// a book, subtitles or a chat its replies.
class ToolProgress : public ImportObserver {
 public:
  ToolProgress(const ToolVoice& voice, bool bar) : voice_(voice), err_(voice.Err()), bar_(bar) {}

  // A line for each guess and each kind of replacement, before learning begins.
  void Decoded(const TextDecision& decision) override {
    for (const std::string& line : DecodingWarnings(decision)) {
      voice_.Say() << "warning: " << line << '\n';
    }
  }

  void LinesCounted(size_t lines) override { total_ = lines; }

  void RepliesFound(size_t replies, bool all) override {
    unit_ = "replies";
    if (all) {
      total_ = replies;
    } else if (bar_) {
      err_ << "\rreading: " << replies << " replies found" << std::flush;
      drawn_ = true;
    }
  }

  void Progress(size_t linesRead, size_t, std::string_view) override {
    if (bar_) {
      Draw(linesRead);
      return;
    }
    const size_t tenth = total_ == 0 ? 10 : linesRead * 10 / total_;
    if (tenth > tenthShown_) {
      tenthShown_ = tenth;
      voice_.Say() << tenth * 10 << "% (" << linesRead << " of " << total_ << ' ' << unit_ << ")\n";
    }
  }

  // Ends the bar's line.
  void Finish() {
    if (drawn_) err_ << '\n';
    drawn_ = false;
  }

 private:
  void Draw(size_t linesRead) {
    constexpr size_t kWidth = 30;
    const size_t done = total_ == 0 ? kWidth : linesRead * kWidth / total_;
    const size_t percent = total_ == 0 ? 100 : linesRead * 100 / total_;
    drawn_ = true;
    err_ << "\r[" << std::string(done, '#') << std::string(kWidth - done, '-') << "] " << percent
         << "% " << linesRead << '/' << total_ << ' ' << unit_ << std::flush;
  }

  const ToolVoice& voice_;
  std::ostream& err_;
  const bool bar_;
  size_t total_ = 0;
  size_t tenthShown_ = 0;
  std::string_view unit_ = "lines";
  bool drawn_ = false;  // a line of the bar has been drawn and not ended
};

// Reads the arguments; nothing when they are wrong (a message has been written) or ask for help.
std::optional<Options> ReadArguments(const std::vector<std::string>& args, const ToolVoice& voice,
                                     bool& help) {
  Options options;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  const auto wrong = [&](const std::string& why) -> std::optional<Options> {
    voice.Wrong(why);
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // An option's value follows it, or is joined to it by "=".
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = arg.substr(equals + 1);
    const bool takesValue = name == "--format" || name == "--gap";
    if (takesValue && !value) {
      if (i + 1 == args.size()) return wrong("option '" + name + "' needs a value");
      value = args[++i];
    } else if (!takesValue && value) {
      return wrong("unknown option '" + arg + "'");
    }
    if (name == "--append") {
      options.append = true;
    } else if (name == "--two-keys") {
      options.twoKeys = true;
    } else if (name == "--repeat-check") {
      options.repeatCheck = true;
    } else if (name == "--extract") {
      options.extract = true;
    } else if (name == "--format") {
      const std::optional<SourceFormat> format = SourceFormatNamed(*value);
      if (!format) return wrong("unknown format '" + *value + "'");
      options.format = *format;
    } else if (name == "--gap") {
      const std::string text = *value;
      double seconds = -1;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (ec != std::errc() || end != text.data() + text.size() || !(seconds >= 0) ||
          seconds > 1e9) {
        return wrong("the gap must be a number of seconds, not '" + text + "'");
      }
      options.source.gapSeconds = seconds;
    } else if (name == "--help" || name == "-h") {
      help = true;
      return std::nullopt;
    } else {
      return wrong("unknown option '" + arg + "'");
    }
  }
  const size_t expected = options.extract ? 1 : 2;
  const bool empty = std::any_of(positional.begin(), positional.end(),
                                 [](const std::string& p) { return p.empty(); });
  if (positional.size() != expected || empty) {
    return wrong(options.extract ? "expected one file to extract from"
                                 : "expected a dialogue file and a base folder");
  }
  if (options.extract && (options.append || options.twoKeys || options.repeatCheck)) {
    return wrong("--extract learns nothing, so it takes no option of learning");
  }
  options.dialogue = positional[0];
  if (!options.extract) options.folder = positional[1];
  return options;
}

// Whether a base file ends its lines with LF alone, told by its beginning (the base itself is
// read by the import).
bool EndsLinesWithLf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(size_t{64} << 10, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return HasLfLineEnds(head);
}

// Chooses the target: the base in the folder, locked against a second writer for the whole
// run, or a new base, made as a whole folder at the end (common/file_commit.h). The name and
// the folder it goes into are checked before anything is learned. False when the target cannot
// be used (a message has been written).
bool ChooseTarget(const Options& options, const ToolVoice& voice, Env& env, FolderLock& lock,
                  ImportJob& job, std::vector<std::string>& lfFiles) {
  const std::filesystem::path folder = options.folder;
  const std::filesystem::path target = folder.has_filename() ? folder : folder.parent_path();
  std::error_code ec;
  if (options.append) {
    if (!CheckBaseFolder(voice, folder, " is not a folder; without --append a new base is made")) {
      return false;
    }
    if (const FsError e = OpenBaseFolder(target, lock, env); e == FsError::ForeignRecord) {
      voice.Say() << Quoted(folder) << ": " << Reason(e) << '\n';
    } else if (e != FsError::None) {
      voice.Say() << "cannot write the base into " << Quoted(folder) << ": " << Reason(e) << '\n';
      return false;
    }
    BaseFiles files;
    if (!CheckHoldsBase(voice, folder, files.sentList, files.wordList)) return false;
    // The base's files as they are now stay as staging copies in the base's own folder, which
    // this run holds locked and the next open settles; the folder that holds it may be another
    // run's (a window's application folder), which this run may not write without its lock.
    job.keepIn = target;
    job.addTo = files;
    job.storeTo = files;
    for (const std::filesystem::path* file : {&files.sentList, &files.wordList}) {
      if (EndsLinesWithLf(*file)) lfFiles.push_back(file->filename().string());
    }
    return true;
  }
  const std::filesystem::path parent =
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  EntryInfo info;
  const FsError seen = env.Inspect(target, info);
  if (seen == FsError::None) {
    voice.Say() << Quoted(folder) << " exists already; use --append to add to the base in it\n";
    return false;
  }
  FsError bad = seen == FsError::FileNotFound ? FsError::None : seen;
  if (bad == FsError::None) {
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
    voice.Say() << "cannot make the folder " << Quoted(folder) << ": " << Reason(bad) << '\n';
    return false;
  }
  // New bases that runs killed while writing them left beside it go.
  RemoveAbandonedStaging(parent, env);
  job.newFolder = target;
  return true;
}

// Seconds since `started`, with two decimals.
std::string SecondsSince(std::chrono::steady_clock::time_point started) {
  char time[32];
  std::snprintf(time, sizeof time, "%.2f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return time;
}

// What reading a book, subtitles or a chat found.
std::string Found(const Dialogues& replies) {
  return "read " + std::to_string(replies.ReplyCount()) + " replies in " +
         std::to_string(replies.DialogueCount()) + " dialogues, found " +
         std::to_string(replies.PairCount()) + " pairs";
}

// Reports how the import ended: the failed step's cause, or the summary. Returns the exit status.
int Report(const ImportOutcome& outcome, const Options& options, const Dialogues* replies,
           const ToolVoice& voice, size_t inputLimit,
           std::chrono::steady_clock::time_point started) {
  if (outcome.error == FsError::OutOfMemory) {
    voice.Say() << "not enough memory to import " << Quoted(options.dialogue)
                << "; nothing was changed\n";
    return kToolFailed;
  }
  switch (outcome.step) {
    case ImportStep::Prepare:
      voice.Say() << "cannot read the base in " << Quoted(options.folder) << ": "
                  << Reason(outcome.error, inputLimit) << '\n';
      return kToolFailed;
    case ImportStep::Learn:
      voice.Say() << "cannot read the dialogue file " << Quoted(options.dialogue) << ": "
                  << Reason(outcome.error, inputLimit) << '\n';
      return kToolFailed;
    case ImportStep::Store:
      voice.Say() << "cannot write the base into " << Quoted(options.folder) << ": "
                  << Reason(outcome.error, inputLimit) << '\n';
      return kToolFailed;
    case ImportStep::Done:
      break;
  }
  const ImportCounts& counts = outcome.counts;
  std::ostream& out = voice.Out();
  if (replies) {
    out << Found(*replies) << ", learned " << counts.pairsLearned << " pairs, added "
        << counts.sentencesAdded << " sentences and " << counts.keywordLinesAdded
        << " keyword lines in " << SecondsSince(started) << " s\n";
  } else {
    out << "read " << counts.linesRead << " lines, learned " << counts.pairsLearned
        << " pairs, added " << counts.sentencesAdded << " sentences and "
        << counts.keywordLinesAdded << " keyword lines in " << SecondsSince(started) << " s\n";
  }
  return voice.Finish(kToolDone);
}

int RunTool(const std::vector<std::string>& args, const ToolVoice& voice, bool progressBar,
            Env& env, size_t inputLimit) {
  const auto started = std::chrono::steady_clock::now();
  bool help = false;
  std::optional<Options> options = ReadArguments(args, voice, help);
  if (!options) return help ? voice.Help() : kToolWrongArguments;
  options->source.inputLimit = inputLimit;
  ToolProgress progress(voice, progressBar);

  // A book, subtitles or a chat is read whole first: a file that is not what its format says
  // is refused before anything is written.
  Dialogues replies;
  const SourceReading reading =
      ReadImportSource(options->dialogue, options->format, options->source, replies, &progress);
  switch (reading.outcome.error) {
    case SourceError::None:
      break;
    case SourceError::CannotRead:
      voice.Say() << "cannot read the file " << Quoted(options->dialogue) << ": "
                  << Reason(reading.outcome.fsError, inputLimit) << '\n';
      return kToolFailed;
    default:
      voice.Say() << "cannot read " << Quoted(options->dialogue) << " as " << Called(reading.format)
                  << ": " << reading.outcome.detail << '\n';
      return kToolFailed;
  }
  if (!reading.outcome.warning.empty()) {
    voice.Say() << "warning: " << reading.outcome.warning << '\n';
  }
  const bool isSource = reading.format != SourceFormat::Dialogue;
  if (options->extract) {
    if (!isSource) {
      voice.Say() << Quoted(options->dialogue)
                  << " is read as a dialogue file, which --extract does not take; a book in "
                     "plain text needs --format book\n";
      return kToolWrongArguments;
    }
    WriteChainedPairs(replies, voice.Out());
    progress.Finish();
    const int status = voice.Finish(kToolDone);
    voice.Err() << Found(replies) << " in " << SecondsSince(started) << " s\n";
    return status;
  }

  ImportJob job;
  job.dialogue = options->dialogue;
  if (isSource) job.replies = &replies;
  job.twoKeys = options->twoKeys;
  job.repeatCheck = options->repeatCheck;
  job.inputLimit = inputLimit;
  FolderLock lock(env);
  std::vector<std::string> lfFiles;  // files of the base that end their lines with LF alone
  if (!ChooseTarget(*options, voice, env, lock, job, lfFiles)) return kToolFailed;
  ConversationState state;
  const ImportOutcome outcome = RunImport(job, state, &progress, env);
  if (outcome.step == ImportStep::Done) {
    progress.Finish();
    for (const std::string& name : lfFiles) {
      voice.Say() << name << " ended its lines with LF alone; it is written with CR LF now\n";
    }
  }
  if (outcome.keepError != FsError::None) {
    voice.Say() << "warning: cannot keep the base as it was in " << kSentStaging << " and "
                << kWordStaging << " in " << Quoted(job.keepIn) << ": " << Reason(outcome.keepError)
                << '\n';
  }
  return Report(outcome, *options, isSource ? &replies : nullptr, voice, inputLimit, started);
}

}  // namespace

int RunImportTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progressBar, Env& env, size_t inputLimit) {
  const ToolVoice voice(kName, kUsage, out, err);
  try {
    return RunTool(args, voice, progressBar, env, inputLimit);
  } catch (const std::bad_alloc&) {
    // The import itself reports memory running out as a failed step and cleans up after
    // itself; this is for what is left, such as the messages.
    voice.Say() << "not enough memory\n";
    return kToolFailed;
  }
}

}  // namespace pvx
