/*
 * Turns an entity type's config class into the light description that its entities later build
 * their lights from. LoadEntityLightConfig gathers the light classes of "PointLights" and
 * "Reflectors"; a reflector runs through LoadReflector, LoadPointLight and LoadParams in turn, a
 * point light through the last two. Point names are looked up in the model's memory level and kept
 * as an index with a position, -1 standing for no point. Values that are missing or of the wrong
 * form fall back to defaults, so a bad entry does not stop the load.
 */
#include <strings.h>

#include <algorithm>
#include <vector>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "entities/entity_type.h"
#include "entities/lights/entity_light_config.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/vertex_table.h"

namespace entity_light_config_load {
namespace {

// A class under the key counts as missing. Arrays pass, because colours and periods need them; the
// single-value readers below turn arrays away themselves.
const ParamEntryPtr LightKey(const ParamEntry& light, const char* key) {
  const ParamEntryPtr value = light.FindEntry(key);
  return value && !value->IsClass() ? value : ParamEntryPtr();
}

float LightFloat(const ParamEntry& light, const char* key, float fallback) {
  const ParamEntryPtr value = LightKey(light, key);
  return value && !value->IsArray() ? value->GetFloat() : fallback;
}

bool LightBool(const ParamEntry& light, const char* key, bool fallback) {
  const ParamEntryPtr value = LightKey(light, key);
  return value && !value->IsArray() ? value->GetBool() : fallback;
}

RString LightText(const ParamEntry& light, const char* key) {
  const ParamEntryPtr value = LightKey(light, key);
  return value && !value->IsArray() ? value->GetValueString() : RString();
}

// [r, g, b, a] or [r, g, b] (opaque), times the brightness; black for
// anything else.
Color LightColor(const ParamEntry& light, const char* key, float brightness) {
  const ParamEntryPtr value = LightKey(light, key);
  if (!value || !value->IsArray() || (value->GetSize() != 3 && value->GetSize() != 4))
    return Color(0.0f, 0.0f, 0.0f, 0.0f);
  // The brightness scales alpha as well, and nothing is clamped: [1, 0.5, 0] at brightness 2 gives
  // (2, 1, 0, 2).
  const float alpha = value->GetSize() == 4 ? value->GetItem(3).GetFloat() : 1.0f;
  return Color(value->GetItem(0).GetFloat() * brightness, value->GetItem(1).GetFloat() * brightness,
               value->GetItem(2).GetFloat() * brightness, alpha * brightness);
}

int32_t MemoryPointOf(const LODShape& model, const ParamEntry& light, const char* key) {
  const RString name = LightText(light, key);
  if (name.IsEmpty() || model.memoryLevel < 0) return -1;
  const Shape* const memory = model.LevelShape(model.memoryLevel);
  return memory != nullptr ? memory->PointIndex(name.CStr()) : -1;
}

// Reads the point from the model's stored vertices, without animation. A missing point, level or
// table gives a default Vector3, so callers need no check of their own.
Vector3 MemoryPointPosition(const LODShape& model, int32_t point) {
  if (point < 0 || model.memoryLevel < 0) return Vector3();
  const Shape* const memory = model.LevelShape(model.memoryLevel);
  const VertexTableData* const data = memory != nullptr ? memory->Data() : nullptr;
  return data != nullptr && point < data->positions.Size() ? data->positions[point] : Vector3();
}

void LoadParams(PointLightInfo& info, const ParamEntry& light) {
  const float brightness = LightFloat(light, "brightness", 1.0f);
  info.color = LightColor(light, "color", brightness);
  info.ambient = LightColor(light, "ambient", brightness);
  info.dayLight = LightBool(light, "dayLight", false);
  info.heatHazeRadius = LightFloat(light, "heatHazeRadius", 0.0f);
  info.heatHazePower = LightFloat(light, "heatHazePower", 0.0f);
  info.size = LightFloat(light, "size", 1.0f);
  // The fallback is the radius already in the record, so a value set by the caller survives a
  // config without the key.
  info.radius = LightFloat(light, "radius", info.radius);
  const ParamEntryPtr period = LightKey(light, "period");
  // Called even without a period, since a null entry resets frequency and duty to a steady light.
  ReadLightPeriod(period ? period.GetPointer() : nullptr, info.frequency, info.duty);
  info.fireEffect = LightBool(light, "fireEffect", false);
  // The flicker values are set even when the effect is off, so the record holds defined values;
  // the config's own are read only with the effect on.
  info.fireEffectOctaves = 8;
  info.fireEffectPersistence = 1.0f;
  info.fireEffectFract = 1.0f / 3.0f;
  if (info.fireEffect) {
    info.fireEffectOctaves = static_cast<int32_t>(LightFloat(light, "fireEffectOctaves", 8.0f));
    info.fireEffectPersistence = LightFloat(light, "fireEffectPersistence", 1.0f);
    info.fireEffectFract = LightFloat(light, "fireEffectFract", 1.0f / 3.0f);
  }
}

void LoadPointLight(PointLightInfo& info, EntityType& owner, const LODShape& model, const ParamEntry& light,
                    float armor) {
  LoadParams(info, light);
  info.selectionName = InternedString(LightText(light, "selection").CStr());
  const RString hitPoint = LightText(light, "hitpoint");
  // A named hit point is added to the owner, so loading changes the entity type too. With -1 the
  // light cannot be broken.
  info.hitPoint = hitPoint.IsEmpty() ? -1 : owner.AddHitPointForSelection(armor, hitPoint.CStr());
  info.positionPoint = MemoryPointOf(model, light, "position");
  info.position = MemoryPointPosition(model, info.positionPoint);
  info.flarePoint = MemoryPointOf(model, light, "flarePos");
  info.flarePos = MemoryPointPosition(model, info.flarePoint);
}

void LoadReflector(ReflectorInfo& info, EntityType& owner, const LODShape& model, const ParamEntry& light,
                   float armor) {
  // Must come first: the direction below is measured from the position that this call fills in.
  LoadPointLight(info, owner, model, light, armor);
  info.directionPoint = MemoryPointOf(model, light, "direction");
  info.direction = Vector3(0.0f, 0.0f, 1.0f);
  if (info.directionPoint >= 0 && info.positionPoint >= 0) {
    const Vector3 towards = MemoryPointPosition(model, info.directionPoint) - info.position;
    // Points in the same place have no direction, and the test also avoids dividing by zero;
    // forward (0, 0, 1) then stays. An offset of (0, 0, 3) is scaled by 1/3 to (0, 0, 1).
    if (towards.SquaredSize() > 0.0f) info.direction = towards * (1.0f / towards.Size());
  }
  info.angle = LightFloat(light, "angle", 36.0f);
  info.angleInnerRatio = std::clamp(LightFloat(light, "angleInnerRatio", 0.25f), 0.0f, 1.0f);
  info.flareAngleBias = LightFloat(light, "flareAngleBias", 0.0f);
}

// The light classes of a list, in order.
std::vector<ParamEntryPtr> LightClasses(const ParamEntry& typeClass, const char* listName) {
  std::vector<ParamEntryPtr> lights;
  const ParamEntryPtr list = typeClass.FindEntry(listName);
  if (!list || !list->IsClass()) return lights;
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    // Plain values in the list are skipped, so an index into the result counts light classes, not
    // config entries.
    if (member && member->IsClass()) lights.push_back(member);
  }
  return lights;
}

}  // namespace
}  // namespace entity_light_config_load

