/*
 * Carries out the base tool's three sharing commands: add takes a shipped base, a folder or zip
 * archive, into a new base folder; pack writes a base folder into an archive; merge takes a
 * shipped base into an existing one. Each command calls one routine of the base-sharing layer and
 * turns its report into messages. Failures go through the voice's Say on the error stream, and
 * results and repaired faults go to standard output, with exit status 0 or 1. Add and merge share
 * Take, which loads the shipped base and lists what was repaired in the copy.
 */
#include "cli/sharing_tool.h"

#include <filesystem>
#include <system_error>

#include "app/base_sharing.h"
#include "app/fault_texts.h"
#include "base/places.h"
#include "cli/tool_common.h"

namespace pvx {

namespace {

namespace fs = std::filesystem;

// Only exactly one takes the singular, so 0 gives "0 faults" and 1 gives "1 fault".
std::string Plural(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Why a shipped base cannot be taken, in a few words.
std::string ShipReason(const ShipOutcome& o) {
  // Each problem gets its own phrase; `detail` is quoted for the kinds that name a file or entry,
  // and NoBase appends it only when it is not empty.
  switch (o.problem) {
    case ShipProblem::None:
      return {};
    case ShipProblem::NotFound:
      return "it does not exist";
    case ShipProblem::NotUsable:
      return "it is neither a folder nor a zip archive that can be read (" + o.detail + ")";
    case ShipProblem::NoBase:
      return "it holds no base (" + std::string(kSentList) + " and " + std::string(kWordList) +
             ", at its top or in one folder)" +
             (o.detail.empty() ? "" : "; only " + o.detail + " is there");
    case ShipProblem::SeveralBases:
      return "it holds more than one base; keep one";
    case ShipProblem::Link:
      return o.detail + " is a link or not a plain file; only plain files are read";
    case ShipProblem::TooLarge:
      return o.detail + " is larger than 1 GiB";
    case ShipProblem::Damaged:
      return o.detail + " cannot be unpacked";
    case ShipProblem::Unreadable:
      return (o.detail.empty() ? std::string() : o.detail + ": ") +
             std::string(FsErrorReason(o.error));
    case ShipProblem::OutOfMemory:
      return std::string(FsErrorReason(FsError::OutOfMemory));
  }
  return {};
}

// Takes the shipped base in and lists its faults, which are repaired on the copy.
bool Take(const fs::path& source, CheckedBase& base, const ToolVoice& voice) {
  // When the outcome tests false the reason goes to the error stream and the fault list is
  // skipped.
  const ShipOutcome o = TakeShippedBase(source, base);
  if (!o) {
    voice.Say() << "cannot take the base from " << Quoted(source) << ": " << ShipReason(o)
        << '\n';
    return false;
  }
  // Each repaired fault is printed as file:line: description; a blank sentence belongs to the
  // sentence list and every other kind to the word list.
  for (const Fault& fault : base.faults) {
    voice.Out() << (fault.kind == FaultKind::BlankSentence ? kSentList : kWordList) << ':' << fault.line
        << ": " << FaultWhat(base.sentenceCount, fault) << '\n';
  }
  if (!base.faults.empty()) {
    voice.Out() << Plural(base.faults.size(), "fault", "faults") << " repaired in the copy taken\n";
  }
  return true;
}

int Add(const fs::path& source, const fs::path& folder, const ToolVoice& voice, Env& env) {
  CheckedBase base;
  if (!Take(source, base, voice)) return 1;
  // An existing target folder is named as such instead of with a generic cause; any failure here
  // gives status 1.
  if (const FsError e = AddNewBase(base, folder, env); e != FsError::None) {
    voice.Say() << "cannot make the base folder " << Quoted(folder) << ": "
        << (e == FsError::FolderExists ? "it exists already" : FsErrorReason(e)) << '\n';
    return 1;
  }
  voice.Out() << "added the base as " << Quoted(folder) << '\n';
  return 0;
}

int Pack(const fs::path& folder, const fs::path& archive, const ToolVoice& voice, Env& env) {
  std::error_code ec;
  // A folder at the archive's path is refused before packing; when the path cannot be examined,
  // is_directory gives false and PackBase meets the problem itself.
  if (fs::is_directory(archive, ec)) {
    voice.Say() << Quoted(archive) << " is a folder; give the archive's file name\n";
    return 1;
  }
  const PackReport r = PackBase(folder, archive, TodayText(), env);
  // Read errors are reported before write errors; for a write, the report's own detail text is
  // preferred over the generic cause of its error code.
  if (r.readError != FsError::None) {
    voice.Say() << "cannot read the base in " << Quoted(folder) << ": "
        << FsErrorReason(r.readError) << '\n';
    return 1;
  }
  if (!r.write) {
    voice.Say() << "cannot write " << Quoted(archive) << ": "
        << (r.write.detail.empty() ? std::string(FsErrorReason(r.write.error)) : r.write.detail)
        << '\n';
    return 1;
  }
  voice.Out() << "packed " << Plural(r.sentences, "sentence", "sentences") << ", "
      << Plural(r.keywordLines, "keyword line", "keyword lines") << " and "
      << Plural(r.links, "link", "links") << " into " << Quoted(archive) << '\n';
  return 0;
}

int Merge(const fs::path& folder, const fs::path& source, const ToolVoice& voice, Env& env) {
  std::error_code ec;
  // The target is checked before the shipped base is taken, so a wrong target fails without
  // reading the source.
  if (!fs::is_directory(folder, ec)) {
    voice.Say() << "the base folder " << Quoted(folder) << " does not exist\n";
    return 1;
  }
  CheckedBase from;
  if (!Take(source, from, voice)) return 1;
  const MergeReport r = MergeIntoBase(folder, from, folder, env);
  // Faults of the receiving base are listed before the step is examined, so they are shown even
  // when the merge stops.
  for (const Fault& fault : r.receivingFaults) {
    voice.Out() << Quoted(folder) << ": "
        << (fault.kind == FaultKind::BlankSentence ? kSentList : kWordList) << ':' << fault.line
        << ": " << FaultWhat(r.receivingSentences, fault) << '\n';
  }
  using Step = MergeReport::Step;
  // Any step other than Done ends the run with status 1; Backup and Write share one message, which
  // names the staging copies only for Backup.
  switch (r.step) {
    case Step::Done:
      break;
    case Step::Lock:
      voice.Say() << "cannot change the base in " << Quoted(folder) << ": "
          << FsErrorReason(r.error) << '\n';
      return 1;
    case Step::Read:
      voice.Say() << "cannot read the base in " << Quoted(folder) << ": "
          << FsErrorReason(r.error) << '\n';
      return 1;
    case Step::Backup:
    case Step::Write:
      voice.Say() << "cannot write " << (r.step == Step::Backup ? "the staging copies in " : "")
          << "the base into " << Quoted(folder) << ": " << FsErrorReason(r.error)
          << "; it is left as it was\n";
      return 1;
  }
  // A merge that adds no link writes nothing and still succeeds with status 0.
  if (!r.written) {
    voice.Out() << "nothing to add: every link is in the base already; nothing written\n";
    return 0;
  }
  const MergeCounts& a = r.added;
  if (!r.receivingFaults.empty()) {
    voice.Out() << Plural(r.receivingFaults.size(), "fault", "faults") << " of the base repaired\n";
  }
  voice.Out() << "added " << Plural(a.sentences, "sentence", "sentences") << ", "
      << Plural(a.links, "link", "links") << " and "
      << Plural(a.keywordLines, "keyword line", "keyword lines");
  if (a.otherLines > 0) voice.Out() << " (and " << Plural(a.otherLines, "line", "lines") << " without '>')";
  voice.Out() << "; the previous files are kept as " << kSentStaging << " and " << kWordStaging
      << " in the base folder\n";
  return 0;
}

}  // namespace

bool IsSharingCommand(std::string_view command) {
  return command == "add" || command == "pack" || command == "merge";
}

int RunSharingCommand(const std::vector<std::string>& args, const ToolVoice& voice, Env& env) {
  const std::string& command = args[0];
  // Only add and pack are tested; any other command runs Merge, so the command must already have
  // passed IsSharingCommand and args must hold at least three entries.
  if (command == "add") return Add(args[1], args[2], voice, env);
  if (command == "pack") return Pack(args[1], args[2], voice, env);
  return Merge(args[1], args[2], voice, env);
}

}  // namespace pvx
