// Arbitrary save-archive text loaded into an entity in both passes (an
// entity with three hit points and two animation phases), the entity an
// archive class names made from it, and the loaded entity saved again.
// Hit values and damage must stay finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"

namespace entity_archive_fuzz {

namespace {

class ArchiveType final : public EntityType {
 public:
  ArchiveType() : EntityType(ParamEntryPtr(), 0) {}
  int32_t GetHitPointCount() const override { return 3; }
  int32_t GetAnimationStateCount() const override { return 2; }
};

void Check(const Entity& entity) {
  if (!std::isfinite(entity.GetDamage())) std::abort();
  for (const float value : entity.HitPoints()) {
    if (!std::isfinite(value)) std::abort();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(entity_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const Ref<EntityType> type(new ArchiveType());
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return 0;
  {
    VehicleTypeBank bank;
    Ref<Object> made(CreateEntityFromArchive(load, &bank));
    made.Free();
    bank.Clear();
  }
  const Ref<Entity> entity(new Entity(nullptr, type.Get(), CreationRecord{}));
  (void)entity->Serialize(load);
  Check(*entity);
  load.SetPass(2);
  (void)entity->Serialize(load);
  Check(*entity);
  if (entity->HitPoints().Size() != 3) std::abort();
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(1);
  (void)entity->Serialize(save);
  entity->SetDelete();
  // The models the named types loaded wait in the shape bank's cache; each
  // input starts without them.
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace entity_archive_fuzz
