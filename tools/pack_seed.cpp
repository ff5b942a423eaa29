// parlovex-pack-seed: packs a base folder into the seed container that the program unpacks
// into its default base at the first start.
#include <iostream>
#include <string>

#include "settings/seed_pack.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: parlovex-pack-seed BASE_FOLDER CONTAINER\n";
    return 2;
  }
  std::string error;
  if (!pvx::PackSeed(argv[1], argv[2], error)) {
    std::cerr << "parlovex-pack-seed: " << error << '\n';
    return 1;
  }
  return 0;
}
