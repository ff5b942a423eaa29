/*
 * Gives the command-line tools their common wording and checks: quoted paths, a failure's cause in
 * words, messages prefixed with the tool's name, and the final exit status. Wrong and Help end a
 * run early. Finish is the last step of a run that wrote to standard output and turns a failed
 * write into status 1 with its cause. Each folder check prints its own message and returns false,
 * so a caller only has to stop.
 */
#include "cli/tool_common.h"

#include <cerrno>
#include <system_error>

#include "base/places.h"

namespace pvx {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Only TooLarge gets its own words, naming the byte limit; a limit of 1000 gives "...more than
// 1000 bytes, the most that is read from one".
std::string Reason(FsError e, size_t inputLimit) {
  if (e == FsError::TooLarge) {
    return "it is a pipe or a device that gives more than " + std::to_string(inputLimit) +
           " bytes, the most that is read from one";
  }
  return std::string(FsErrorReason(e));
}

// name_ and usage_ are views, so the texts passed in must outlive the voice.
ToolVoice::ToolVoice(std::string_view name, std::string_view usage, std::ostream& out,
                     std::ostream& err)
    : name_(name), usage_(usage), out_(out), err_(err) {}

std::ostream& ToolVoice::Say() const { return err_ << name_ << ": "; }

int ToolVoice::Wrong(std::string_view why) const {
  Say() << why << '\n' << usage_;
  return kToolWrongArguments;
}

int ToolVoice::Help() const {
  out_ << usage_;
  return Finish(kToolDone);
}

namespace {

// Why standard output could not be written, from the errno the failed write left; empty when
// it names nothing that fits.
std::string_view OutputCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FsErrorReason(FsError::NoSpace);
    case EPIPE:
      return "the program reading it has stopped";
    case EIO:
      return "an input/output error";
    case EBADF:
      return "it is closed";
    default:
      return {};
  }
}

}  // namespace

int ToolVoice::Finish(int status) const {
  out_.flush();
  if (out_) return status;
  // errno is read right after the failed flush, so it names the cause of that write; an errno with
  // no matching words gives the message without a cause.
  const std::string_view cause = OutputCause(errno);
  Say() << "cannot write to standard output" << (cause.empty() ? "" : ": ") << cause
        << "; what was written there is incomplete\n";
  return kToolFailed;
}

bool CheckBaseFolder(const ToolVoice& voice, const fs::path& folder, std::string_view notAFolder) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  // Not-found is tested before `ec` because a missing path also sets `ec`; it gets the plainer
  // "does not exist".
  if (status.type() == fs::file_type::not_found) {
    voice.Say() << "the base folder " << Quoted(folder) << " does not exist\n";
    return false;
  }
  if (ec) {
    voice.Say() << "cannot open the base folder " << Quoted(folder) << ": "
                << Reason(FsErrorFromErrno(ec.value(), folder)) << '\n';
    return false;
  }
  if (status.type() != fs::file_type::directory) {
    voice.Say() << Quoted(folder) << notAFolder << '\n';
    return false;
  }
  return true;
}

bool CheckHoldsBase(const ToolVoice& voice, const fs::path& folder, fs::path& sentList,
                    fs::path& wordList) {
  const Places inFolder(folder);
  sentList = inFolder.AppFile(kSentList);
  wordList = inFolder.AppFile(kWordList);
  // The sentence list is checked first, and the first missing file ends the check.
  for (const fs::path* file : {&sentList, &wordList}) {
    std::error_code ec;
    if (fs::is_regular_file(*file, ec)) continue;
    // A folder that may not be looked into holds no base the tool can see, but it is not
    // without one: its cause is named instead.
    if (ec && ec != std::errc::no_such_file_or_directory) {
      voice.Say() << "cannot open the base folder " << Quoted(folder) << ": "
                  << Reason(FsErrorFromErrno(ec.value(), folder)) << '\n';
      return false;
    }
    voice.Say() << "the folder " << Quoted(folder) << " holds no base (" << kSentList << " and "
                << kWordList << ")\n";
    return false;
  }
  return true;
}

}  // namespace pvx
