/*
 * Runs the parlovex-base commands on one base folder. RunBaseTool checks the arguments with
 * WrongArguments, and RunCommand then hands add, pack and merge to the sharing tool. For every
 * other command, Load locks the folder (shared for reading, held alone for repair and forget) and
 * reads both files whole into a Base, and RunCommand dispatches on the command name, with export
 * taking whatever is left. Reading commands view the lines in place through BaseLines, while
 * repair and forget build new bytes and commit both files together through Save. Memory running
 * out anywhere is caught at the top and reported as a failure with nothing written.
 */
#include "cli/base_tool.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "app/fault_texts.h"
#include "base/opening.h"
#include "base/pair_commit.h"
#include "base/places.h"
#include "cli/sharing_tool.h"
#include "cli/tool_common.h"
#include "common/cp1251.h"
#include "common/file_pieces.h"
#include "common/line_list.h"
#include "common/text_file.h"
#include "engine/base_check.h"
#include "engine/base_export.h"
#include "engine/forget.h"
#include "engine/sentence_links.h"
#include "engine/sentence_search.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kName = "parlovex-base";
constexpr std::string_view kUsage =
    "usage: parlovex-base COMMAND BASE_FOLDER [TEXT...]\n"
    "  stats  BASE_FOLDER          count the sentences, keyword lines, links and faults\n"
    "  check  BASE_FOLDER          list the faults that readers have to pass over; exit 1 when\n"
    "                              there are any\n"
    "  repair BASE_FOLDER          mend those faults: drop ids that name no sentence, remove\n"
    "                              keyword lines left without ids, merge the lines of a\n"
    "                              keyword, remove blank sentences; writes nothing when the\n"
    "                              base is sound\n"
    "  forget BASE_FOLDER TEXT...  forget every sentence equal to a TEXT (letter case\n"
    "                              disregarded); every TEXT must be found, or nothing is written\n"
    "  find   BASE_FOLDER WORD...  list the sentences holding every WORD (letter case\n"
    "                              disregarded): id, text and the keywords leading to it\n"
    "  export BASE_FOLDER          write the base as UTF-8 text, one line per keyword line:\n"
    "                              the keyword, \" > \" and its sentences separated by \" | \"\n"
    "  add ARCHIVE_OR_FOLDER NEW_BASE_FOLDER\n"
    "                              make a new base from a shared one: a zip archive or a folder\n"
    "                              holding SentList.dat and WordList.dat (any letter case, at\n"
    "                              its top or in one folder); only those two files are read,\n"
    "                              and their faults are listed and repaired in the copy\n"
    "  pack   BASE_FOLDER ARCHIVE  write the base as a zip archive to send: its two files and\n"
    "                              a README.txt\n"
    "  merge  INTO_FOLDER FROM     add the base FROM (a base folder or an archive) to the base\n"
    "                              in INTO_FOLDER, keeping every link of both; the previous\n"
    "                              files stay there as SentList.bk1 and WordList.bk1\n"
    "  BASE_FOLDER holds SentList.dat and WordList.dat. TEXT and WORD are UTF-8 (a text that is\n"
    "  not UTF-8 is taken as Windows-1251). Exit status: 0 done, 1 failed or nothing found,\n"
    "  2 wrong arguments. parlovex-base --version prints the version.\n";

// An argument in Windows-1251; nothing when it holds characters the code page cannot hold.
std::optional<std::string> ArgumentText(const std::string& arg) {
  // A text that is not valid UTF-8 is passed on unchanged as Windows-1251 bytes. Valid UTF-8 is
  // converted, and a lossy conversion gives nothing rather than a text with replaced characters.
  if (!IsValidUtf8(arg)) return arg;
  bool lossy = false;
  std::string text = Utf8ToCp1251(arg, &lossy);
  if (lossy) return std::nullopt;
  return text;
}

// A base's two files as read. Their lines are read as views into the bytes, and only by the
// commands that need them: a large base is read without a copy of every line. A command that
// changes the base holds its folder's lock from the reading to the writing, so that no other
// run's change is lost in between.
struct Base {
  Env* env = nullptr;  // every step of the file system the command takes
  fs::path folder, sentPath, wordPath;
  FolderLock lock;
  std::string sentBytes, wordBytes;
};

// Views into the Base's byte strings: they stay valid only while that Base lives and its strings
// are left unchanged.
struct BaseLines {
  explicit BaseLines(const Base& base)
      : sentences(ViewLines(base.sentBytes)), keywords(ViewLines(base.wordBytes)) {}
  std::vector<std::string_view> sentences, keywords;
};

