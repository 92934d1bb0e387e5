#pragma once
// What one hit does to an object, and the hit carried until the World's
// postponed-event pass applies it.

#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "objects/object_link.h"
#include "objects/object_type.h"
#include "objects/object_world.h"

// The damage of one hit: the total and, for entities, one value per hit
// component. Results add element-wise, the shorter array counting as zeros.
struct DoDamageResult {
  float damage = 0.0f;
  std::vector<float> componentDamage;

  DoDamageResult& operator+=(const DoDamageResult& other);
  // A total above 0 or any component value.
  bool HasDamage() const { return damage > 0.0f || !componentDamage.empty(); }
};

// Where a hit landed (model space of the hit object) and what caused it.
struct HitContext {
  Vector3 position;
  Ref<ObjectType> ammo;
};

// A hit waiting for the World's postponed-event pass; nothing happens when
// the object is gone by then.
class EventApplyDoDamage final : public PostponedObjectEvent {
 public:
  EventApplyDoDamage(Object& object, const DoDamageResult& result, Object* shooter, ObjectType* ammo,
                     const HitContext& hit)
      : object_(&object), result_(result), shooter_(shooter), ammo_(ammo), hit_(hit) {}
  void Process() override;

 private:
  ObjectLink object_;
  DoDamageResult result_;
  ObjectLink shooter_;
  Ref<ObjectType> ammo_;
  HitContext hit_;
};

// A player name as the admin log writes it: control characters replaced
// and cut to 128 characters, so a name cannot forge log lines.
std::string AdminLogName(const std::string& name);
