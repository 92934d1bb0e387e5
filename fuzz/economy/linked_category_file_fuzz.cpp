// Feeds arbitrary bytes as a whole category file (the dynamic kind's
// framing) through the restore of its records into the server's own
// entities: each record's payload is an economy link (persistent id, type
// name, lifetime, source kind, event spawn index) and the entity's archive,
// read by the product store into an EntityAI of the record's class. Nothing
// reads past the file, and every entity made reads back what it wrote.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/value_pack.h"
#include "economy/economy_entity_store.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "fuzz/economy/storage_fuzz_economy.h"
#include "fuzz/support/fuzz_entry.h"

namespace linked_category_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(linked_category_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const WRStorageCategory dynamic = DefaultStorageCategories()[4];
  const std::span<const uint8_t> bytes(data, size);
  std::optional<storage_fuzz::CheckedContent> content = storage_fuzz::CheckContent(bytes, dynamic, false);
  if (!content) return 0;
  static storage_fuzz::LinkedFuzzEconomy fuzz;
  StoredObjectStream& in = content->stream;
  WRStorage& storage = fuzz.Economy().Storage();
  storage.RestoreFile(fuzz.Economy(), in, "fuzz.bin");
  if (in.Offset() > content->end) __builtin_trap();
  if (storage.Counts().restored < 0 || storage.Counts().skipped < 0) __builtin_trap();
  // What a restored entity holds is written as the next save would, and
  // reads back whole into another entity of its class.
  IEconomyEntityStore& store = TheEconomyEntityStore();
  const size_t restored = fuzz.World().made.size();
  for (size_t i = 0; i < restored; ++i) {
    EntityAI& entity = *fuzz.World().made[i];
    ValuePackWriter out;
    store.WritePayload(entity, out);
    const std::vector<uint8_t> written(out.Data(), out.Data() + out.Size());
    EntityAI* const again = fuzz.World().Make(fuzz.World().StatisticsTypeName(entity));
    if (again == nullptr) break;
    StoredObjectStream back(written, 0);
    if (!store.ReadPayload(*again, back) || back.Remaining() != 0) __builtin_trap();
  }
  fuzz.After();
  return 0;
}

}  // namespace linked_category_file_fuzz
