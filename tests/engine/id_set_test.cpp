// The flat id set: through many growths it holds every value added, large values and values
// that share low bits included, and nothing else.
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
  for (int n = 0; n < 20000; ++n) {
    // Small values, values a power of two apart, and values near 2^53.
    const uint64_t pick[] = {rng() % 3000 + 1, (rng() % 64 + 1) << 20,
                             9007199254740992ull - rng() % 100};
    const uint64_t value = pick[n % 3];
    set.Insert(value);
    set.Insert(value);  // a second time changes nothing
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
