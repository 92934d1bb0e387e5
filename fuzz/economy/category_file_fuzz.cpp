// Feeds arbitrary bytes as a whole category file (the dynamic kind's
// framing) through the restore of its records: top-level records of every
// kind with their zone parts, and records nested into their parents'
// payloads. Every record's object is made or skipped; nothing reads past
// the file or nests without bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "fuzz/economy/storage_fuzz_economy.h"
#include "fuzz/support/fuzz_entry.h"

namespace category_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(category_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const WRStorageCategory dynamic = DefaultStorageCategories()[4];
  const std::span<const uint8_t> bytes(data, size);
  std::optional<storage_fuzz::CheckedContent> content = storage_fuzz::CheckContent(bytes, dynamic, false);
  if (!content) return 0;
  static storage_fuzz::FuzzEconomy fuzz;
  StoredObjectStream& in = content->stream;
  WRStorage& storage = fuzz.Economy().Storage();
  storage.RestoreFile(fuzz.Economy(), in, "fuzz.bin");
  if (in.Offset() > content->end) __builtin_trap();
  if (storage.Counts().restored < 0 || storage.Counts().skipped < 0) __builtin_trap();
  fuzz.After();
  return 0;
}

}  // namespace category_file_fuzz
