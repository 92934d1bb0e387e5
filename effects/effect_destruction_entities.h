#pragma once
// What the object layer's destructions make through its seam: the
// destruction effects of the destroyed object's type or of a destroyed hit
// point's list, filed with the World as network entities.

#include "objects/destruction_entities.h"

class EffectDestructionEntities final : public DestructionEntities {
 public:
  Object* CreateObjectDestructed(Object& object, float duration) override;
  Object* CreateDestructionEffects(Object& object, const ObjectType& type, Object* killer,
                                   const DestructionParameters& parameters, bool start, bool flag) override;
  // The smoke of a destroyed engine is not made by this layer.
  Object* CreateEngineSmoke(Object& object, Object* killer, float sizeA, float sizeB,
                            const Vector3& modelPoint) override;
  Object* CreateListEffects(Object& object, Object* owner, std::span<const DestructionEffectInfo> effects,
                            const DestructionParameters& parameters, const Vector3& modelCenter, bool flag) override;
};
