// Feeds arbitrary bytes as a stored entity's payload to the server's
// economy store: its identity (type name, persistent id) and its reading
// into an entity of the type, whose own archive reads the rest. What reads
// must stay inside the bytes, and an entity that read one writes a payload
// that reads back into another of its type. The same bytes as a whole
// stored record kept and moved: the file offsets found in it stay inside
// it and are found again where it moved, and moving it back restores it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "economy/stored_object_stream.h"
#include "economy/stored_record_offsets.h"
#include "economy/world_entity_store.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "fuzz/support/fuzz_entry.h"

namespace entity_payload_fuzz {

extern "C" int VORN_FUZZ_ENTRY(entity_payload_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  WorldEconomyEntityStore store;
  const std::span<const uint8_t> bytes(data, size);
  std::string typeName;
  int32_t id = 0;
  static_cast<void>(store.PayloadIdentity(bytes, typeName, id));

  {
    IEconomyEntityStore* const previous = InstallEconomyEntityStore(&store);
    constexpr size_t kStoredAt = 1000;
    constexpr size_t kMovedTo = 70000;
    // Kept records are whole: their own end is where their bytes end.
    std::vector<uint8_t> kept(data, data + size);
    if (size >= 4) {
      const auto end = static_cast<uint32_t>(kStoredAt + size);
      for (size_t i = 0; i < 4; ++i) kept[i] = static_cast<uint8_t>(end >> (8 * i));
    }
    std::vector<size_t> positions;
    if (StoredRecordFileOffsets(kept, kStoredAt, positions)) {
      for (const size_t position : positions) {
        if (position > size || size - position < 4) __builtin_trap();
      }
      std::vector<uint8_t> moved = kept;
      MoveStoredRecord(moved, kStoredAt, kMovedTo);
      std::vector<size_t> again;
      if (!StoredRecordFileOffsets(moved, kMovedTo, again) || again != positions) __builtin_trap();
      MoveStoredRecord(moved, kMovedTo, kStoredAt);
      if (moved != kept) __builtin_trap();
    }
    InstallEconomyEntityStore(previous);
  }

  const Ref<EntityAI> entity(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  StoredObjectStream in(bytes, 0);
  if (!store.ReadPayload(*entity, in)) return 0;
  if (in.Offset() > size) __builtin_trap();
  ValuePackWriter out;
  store.WritePayload(*entity, out);
  const std::vector<uint8_t> written(out.Data(), out.Data() + out.Size());
  const Ref<EntityAI> again(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  StoredObjectStream back(written, 0);
  if (!store.ReadPayload(*again, back) || back.Remaining() != 0) __builtin_trap();
  return 0;
}

}  // namespace entity_payload_fuzz
