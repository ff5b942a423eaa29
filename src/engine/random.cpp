/*
 * Wraps a 64-bit Mersenne Twister as the RandomSource and turns its values into indexes counted
 * from 1.
 */
#include "engine/random.h"

#include <chrono>

#include "common/conversions.h"

namespace pvx {

void ClockRandom::SeedFromClock() {
  engine_.seed(static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

double ClockRandom::Next() {
  double r;
  do {  // some library versions can round up to 1
    r = std::generate_canonical<double, 53>(engine_);
  } while (r >= 1.0);
  return r;
}

int DrawIndex(RandomSource& random, int m) {
  if (m < 1) return 0;
  for (int attempt = 0; attempt < 100000; ++attempt) {
    // For m = 3, a value 3r up to 0.5 rounds to 0 and is drawn again; 3 comes only from 3r above
    // 2.5.
    const double idx = RoundHalfEven(static_cast<double>(m) * random.Next());
    if (idx >= 1 && idx <= m) return static_cast<int>(idx);
  }
  return 1;
}

}  // namespace pvx
