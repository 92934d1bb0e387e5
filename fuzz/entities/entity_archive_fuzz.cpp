// Arbitrary save-archive text loaded into an entity in both passes (an
// entity with three hit points and two animation phases), the entity an
// archive class names made from it, and the loaded entity saved again;
// then into an inventory entity without a type, saved again at the
// archive's version.
// Hit values and damage must stay finite. One activity class ("Wait", with
// a time left) is registered, so that saved activities are made again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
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

class WaitActivity final : public EntityActivity {
 public:
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new WaitActivity()); }
  bool Simulate(Entity&, float deltaT, int32_t) override { return (left_ -= deltaT) > 0.0f; }
  const char* ActivityClassName() const override { return "Wait"; }
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError error = EntityActivity::Serialize(archive); error != LSOK) return error;
    return archive.SerializeFloat("left", left_, 1);
  }

 private:
  float left_ = 0.0f;
};

// After a whole load no activity is left null.
void Check(const Entity& entity, bool loaded) {
  for (int32_t i = 0; loaded && i < entity.ActivityCount(); ++i) {
    if (entity.GetActivity(i) == nullptr) std::abort();
  }
  if (!std::isfinite(entity.GetDamage())) std::abort();
  for (const float value : entity.HitPoints()) {
    if (!std::isfinite(value)) std::abort();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(entity_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const Ref<EntityType> type(new ArchiveType());
  static const bool registered = (ActivityClasses().Register("Wait", &WaitActivity::Make), true);
  (void)registered;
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
  if (!std::isfinite(entity->GetDamage())) std::abort();
  load.SetPass(2);
  Check(*entity, entity->Serialize(load) == LSOK);
  if (entity->HitPoints().Size() != 3) std::abort();
  entity->SimulateAI(0.5f, 0);
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(1);
  (void)entity->Serialize(save);
  entity->SetDelete();
  // The same archive into an inventory entity, whose own blocks follow the
  // entity's, then saved at the archive's own version.
  const Ref<EntityAI> inventory(new EntityAI(nullptr, nullptr, CreationRecord{}));
  load.SetPass(1);
  (void)inventory->Serialize(load);
  load.SetPass(2);
  (void)inventory->Serialize(load);
  if (inventory->HierState() != Entity::kNoParent && inventory->HierState() != Entity::kCarried) std::abort();
  ParamArchiveSave again(load.GetArVersion());
  (void)inventory->Serialize(again);
  inventory->ClearHierState();
  inventory->SetDelete();
  // The models the named types loaded wait in the shape bank's cache; each
  // input starts without them.
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace entity_archive_fuzz
