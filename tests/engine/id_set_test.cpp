// The id set: through many growths it holds every value added, rising ones and others, large
// values and values that share low bits included, and nothing else.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "engine/id_set.h"

namespace pvx::test {
namespace {

TEST(IdSet, HoldsExactlyTheValuesAddedThroughManyGrowths) {
  std::mt19937_64 rng(5);
  std::set<uint64_t> added;
  IdSet set;
  EXPECT_FALSE(set.Contains(1));
  uint64_t largest = 0;
  for (int n = 0; n < 20000; ++n) {
    // Rising values, small values and values a power of two apart; at the end values near 2^53.
    const uint64_t pick[] = {largest + rng() % 5 + 1, rng() % 3000 + 1, (rng() % 64 + 1) << 20};
    const uint64_t value = n < 19900 ? pick[n % 3] : 9007199254740992ull - rng() % 100;
    for (int twice = 0; twice < 2; ++twice) {  // a second time changes nothing
      set.Insert(value, value > largest);
      largest = std::max(largest, value);
    }
    added.insert(value);
  }
  for (uint64_t v : added) ASSERT_TRUE(set.Contains(v)) << v;
  for (int n = 0; n < 20000; ++n) {
    const uint64_t probe = rng() % 10000000 + 1;
    ASSERT_EQ(set.Contains(probe), added.count(probe) != 0) << probe;
  }
  EXPECT_FALSE(set.Contains(0));
}

}  // namespace
}  // namespace pvx::test
