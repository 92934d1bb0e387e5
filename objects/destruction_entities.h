#pragma once
// The entities a destruction creates: the collapse marker that steps the
// destroy phase, the effects of the object's type and the engine smoke of
// a wreck. The entity layer implements them and installs itself; until then
// nothing is created (a destroyed building gets no collapse marker and its
// phase stays 0), and the stand-in says so once in the report log.

#include <cstdint>
#include <span>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class Object;
class ObjectType;
class ParamEntry;

// One member class of a "DestructionEffects" class: the effect it starts
// and the factors its destruction's values are taken with.
struct DestructionEffectInfo {
  RString className;
  RString simulation;
  RString type;
  RString position;
  float intensity = 0.0f;
  float interval = 0.0f;
  float lifeTime = 0.0f;

  static DestructionEffectInfo Load(const ParamEntry& entry);
};

// Every member class of the "DestructionEffects" class, in order, into out
// (emptied first).
void LoadDestructionEffectInfos(const ParamEntry& effects, AutoArray<DestructionEffectInfo>& out);

// The values a destruction effect burns and smokes with.
struct DestructionParameters {
  float fireIntensity = 0.0f;
  float smokeIntensity = 0.0f;
  float fireInterval = 0.0f;
  float smokeInterval = 0.0f;
  float lifeTime = 0.0f;
};

// From the object's size and fuel: size at most 10, fuel at most 1000, and
// a fuel not above 0 becomes 100 x random - 80. `random` gives values in
// [0, 1); it is asked twice (the fuel replacement, then the life time).
DestructionParameters ComputeDestructionParameters(float size, float fuel, float (*random)());

// The entry a value r in [0, 1] chooses: the weights are taken off r in
// order over all entries but the last, and the first that brings r to 0 or
// below is chosen; else the last. -1 for no entries.
int ChooseWeightedEntry(std::span<const float> weights, float r);

class DestructionEntities {
 public:
  virtual ~DestructionEntities() = default;
  // The collapse marker of the object, for `duration` seconds; null when none is made.
  virtual Object* CreateObjectDestructed(Object& object, float duration) = 0;
  // The type's destruction effects on the object, started at once with `start`.
  virtual Object* CreateDestructionEffects(Object& object, const ObjectType& type, Object* killer,
                                           const DestructionParameters& parameters, bool start, bool flag) = 0;
  // The smoke of a destroyed engine, at the model-space point.
  virtual Object* CreateEngineSmoke(Object& object, Object* killer, float sizeA, float sizeB,
                                    const Vector3& modelPoint) = 0;
  // The effects of a list (a destroyed hit point's) on the object, owned by
  // `owner`, around the model-space centre.
  virtual Object* CreateListEffects(Object& object, Object* owner, std::span<const DestructionEffectInfo> effects,
                                    const DestructionParameters& parameters, const Vector3& modelCenter,
                                    bool flag) {
    return nullptr;
  }
};

// The installed entities, or the stand-in; never null.
DestructionEntities& CurrentDestructionEntities();
// Installing null goes back to the stand-in.
void InstallDestructionEntities(DestructionEntities* entities);
