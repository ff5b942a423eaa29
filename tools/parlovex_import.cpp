// parlovex-import: learns a dialogue file into a base folder without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/import_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return pvx::RunImportTool(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