// For callers that have only a light class: no points, selection or hit point are filled in, as
// these need a model and an owner.
void LoadPointLightParams(PointLightInfo& info, const ParamEntry& light) {
  entity_light_config_load::LoadParams(info, light);
}

EntityLightConfig LoadEntityLightConfig(EntityType& owner, const LODShape& model, const ParamEntry& typeClass,
                                        float armor) {
  using namespace entity_light_config_load;
  EntityLightConfig config;
  // The lights' armor is a share of the entity's: 0.2 with an armor of 50 gives 10. Without the
  // key it is 0.
  const float lightArmor = LightFloat(typeClass, "armorLights", 0.0f) * armor;
  for (const ParamEntryPtr& light : LightClasses(typeClass, "PointLights")) {
    LoadPointLight(config.pointLights.emplace_back(), owner, model, *light, lightArmor);
  }
  const std::vector<ParamEntryPtr> reflectors = LightClasses(typeClass, "Reflectors");
  if (reflectors.empty()) return config;
  std::vector<bool> grouped(reflectors.size(), false);
  if (const ParamEntryPtr aggregates = typeClass.FindEntry("aggregateReflectors")) {
    if (!aggregates->IsArray()) {
      LstF("Error: aggregateReflectors is not an array (%s)", typeClass.GetContext().CStr());
    } else {
      for (int row = 0; row < aggregates->GetSize(); ++row) {
        const IParamArrayValue& item = aggregates->GetItem(row);
        // Only the bad row is dropped; the rows after it are still read, and its reflectors can
        // still get groups of their own below.
        if (!item.IsArrayValue()) {
          LstF("Error: Item of aggregateReflectors is not an array (%s)", typeClass.GetContext().CStr());
          continue;
        }
        std::vector<ReflectorInfo> group;
        for (int k = 0; k < item.GetItemCount(); ++k) {
          const RString name = item.GetItem(k)->GetValue();
          for (size_t r = 0; r < reflectors.size(); ++r) {
            // Names match without regard to case and the first match wins; an unknown name adds
            // nothing. The grouped flag is not tested here, so a reflector named in two rows is
            // loaded into both groups.
            if (strcasecmp(reflectors[r]->GetName().CStr(), name.CStr()) != 0) continue;
            LoadReflector(group.emplace_back(), owner, model, *reflectors[r], lightArmor);
            grouped[r] = true;
            break;
          }
        }
        // A row without a known name leaves no group, so each group that is stored has at least
        // one reflector.
        if (!group.empty()) config.reflectorGroups.push_back(std::move(group));
      }
    }
  }
  // Reflectors that no row named become groups of one, after the configured groups. With A, B, C
  // and the row {C, A} the groups are {C, A} and {B}.
  for (size_t r = 0; r < reflectors.size(); ++r) {
    if (grouped[r]) continue;
    LoadReflector(config.reflectorGroups.emplace_back().emplace_back(), owner, model, *reflectors[r], lightArmor);
  }
  return config;
}