// Fills `base` for one command: it checks the folder, takes the lock, opens the folder, checks
// that it holds the pair, and reads both files whole. It returns false after saying why. The lock
// stays in `base`, so a writing command keeps it until Save.
bool Load(const fs::path& folder, Base& base, bool forWriting, Env& env,
          const ToolVoice& voice) {
  if (!CheckBaseFolder(voice, folder)) return false;
  base.folder = folder;
  base.env = &env;
  base.lock = FolderLock(env);
  // Readers share the lock and writers hold it alone, so that no reader sees a pair half
  // written; a change record this program did not make is set aside, told of, and passed by.
  const FsError e = forWriting ? OpenBaseFolder(folder, base.lock, env)
                               : OpenBaseForReading(folder, base.lock, env);
  if (e == FsError::ForeignRecord) {
    voice.Say() << Quoted(folder) << ": " << Reason(e) << '\n';
  } else if (e != FsError::None) {
    voice.Say() << "cannot " << (forWriting ? "change" : "read") << " the base in "
                << Quoted(folder) << ": " << Reason(e) << '\n';
    return false;
  }
  // CheckHoldsBase sets the two file paths that the reading below and Save use from here on.
  if (!CheckHoldsBase(voice, folder, base.sentPath, base.wordPath)) return false;
  // Each pair joins a path with the string it is read into, and the loop stops at the first file
  // that cannot be read.
  for (auto [path, bytes] :
       {std::pair{&base.sentPath, &base.sentBytes}, std::pair{&base.wordPath, &base.wordBytes}}) {
    if (const FsError e = ReadFile(*path, *bytes); e != FsError::None) {
      voice.Say() << "cannot read " << Quoted(*path) << ": " << Reason(e) << '\n';
      return false;
    }
  }
  return true;
}

// Writes both files together: after a crash at any instant the folder holds both old files or
// both new ones once it is next opened.
bool Save(const Base& base, std::span<const std::string_view> sentBytes,
          std::span<const std::string_view> wordBytes, const ToolVoice& voice) {
  const FsError e =
      CommitPair({base.folder, base.sentPath, base.wordPath}, sentBytes, wordBytes, *base.env);
  if (e != FsError::None) {
    voice.Say() << "cannot write the base into " << Quoted(base.folder) << ": " << Reason(e)
                << "; it is left as it was\n";
    return false;
  }
  // The LF note looks at the bytes as they were loaded, and it is given only after a commit that
  // succeeded.
  for (const auto& [path, bytes] :
       {std::pair{&base.sentPath, &base.sentBytes}, std::pair{&base.wordPath, &base.wordBytes}}) {
    if (HasLfLineEnds(*bytes)) {
      voice.Say() << path->filename().string()
                  << " ended its lines with LF alone; it is written with CR LF now\n";
    }
  }
  return true;
}

// Blank-sentence faults are told against the sentence file and every other kind against the
// keyword file, as "name:line: what".
std::string FaultText(const Base& base, size_t sentenceCount, const Fault& fault) {
  const fs::path& file = fault.kind == FaultKind::BlankSentence ? base.sentPath : base.wordPath;
  return file.filename().string() + ":" + std::to_string(fault.line) + ": " +
         FaultWhat(sentenceCount, fault);
}

// Prints one row per count of CountBase, and always exits 0 whatever the counts are. Each label is
// padded to 30 characters and followed by one space and the number, so "links" is followed by 26
// spaces in all.
int Stats(const Base& base, std::ostream& out) {
  const BaseLines lines(base);
  const BaseStats s = CountBase(lines.sentences, lines.keywords);
  const std::pair<const char*, size_t> rows[] = {
      {"sentences", s.sentences},
      {"keyword lines", s.keywordLines},
      {"lines without '>'", s.otherLines},
      {"links", s.links},
      {"blank sentences", s.blankSentences},
      {"ids out of range", s.idsOutOfRange},
      {"malformed ids", s.malformedIds},
      {"keyword lines without ids", s.linesWithoutIds},
      {"empty keywords", s.emptyKeywords},
      {"duplicate keyword lines", s.repeatedKeywordLines},
      {"sentences no keyword reaches", s.unreachedSentences},
  };
  for (const auto& [label, value] : rows) {
    char line[96];
    std::snprintf(line, sizeof line, "%-30s %zu\n", label, value);
    out << line;
  }
  return 0;
}

// Prints each fault as FindFaults reports it, then the total as "1 fault" or "N faults". Any fault
// at all gives exit status 1.
int Check(const Base& base, std::ostream& out) {
  const BaseLines lines(base);
  size_t faults = 0;
  FindFaults(lines.sentences, lines.keywords, [&](const Fault& fault) {
    out << FaultText(base, lines.sentences.size(), fault) << '\n';
    ++faults;
  });
  if (faults == 0) {
    out << "the base is sound\n";
    return 0;
  }
  out << faults << (faults == 1 ? " fault\n" : " faults\n");
  return 1;
}

