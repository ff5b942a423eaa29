// parlovex-base: counts, checks, mends and searches a base, and forgets sentences from it.
#include <iostream>
#include <string>
#include <vector>

#include "cli/base_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return pvx::RunBaseTool(args, std::cout, std::cerr);
}
