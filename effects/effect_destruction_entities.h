#pragma once
// What the object layer's destructions and the landscape's explosions make
// through their seams: the destruction effects of the destroyed object's
// type or of a destroyed hit point's list, the collapse of a destroyed
// object, and the explosion entity of a blast, filed with the World.

#include <cstddef>
#include <deque>
#include <string>

#include "core/ref_count.h"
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
// shows an explosion entity of the ammunition's effects class, and its
// craters and projectile decals are made and filed with the World.
class EffectsExplosionWorld final : public NetworkExplosionWorld {
 public:
  // The decals kept at most; the oldest goes first.
  static constexpr size_t kMaxProjectileDecals = 256;

  void CreateExplosion(const std::string& effects, Object* shooter, float intensity,
                       const Vector3& position) override;
  // The record's size is the effect's lifetime factor, its lifetime the
  // crater's and its scale the crater's size.
  void CreateCrater(const CraterRecord& crater) override;
  void CreateProjectileDecal(const ProjectileDecalRecord& decal) override;

  size_t ProjectileDecalCount() const { return decals_.size(); }

 private:
  std::deque<Ref<Object>> decals_;
};