// The lines are split into lists RepairBase can change in place. When it reports no change,
// nothing is saved, and the files keep their bytes and line ends.
int Repair(const Base& base, const ToolVoice& voice) {
  std::ostream& out = voice.Out();
  Lines sentences = SplitLines(base.sentBytes);
  Lines keywords = SplitLines(base.wordBytes);
  const RepairCounts c = RepairBase(sentences, keywords);
  if (!c.Changed()) {
    out << "the base is sound; nothing written\n";
    return 0;
  }
  const std::string sentBytes = JoinLines(sentences), wordBytes = JoinLines(keywords);
  const std::string_view sentView = sentBytes, wordView = wordBytes;
  // The counts are printed only after a commit that succeeded; on failure Save has already said
  // why.
  if (!Save(base, {&sentView, 1}, {&wordView, 1}, voice)) return kToolFailed;
  // Only rows above zero are printed, and the two indented rows break down the blank-sentence row
  // above them.
  const std::pair<const char*, size_t> rows[] = {
      {"ids out of range dropped", c.idsOutOfRange},
      {"malformed ids dropped", c.malformedIds},
      {"keyword lines without ids removed", c.linesWithoutIds},
      {"keyword lines with an empty keyword removed", c.emptyKeywords},
      {"duplicate keyword lines merged", c.mergedLines},
      {"blank sentences removed", c.blankSentences},
      {"  with their ids", c.blankLinks},
      {"  and keyword lines left without ids", c.linesOfBlanks},
  };
  for (const auto& [label, value] : rows) {
    if (value > 0) out << label << ": " << value << '\n';
  }
  out << "repaired; wrote " << base.sentPath.filename().string() << " and "
      << base.wordPath.filename().string() << '\n';
  return 0;
}

// Every text is converted first. One pass of ForgetSentences then decides each sentence through
// the callback and builds both new files as pieces. Nothing is saved unless every text matched at
// least one sentence.
int Forget(const Base& base, const std::vector<std::string>& args, const ToolVoice& voice) {
  // The texts, each with whether a sentence equals it; the sentences are read once, as they
  // are forgotten.
  std::vector<std::string> texts;
  bool unusable = false;
  for (const std::string& arg : args) {
    const std::optional<std::string> text = ArgumentText(arg);
    if (!text) {
      voice.Say() << "no sentence equals '" << arg
                  << "' (it holds characters Windows-1251 cannot hold)\n";
      unusable = true;
    }
    // An unusable text still takes a slot, so that texts[i] keeps lining up with args[i]. Every
    // unusable text is reported before giving up.
    texts.push_back(text.value_or(std::string()));
  }
  if (unusable) {
    voice.Say() << "nothing forgotten, nothing written\n";
    return kToolFailed;
  }
  std::vector<bool> found(texts.size(), false);
  FilePieces sentBytes, wordBytes;
  const ForgetCounts c = ForgetSentences(
      base.sentBytes, base.wordBytes,
      [&](std::string_view sentence, size_t) {
        bool equal = false;
        // There is no early exit, so a sentence equal to several texts marks each of them found.
        // The sizes are compared first as a cheap filter before the case-blind comparison.
        for (size_t i = 0; i < texts.size(); ++i) {
          if (sentence.size() == texts[i].size() && EqualNoCase1251(sentence, texts[i])) {
            found[i] = true;
            equal = true;
          }
        }
        return equal;
      },
      sentBytes, wordBytes);
  // Each text that no sentence equals is named as it was given on the command line, and the new
  // pieces are then dropped unsaved.
  bool missing = false;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (found[i]) continue;
    voice.Say() << "no sentence equals '" << args[i] << "'\n";
    missing = true;
  }
  if (missing) {
    voice.Say() << "nothing forgotten, nothing written\n";
    return kToolFailed;
  }
  if (!Save(base, sentBytes.Views(), wordBytes.Views(), voice)) return kToolFailed;
  voice.Out() << "forgot " << c.sentences << (c.sentences == 1 ? " sentence" : " sentences") << ", "
              << c.ids << (c.ids == 1 ? " id" : " ids") << " on keyword lines and "
              << c.keywordLines << (c.keywordLines == 1 ? " keyword line" : " keyword lines")
              << " left without ids\n";
  return 0;
}

