// The one random source of reply selection, and the draw of an index from 1 to m.
#pragma once

#include <cstdint>
#include <random>

namespace pvx {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void SeedFromClock() = 0;
  // A value r with 0 <= r < 1.
  virtual double Next() = 0;
};

// The program's generator: uniform, seeded from the clock at start.
class ClockRandom : public RandomSource {
 public:
  void SeedFromClock() override;
  double Next() override;

 private:
  std::mt19937_64 engine_{0};
};

// Draws idx = m * r rounded half to even, again until 1 <= idx <= m. The last index thus comes
// up half as often as each of the others. m < 1 gives 0. A source that keeps yielding values
// out of range is given up on after many tries, with the answer 1.
int DrawIndex(RandomSource& random, int m);

}  // namespace pvx
