// The base tool: counts, checks, mends and searches a base's two files without the window, and
// forgets sentences from it, for keeping a base sound by hand or from scripts.
//
//   parlovex-base stats|check|repair|export BASE_FOLDER
//   parlovex-base forget|find BASE_FOLDER TEXT...
//   parlovex-base add|pack|merge ...   (bases people share: app/sharing_tool.h)
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/env.h"

namespace pvx {

// Runs the tool with its arguments (without the program name). Results go to `out`, messages
// to `err`. Returns the exit status: 0 on success, 1 when the command failed (the base cannot
// be read or written, `check` found faults, `forget` or `find` found no sentence, standard
// output could not be written), 2 for wrong arguments. A failed command has written nothing.
// Every step of the file system goes through `env`.
int RunBaseTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                Env& env = Env::Default());

}  // namespace pvx
