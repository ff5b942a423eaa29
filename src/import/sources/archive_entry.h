// The limits an entry of an archive must keep before it is unpacked, so that a small archive
// cannot make the import take gigabytes of memory (an archive bomb).
#pragma once

#include <cstdint>
#include <string>

namespace pvx {

// An entry may unpack to at most this many times its packed size once it is larger than
// kBombFloor. Text packs some 3 to 10 times; far more than that is filler made to blow up.
inline constexpr uint64_t kBombRatio = 100;
inline constexpr uint64_t kBombFloor = uint64_t{16} << 20;  // 16 MiB

// Why an entry that says it unpacks from `packed` to `unpacked` bytes is refused, in English,
// for the tool; empty when it may be unpacked. `limit` is the most any input may be.
std::string ArchiveEntryRefusal(uint64_t packed, uint64_t unpacked, uint64_t limit);

}  // namespace pvx
