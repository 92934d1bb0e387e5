#pragma once
// What a type configures of its lights ("Reflectors", "aggregateReflectors"
// and "PointLights"): per light its colours, blinking, flicker, memory
// points and hit point. Reflectors come in groups (an "aggregateReflectors"
// row, or one reflector alone); every point light is a group of its own.

#include <cstdint>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/strings/interned_string.h"
#include "models/animation_sections.h"

class EntityType;
class LODShape;
class ParamEntry;

struct PointLightInfo {
  // Already multiplied by "brightness".
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  Color ambient{0.0f, 0.0f, 0.0f, 0.0f};
  bool dayLight = false;
  float heatHazeRadius = 0.0f;
  float heatHazePower = 0.0f;
  float size = 1.0f;
  float radius = 50.0f;
  // From "period": -1 for a light that does not blink.
  float frequency = -1.0f;
  float duty = 0.5f;
  bool fireEffect = false;
  int32_t fireEffectOctaves = 1;
  float fireEffectPersistence = 0.5f;
  float fireEffectFract = 0.0f;
  // Memory points; -1 when absent.
  int32_t positionPoint = -1;
  int32_t directionPoint = -1;
  int32_t flarePoint = -1;
  // Where the position and flare points lie in model space; zero without.
  Vector3 position;
  Vector3 flarePos;
  // -1 for a light no hit point breaks.
  int32_t hitPoint = -1;
  // The model's selection of the lamp ("selection"), shown while the light
  // is on, and its name.
  AnimationSectionBase selection;
  InternedString selectionName;
};

struct ReflectorInfo : PointLightInfo {
  // Model space, unit length: from the position point towards the
  // direction point, straight ahead without both.
  Vector3 direction{0.0f, 0.0f, 1.0f};
  // Degrees, the full opening.
  float angle = 90.0f;
  float angleInnerRatio = 0.5f;
  float flareAngleBias = 0.0f;
};

struct EntityLightConfig {
  std::vector<std::vector<ReflectorInfo>> reflectorGroups;
  std::vector<PointLightInfo> pointLights;

  int32_t ReflectorGroupCount() const { return static_cast<int32_t>(reflectorGroups.size()); }
  int32_t GroupCount() const { return ReflectorGroupCount() + static_cast<int32_t>(pointLights.size()); }
  // The reflectors of group g; null for a point-light group.
  const std::vector<ReflectorInfo>* Reflectors(int32_t group) const;
  // The point light that drives group g: entry g minus the reflector
  // groups, so that each point-light group has an entry of its own; null
  // for a reflector group.
  const PointLightInfo* PointLight(int32_t group) const;

  // Each light's selection resolved in the level (the reflectors' groups
  // first, then the point lights), and left unresolved again.
  void InitLevel(const LODShape& model, int32_t level);
  void DeinitLevel(int32_t level);
};

// "period": a number p blinks at 1/p with duty 0.5; a pair (on, off) at
// 1/(on + off) with duty on/(on + off). Absent, or not positive: the light
// does not blink (frequency -1).
void ReadLightPeriod(const ParamEntry* period, float& frequency, float& duty);

// A light's parameter keys alone (colours by "brightness", day light, heat
// haze, size, radius, "period", the fire effect), without its selection,
// hit point or memory points: what a flare's "PointLight" class gives.
void LoadPointLightParams(PointLightInfo& info, const ParamEntry& light);

// The type's lights as its class configures them with its model: one group
// per entry of "PointLights"; the reflectors of each "aggregateReflectors"
// row (names of "Reflectors" members; a name that is none adds nothing, a
// row that takes none is dropped), then every reflector no row took as a
// group of its own. Each light's "hitpoint" becomes a hit point of the
// owner with the type's armour times "armorLights"; its points come from
// the model's memory level. Problems are reported and skipped.
EntityLightConfig LoadEntityLightConfig(EntityType& owner, const LODShape& model, const ParamEntry& typeClass,
                                        float armor);
