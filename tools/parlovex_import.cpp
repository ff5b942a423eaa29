// parlovex-import: learns a dialogue file into a base folder without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "import/import_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "parlovex-import " PVX_VERSION "\n" << std::flush;
    return std::cout ? 0 : 1;
  }
  return pvx::RunImportTool(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
