// Feeds arbitrary bytes as a stored entity's payload to the server's
// economy store: its identity (type name, persistent id) and its reading
// into an entity of the type, whose own archive reads the rest. What reads
// must stay inside the bytes, and an entity that read one writes a payload
// that reads back into another of its type.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "economy/stored_object_stream.h"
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
