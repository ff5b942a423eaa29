// parlovex-base: counts, checks, mends and searches a base, and forgets sentences from it.
#include <iostream>
#include <string>
#include <vector>

#include "app/base_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "parlovex-base " PVX_VERSION "\n" << std::flush;
    return std::cout ? 0 : 1;
  }
  return pvx::RunBaseTool(args, std::cout, std::cerr);
}
