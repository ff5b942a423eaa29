/*
 * Turns an entry's stated sizes into an English refusal, checking the input limit before the bomb
 * ratio; an empty string means the entry may be unpacked.
 */
#include "import/sources/archive_entry.h"

namespace pvx {

namespace {

std::string Megabytes(uint64_t bytes) {
  // Rounds up to whole MiB: 1 byte gives "1 MB", and 0 bytes gives "0 MB".
  return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::string ArchiveEntryRefusal(uint64_t packed, uint64_t unpacked, uint64_t limit) {
  if (unpacked > limit) {
    return "it unpacks to " + Megabytes(unpacked) + ", more than the " + Megabytes(limit) +
           " that are read";
  }
  if (unpacked > kBombFloor && unpacked / kBombRatio > packed) {
    return "it unpacks to " + Megabytes(unpacked) + " from " + Megabytes(packed) + ", more than " +
           std::to_string(kBombRatio) + " times its packed size, as an archive bomb does";
  }
  return {};
}

}  // namespace pvx
