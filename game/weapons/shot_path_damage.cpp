#include "game/weapons/shot_path_damage.h"

#include <algorithm>

#include "game/weapons/ammunition/ammo_type.h"
#include "objects/object.h"
#include "objects/object_damage.h"

namespace shot_path_damage {
namespace {

// One object's share of a step: the sum of its hits and where it was first
// hit.
struct ObjectHits {
  Object* object = nullptr;
  Object* shooter = nullptr;
  Vector3 position;
  DoDamageResult result;
};

}  // namespace
}  // namespace shot_path_damage

void ObjectShotPathDamage::ApplyPathHits(const AmmoType& ammo,
                                         const std::vector<ShotPathHit>& hits) {
  using shot_path_damage::ObjectHits;
  const Ref<ObjectType> type(const_cast<AmmoType*>(&ammo));
  // A step crosses a handful of objects: a short list in the order first met.
  std::vector<ObjectHits> objects;
  for (const ShotPathHit& hit : hits) {
    if (hit.object == nullptr) continue;
    auto it = std::find_if(objects.begin(), objects.end(),
                           [&](const ObjectHits& entry) { return entry.object == hit.object; });
    if (it == objects.end()) {
      objects.push_back(ObjectHits{hit.object, hit.shooter, hit.modelPosition, {}});
      it = objects.end() - 1;
    }
    hit.object->ExplosionHit(it->result, HitContext{hit.modelPosition, type}, hit.hit, 1.0f,
                             hit.object, hit.component);
  }
  for (const ObjectHits& entry : objects) {
    if (!entry.result.HasDamage()) continue;
    entry.object->ApplyDamageResult(entry.result, entry.shooter, type.Get(),
                                    HitContext{entry.position, type});
  }
}
