// The base tool's commands for bases people share:
//   parlovex-base add ARCHIVE_OR_FOLDER NEW_BASE_FOLDER
//   parlovex-base pack BASE_FOLDER ARCHIVE
//   parlovex-base merge INTO_FOLDER FROM
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pvx {

class Env;
class ToolVoice;

bool IsSharingCommand(std::string_view command);

// Runs one of them; `args` are the command and its two arguments. Returns the exit status as
// the base tool does; the caller checks the output.
int RunSharingCommand(const std::vector<std::string>& args, const ToolVoice& voice, Env& env);

}  // namespace pvx
