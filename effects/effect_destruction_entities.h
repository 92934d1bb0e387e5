#pragma once
// What the object layer's destructions and the landscape's explosions make
// through their seams: the destruction effects of the destroyed object's
// type or of a destroyed hit point's list, the collapse of a destroyed
// object, and the explosion entity of a blast, filed with the World.

#include <string>

#include "landscape/network_explosion_world.h"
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


// The running server's explosions with their effect entities: a blast
// shows an explosion entity of the ammunition's effects class.
class EffectsExplosionWorld final : public NetworkExplosionWorld {
 public:
  void CreateExplosion(const std::string& effects, Object* shooter, float intensity,
                       const Vector3& position) override;
};
