// Feeds arbitrary bytes through the storage files' header check, in every
// mode and for every category, and reads what passes as a base file: the
// storage files are copied by admins and damaged by disks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "economy/base_core_files.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "fuzz/support/fuzz_entry.h"

namespace storage_header_fuzz {

extern "C" int VORN_FUZZ_ENTRY(storage_header_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const auto categories = DefaultStorageCategories();
  if (size < 1) return 0;
  const WRStorageCategory& category = categories[data[0] % categories.size()];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  for (const bool strict : {false, true}) {
    for (const bool autoFix : {false, true}) {
      const StorageFrame frame = CheckStorageBytes(bytes, category, strict, autoFix);
      if (frame.result != kStorageValid) continue;
      if (frame.contentStart > frame.contentEnd || frame.contentEnd > bytes.size()) __builtin_trap();
      ValuePackReader content(bytes.data() + frame.contentStart,
                              frame.contentEnd - frame.contentStart);
      std::vector<StoredCategoryStep> stored;
      std::string date;
      if (ReadBaseContent(content, stored, date) &&
          stored.size() * 12 > frame.contentEnd - frame.contentStart) {
        __builtin_trap();
      }
    }
  }
  return 0;
}

}  // namespace storage_header_fuzz
