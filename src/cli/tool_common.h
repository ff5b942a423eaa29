// What the command-line tools share: the tool's name before each message, quoted names, the
// words for a failure's cause, wrong arguments (the reason, the usage, exit status 2), the
// checks of a base folder given to a tool, and output to standard output checked once it is
// written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "common/fs_error.h"
#include "common/text_file.h"

namespace pvx {

// The exit statuses of both tools.
inline constexpr int kToolDone = 0;
inline constexpr int kToolFailed = 1;
inline constexpr int kToolWrongArguments = 2;

// A path in a message: 'name'.
std::string Quoted(const std::filesystem::path& p);

// A failure's cause in a few words. Input running past its limit names the limit.
std::string Reason(FsError e, size_t inputLimit = kInputLimit);

// A tool's two streams and its way of speaking on them.
class ToolVoice {
 public:
  // `name` is the tool's name ("parlovex-base"), `usage` its usage text.
  ToolVoice(std::string_view name, std::string_view usage, std::ostream& out, std::ostream& err);

  std::ostream& Out() const { return out_; }
  std::ostream& Err() const { return err_; }

  // Starts a message on the error stream with the tool's name; the caller ends the line.
  std::ostream& Say() const;

  // Wrong arguments: the reason and the usage on the error stream; returns kToolWrongArguments.
  int Wrong(std::string_view why) const;

  // --help: the usage on standard output; returns the exit status (Finish).
  int Help() const;

  // Flushes standard output. When some of it could not be written, says so with the cause and
  // returns kToolFailed; otherwise `status`. Every run that writes to standard output ends here.
  int Finish(int status) const;

 private:
  std::string_view name_, usage_;
  std::ostream& out_;
  std::ostream& err_;
};

// Checks the base folder a tool is given, and says what is wrong when it cannot be used: it
// does not exist, cannot be looked at, or is not a folder (`notAFolder` follows the name then).
bool CheckBaseFolder(const ToolVoice& voice, const std::filesystem::path& folder,
                     std::string_view notAFolder = " is not a folder");

// Checks that the folder holds a base's two files, SentList.dat and WordList.dat, and names
// them in `sentList` and `wordList`; otherwise says why not.
bool CheckHoldsBase(const ToolVoice& voice, const std::filesystem::path& folder,
                    std::filesystem::path& sentList, std::filesystem::path& wordList);

}  // namespace pvx
