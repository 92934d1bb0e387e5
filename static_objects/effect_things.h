#pragma once
// Short-lived effect entities: one of a type (an ejected cartridge, an
// ambient object) or one drawn from a weighted table of classes (what an
// explosion throws out of a crewed vehicle). Effect things live in the
// World's cloudlets, apart from the object grid; other kinds join its
// vehicles. The World installs how both are added.

#include <cstdint>
#include <span>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;
class EntityType;

struct WeightedEffect {
  const char* className;
  // A negative weight ends the table.
  float weight;
};

inline constexpr WeightedEffect kArmorExplosionEffects[] = {
    {"FxExploArmor1", 0.25f}, {"FxExploArmor2", 0.25f}, {"FxExploArmor3", 0.25f}, {"FxExploArmor4", 10.0f}, {"", -1.0f}};
inline constexpr WeightedEffect kCartridgeEffects[] = {{"FxCartridge", 10.0f}, {"", -1.0f}};

inline constexpr int32_t kEffectKindNone = 0;
inline constexpr int32_t kEffectKindArmorExplosion = 1;
inline constexpr int32_t kEffectKindCartridge = 3;

// The entry the draw x in [0, 1) falls on: the first whose weight makes
// the remainder negative. Past the end: "No corresponding effect" and null.
const WeightedEffect* PickWeightedEffect(std::span<const WeightedEffect> table, float x);

// Where the World keeps effect entities.
class EffectEntityWorld {
 public:
  virtual ~EffectEntityWorld() = default;
  virtual void AddCloudlet(Entity& entity) = 0;
  virtual void AddVehicle(Entity& entity) = 0;
};
// Null goes back to the stand-in, which keeps vehicles through the entity
// world and drops cloudlets (no World steps them).
EffectEntityWorld* InstallEffectEntityWorld(EffectEntityWorld* world);

// The entity of the type at the transform and speed, lit as asked when it
// is an effect thing; null when the type makes none.
Entity* CreateEffectEntity(EntityType& type, const Matrix4& transform, const Vector3& speed, bool lit);
// Kind 0 makes nothing, 1 an armour explosion piece, 3 a cartridge; others
// say "Bad effect kind". Only a class whose model is ready is made.
Entity* CreateRandomEffectEntity(int32_t kind, const Matrix4& transform, const Vector3& speed);

// Has the landscape's explosions throw their effect pieces through
// CreateRandomEffectEntity.
void InstallExplosionEffectPieces();
