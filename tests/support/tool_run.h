// Running a command-line tool in the test's own process: its exit status and what it wrote to
// standard output and to the error stream.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "cli/base_tool.h"
#include "cli/import_tool.h"
#include "common/env.h"
#include "common/text_file.h"

namespace pvx::test {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// parlovex-import with `args`; `bar` draws the progress bar of a terminal.
inline ToolRun ImportTool(const std::vector<std::string>& args, bool bar = false,
                          size_t inputLimit = kInputLimit, Env& env = Env::Default()) {
  std::ostringstream out, err;
  const int status = RunImportTool(args, out, err, bar, env, inputLimit);
  return {status, out.str(), err.str()};
}

// parlovex-base with `args`.
inline ToolRun BaseTool(const std::vector<std::string>& args, Env& env = Env::Default()) {
  std::ostringstream out, err;
  const int status = RunBaseTool(args, out, err, env);
  return {status, out.str(), err.str()};
}

}  // namespace pvx::test
