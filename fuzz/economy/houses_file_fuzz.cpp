// Feeds arbitrary bytes as a whole houses file through the reading of its
// records: buildings found by id read their state, the others are skipped
// by their end offsets, and an end offset outside the file stops the read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "fuzz/economy/storage_fuzz_economy.h"
#include "fuzz/support/fuzz_entry.h"

namespace houses_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(houses_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const WRStorageCategory houses = DefaultStorageCategories()[14];
  const std::span<const uint8_t> bytes(data, size);
  std::optional<storage_fuzz::CheckedContent> content = storage_fuzz::CheckContent(bytes, houses, true);
  if (!content) return 0;
  static storage_fuzz::FuzzEconomy fuzz;
  StoredObjectStream& in = content->stream;
  const int32_t read = fuzz.Economy().ReadHousesContent(in);
  // Three buildings exist; each record takes twelve bytes at least.
  if (read < 0 || static_cast<size_t>(read) > size / 12) __builtin_trap();
  fuzz.After();
  return 0;
}

}  // namespace houses_file_fuzz