// Converts every word and fails at the first one Windows-1251 cannot hold. It then prints one line
// per matching id: the id, a tab, the shown sentence, a tab and the keywords leading to it,
// separated by ", ". It exits 1 when no sentence matches.
int Find(const Base& base, const std::vector<std::string>& words, const ToolVoice& voice) {
  std::vector<std::string> parts;
  for (const std::string& arg : words) {
    const std::optional<std::string> text = ArgumentText(arg);
    if (!text) {
      voice.Say() << "no sentence holds '" << arg
                  << "' (it holds characters Windows-1251 cannot hold)\n";
      return kToolFailed;
    }
    parts.push_back(*text);
  }
  const BaseLines lines(base);
  const std::vector<size_t> ids = SentencesHolding(lines.sentences, parts);
  if (ids.empty()) {
    voice.Say() << "no sentence holds every word given\n";
    return kToolFailed;
  }
  SentenceLinks links;
  // The links are built only once some sentence has matched, from every keyword line, for as many
  // sentences as the base holds.
  links.Build(lines.keywords, lines.sentences.size());
  std::string text;
  for (const size_t id : ids) {
    // Ids count from 1, so id 3 is lines.sentences[2]. The `text` buffer is reused for each id.
    text = std::to_string(id) + '\t';
    AppendShown(text, lines.sentences[id - 1]);
    text += '\t';
    const char* separator = "";
    // LinesOf gives 0-based indexes into lines.keywords. The keyword shown is the part before the
    // first '>', or the whole line when it has no '>'.
    for (const uint32_t line : links.LinesOf(id)) {
      text += separator;
      separator = ", ";
      const std::string_view keyword = lines.keywords[line];
      AppendShown(text, keyword.substr(0, keyword.find('>')));
    }
    voice.Out() << text << '\n';
  }
  return kToolDone;
}

// A command whose arguments are checked; its exit status before the output is checked.
int RunCommand(const std::vector<std::string>& args, const ToolVoice& voice, Env& env) {
  const std::string& command = args[0];
  if (IsSharingCommand(command)) return RunSharingCommand(args, voice, env);
  Base base;
  // Only repair and forget hold the lock alone; every other command loads for reading.
  if (!Load(args[1], base, command == "repair" || command == "forget", env, voice)) {
    return kToolFailed;
  }
  const std::vector<std::string> texts(args.begin() + 2, args.end());
  std::ostream& out = voice.Out();
  if (command == "stats") return Stats(base, out);
  if (command == "check") return Check(base, out);
  if (command == "repair") return Repair(base, voice);
  if (command == "forget") return Forget(base, texts, voice);
  if (command == "find") return Find(base, texts, voice);
  // WrongArguments lets no other name through, so the command left here is export. The whole text
  // is built in memory before anything of it is written.
  const BaseLines lines(base);
  std::string exported;
  ExportBase(lines.sentences, lines.keywords, exported);
  out << exported;
  return kToolDone;
}

// Why the arguments do not make a command, or nothing when they do.
std::optional<std::string> WrongArguments(const std::vector<std::string>& args) {
  if (args.empty()) return "expected a command and a base folder";
  const std::string& command = args[0];
  if (IsSharingCommand(command)) {
    if (args.size() != 3 || args[1].empty() || args[2].empty()) {
      return "'" + command + "' takes two arguments";
    }
    return std::nullopt;
  }
  const bool takesTexts = command == "forget" || command == "find";
  if (!takesTexts && command != "stats" && command != "check" && command != "repair" &&
      command != "export") {
    return "unknown command '" + command + "'";
  }
  if (args.size() < 2 || args[1].empty()) return "expected a base folder";
  if (takesTexts && args.size() < 3) {
    return command == "forget" ? "expected the texts to forget" : "expected the words to find";
  }
  if (!takesTexts && args.size() > 2) return "unexpected argument '" + args[2] + "'";
  return std::nullopt;
}

}  // namespace

int RunBaseTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                Env& env) {
  const ToolVoice voice(kName, kUsage, out, err);
  // Help is looked for only in the first argument, and it is given before the arguments are
  // checked.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return voice.Help();
  if (const std::optional<std::string> why = WrongArguments(args)) return voice.Wrong(*why);
  // Memory running out at any point (a base larger than the memory the tool may have) ends the
  // command before its commit, or after it is made: never with the base half written.
  try {
    return voice.Finish(RunCommand(args, voice, env));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // args[1] exists here, because WrongArguments lets through only argument lists that name a
  // folder or a sharing source.
  voice.Say() << "not enough memory to run " << args[0] << " on the base in " << Quoted(args[1])
              << "; nothing was written\n";
  return kToolFailed;
}

}  // namespace pvx
