/*
 * Builds the lights of one entity from its type's configuration and keeps them in step with its
 * model, damage and switch. The group number ties the parts together: reflector groups come first,
 * then one group per point light, so the later calls need the same configuration that Create was
 * given. Create makes, places and registers the lights and ends with Aggregate. UpdatePositions
 * and UpdateBlinking change only the member lights, so Aggregate has to run after them to carry
 * the result into the aggregated ones. The selection methods leave the lights alone and show or
 * hide the lamp parts of the model.
 */
#include "entities/lights/entity_light_groups.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/noise/value_noise.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/lights/scene_lights.h"
#include "models/lod_shape.h"

// --- configuration ---------------------------------------------------------------------------------

const std::vector<ReflectorInfo>* EntityLightConfig::Reflectors(int32_t group) const {
  // Null is a normal answer: the update loops ask for every group, and the number of a point light
  // has no reflectors.
  if (group < 0 || group >= ReflectorGroupCount()) return nullptr;
  return &reflectorGroups[static_cast<size_t>(group)];
}

const PointLightInfo* EntityLightConfig::PointLight(int32_t group) const {
  // Point lights are numbered after the reflector groups. With 2 of those, group 3 is point light
  // 1, while group 0 gives -2 and so null.
  const int32_t entry = group - ReflectorGroupCount();
  if (entry < 0 || entry >= static_cast<int32_t>(pointLights.size())) return nullptr;
  return &pointLights[static_cast<size_t>(entry)];
}

// Looks up each light's selection by name in one level of the model. DeinitLevel resets the same
// level, so the two belong together.
void EntityLightConfig::InitLevel(const LODShape& model, int32_t level) {
  const InternedString none;
  for (std::vector<ReflectorInfo>& group : reflectorGroups) {
    for (ReflectorInfo& light : group) light.selection.FindSelection(model, level, light.selectionName, none);
  }
  for (PointLightInfo& light : pointLights) light.selection.FindSelection(model, level, light.selectionName, none);
}

void EntityLightConfig::DeinitLevel(int32_t level) {
  for (std::vector<ReflectorInfo>& group : reflectorGroups) {
    for (ReflectorInfo& light : group) light.selection.ResetLevel(level);
  }
  for (PointLightInfo& light : pointLights) light.selection.ResetLevel(level);
}

void ReadLightPeriod(const ParamEntry* period, float& frequency, float& duty) {
  // Set before any check, so each early return below leaves a steady light: a frequency of -1
  // never goes dark.
  frequency = -1.0f;
  duty = 0.5f;
  if (period == nullptr) return;
  if (period->IsArray()) {
    if (period->GetSize() < 2) return;
    const float on = period->GetItem(0).GetFloat();
    const float off = period->GetItem(1).GetFloat();
    const float cycle = on + off;
    // Written as a negation so that NaN fails too. An infinite cycle is refused as well, as it
    // would give a frequency of 0.
    if (!(cycle > 0.0f) || !std::isfinite(cycle)) return;
    // [0.2, 0.6] is 0.2 seconds lit and 0.6 dark: a cycle of 0.8, a frequency of 1.25 and a duty
    // of 0.25.
    frequency = 1.0f / cycle;
    duty = on / cycle;
    return;
  }
  const float seconds = period->GetFloat();
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return;
  // A single number is the whole cycle and the duty stays at one half, so 2 means one second lit
  // and one dark.
  frequency = 1.0f / seconds;
}

// --- the groups ------------------------------------------------------------------------------------

namespace entity_light_groups {
namespace {

float GameSeconds() { return static_cast<float>(CurrentEntityWorld().GetGameTime().Milliseconds()) * 0.001f; }

// x minus the nearest integer to x - 0.5 (halves to even).
float Fraction(float x) { return x - std::nearbyint(x - 0.5f); }

bool HitPointBroken(const Entity& entity, int32_t hitPoint) {
  return hitPoint >= 0 && entity.GetHitPointDamage(hitPoint) >= EntityLightGroups::kBrokenDamage;
}

// The flags, radius and heat haze every configured light takes.
void ApplyInfo(LightPositionedColored& light, const PointLightInfo& info) {
  // Comes before the flags are read, so that a bit it may change is not overwritten by SetFlags
  // below.
  light.SetDayLight(info.dayLight);
  uint32_t flags = light.Flags();
  // The radius alone decides about the haze; a power without a radius has no effect on the flag.
  flags = info.heatHazeRadius > 0.0f ? flags | kLightHeatHaze : flags & ~kLightHeatHaze;
  light.SetFlags(flags);
  light.SetHeatHaze(info.heatHazeRadius, info.heatHazePower);
  light.SetRadius(info.radius);
}

Vector3 ModelPoint(const Entity& entity, int32_t point) {
  const LODShape* const shape = entity.GetShape();
  // Without a shape, a memory level or a point the answer is the model's origin. Callers that want
  // to keep an earlier place must test the index first.
  if (shape == nullptr || point < 0 || shape->memoryLevel < 0) return Vector3(0.0f, 0.0f, 0.0f);
  return entity.AnimatePoint(shape->memoryLevel, point);
}

bool FollowsEntity(const EntityAI& entity, const PointLightInfo& info) {
  return entity.LightsFollowEntity(info.positionPoint) || info.frequency > 0.0f;
}

void Blink(LightPositionedColored& light, const PointLightInfo& info, bool on, const Entity& entity, float t) {
  // Worked out afresh on each call, so a light comes back by itself once its hit point is below
  // the limit again.
  const bool lit = on && !HitPointBroken(entity, info.hitPoint) && BlinkPhaseLit(info.frequency, info.duty, t);
  light.SetFlags(lit ? light.Flags() | kLightOn : light.Flags() & ~kLightOn);
  // A dark light keeps its last intensity factor; it is renewed when the light is next lit.
  if (!lit || !info.fireEffect) return;
  const float noise = FractalNoise(t + light.Phase(), info.fireEffectOctaves, info.fireEffectPersistence);
  // Noise from -1 to 1 is mapped to 0 to 1 and taken off full strength. With a fract of 1/3, noise
  // of 1 gives 2/3 and noise of -1 gives 1, so the flicker only dims.
  light.SetIntensityFactor(1.0f - (noise + 1.0f) * 0.5f * info.fireEffectFract);
}

// Accepts null because a group may have no aggregate yet.
void SetOnBit(LightPositionedColored* light, bool on) {
  if (light != nullptr) light->SetFlags(on ? light->Flags() | kLightOn : light->Flags() & ~kLightOn);
}

}  // namespace

bool BlinkPhaseLit(float frequency, float duty, float timeSeconds) {
  if (!(frequency > 0.0f)) return true;
  // With a frequency of 1.25 and a duty of 0.25, time 0.9 is 1.125 cycles and the fraction 0.125
  // is lit; time 1.2 is 1.5 cycles and 0.5 is dark.
  return Fraction(timeSeconds * frequency) < duty;
}

}  // namespace entity_light_groups

void EntityLightGroups::Create(EntityAI& entity, const EntityLightConfig& config) {
  using namespace entity_light_groups;
  groups_.clear();
  // The groups are laid out even without a scene and then stay empty, so HasGroups can be true
  // with no light made. The loops below therefore check the sizes of the light lists.
  groups_.resize(static_cast<size_t>(config.GroupCount()));
  SceneLights& scene = TheSceneLights();
  if (!scene.HasScene()) return;
  const Ref<LODShape> description(scene.PointLightShape());
  const auto ownerFor = [&](const PointLightInfo& info) -> Entity* {
    if (!FollowsEntity(entity, info)) return nullptr;
    // Only a light that moves with the entity needs the frame listener. One that is attached
    // merely because it blinks does not register it.
    if (entity.LightsFollowEntity(info.positionPoint)) entity.RegisterFrameListener();
    return &entity;
  };
  for (int32_t g = 0; g < config.ReflectorGroupCount(); ++g) {
    for (const ReflectorInfo& info : *config.Reflectors(g)) {
      Entity* const owner = ownerFor(info);
      const Vector3 position = ModelPoint(entity, info.positionPoint);
      Vector3 direction(0.0f, 0.0f, 1.0f);
      if (info.directionPoint >= 0) {
        direction = ModelPoint(entity, info.directionPoint) - position;
        // A direction point in the same place as the position gives no length to normalize, so the
        // light points forward instead.
        if (direction.Normalize() == 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
      }
      Ref<LightReflectorOnVehicle> light(new LightReflectorOnVehicle(
          description, info.color, info.ambient, owner, position, direction, info.angle, info.angleInnerRatio, info.size));
      light->Cone().outerExtraAngle = info.flareAngleBias;
      // The extra angle was written straight into the cone, so the cone has to be updated after
      // it.
      light->UpdateCone();
      ApplyInfo(*light, info);
      // An unattached light has no owner to take a transform from, so it is placed here from the
      // entity's present state.
      if (owner == nullptr) light->UpdatePosition(entity.GetVisualState().Transform());
      scene.AddLight(*light);
      // Kept in the order of the configuration: the updates pair light i with entry i of the
      // group.
      groups_[static_cast<size_t>(g)].reflectors.push_back(light);
    }
  }
  for (int32_t g = config.ReflectorGroupCount(); g < config.GroupCount(); ++g) {
    const PointLightInfo& info = *config.PointLight(g);
    Entity* const owner = ownerFor(info);
    Ref<LightPointOnVehicle> light(new LightPointOnVehicle(description, info.color, info.ambient, owner,
                                                           ModelPoint(entity, info.positionPoint), info.size));
    ApplyInfo(*light, info);
    // Offsets the noise time in Blink, so that fires made together do not flicker in step.
    if (info.fireEffect) light->SetPhase(10.0f * RandomFloat());
    if (owner == nullptr) light->UpdatePosition(entity.GetVisualState().Transform());
    scene.AddLight(*light);
    // Point lights go into the secondary list themselves, while reflectors reach it only through
    // their group's aggregate.
    scene.AddLightSecondary(*light);
    groups_[static_cast<size_t>(g)].pointLights.push_back(light);
  }
  Aggregate(entity);
}

void EntityLightGroups::UpdatePositions(Entity& entity, const EntityLightConfig& config) {
  using namespace entity_light_groups;
  const LODShape* const shape = entity.GetShape();
  // Returns before touching anything, so without a memory level the lights keep their last places
  // instead of falling to the origin.
  if (shape == nullptr || shape->memoryLevel < 0) return;
  for (size_t g = 0; g < groups_.size(); ++g) {
    EntityLightGroup& group = groups_[g];
    const std::vector<ReflectorInfo>* const reflectors = config.Reflectors(static_cast<int32_t>(g));
    for (size_t i = 0; reflectors != nullptr && i < group.reflectors.size() && i < reflectors->size(); ++i) {
      const ReflectorInfo& info = (*reflectors)[i];
      LightReflectorOnVehicle& light = *group.reflectors[i];
      // Without a position point the light keeps the model position it has; ModelPoint would move
      // it to the origin.
      const Vector3 position = info.positionPoint >= 0 ? ModelPoint(entity, info.positionPoint) : light.ModelPosition();
      Vector3 direction(0.0f, 0.0f, 1.0f);
      if (info.directionPoint >= 0) {
        direction = ModelPoint(entity, info.directionPoint) - position;
        if (direction.Normalize() == 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
      }
      light.SetModelPlacement(position, direction);
      // The flare sits at the light itself unless the configuration names a point for it.
      light.SetModelTarget(info.flarePoint >= 0 ? ModelPoint(entity, info.flarePoint) : position);
    }
    // Null for a reflector group, just as Reflectors is null for a point light, so one pass does
    // only one of the two halves.
    const PointLightInfo* const point = config.PointLight(static_cast<int32_t>(g));
    for (const Ref<LightPointOnVehicle>& light : group.pointLights) {
      if (point == nullptr) break;
      const Vector3 position = point->positionPoint >= 0 ? ModelPoint(entity, point->positionPoint) : light->ModelPosition();
      light->SetModelPlacement(position, Vector3(0.0f, 0.0f, 1.0f));
      light->SetModelTarget(point->flarePoint >= 0 ? ModelPoint(entity, point->flarePoint) : position);
    }
  }
}

void EntityLightGroups::UpdateBlinking(bool on, Entity& entity, const EntityLightConfig& config) {
  using namespace entity_light_groups;
  // Read once for all lights, so those with the same period change in the same call.
  const float t = GameSeconds();
  for (size_t g = 0; g < groups_.size(); ++g) {
    EntityLightGroup& group = groups_[g];
    const std::vector<ReflectorInfo>* const reflectors = config.Reflectors(static_cast<int32_t>(g));
    for (size_t i = 0; reflectors != nullptr && i < group.reflectors.size() && i < reflectors->size(); ++i) {
      Blink(*group.reflectors[i], (*reflectors)[i], on, entity, t);
    }
    const PointLightInfo* const point = config.PointLight(static_cast<int32_t>(g));
    for (const Ref<LightPointOnVehicle>& light : group.pointLights) {
      if (point != nullptr) Blink(*light, *point, on, entity, t);
    }
  }
}

void EntityLightGroups::Aggregate(Entity& entity) {
  SceneLights& scene = TheSceneLights();
  for (EntityLightGroup& group : groups_) {
    if (!group.reflectors.empty()) {
      Color color(0.0f, 0.0f, 0.0f, 0.0f);
      Color ambient(0.0f, 0.0f, 0.0f, 0.0f);
      Vector3 position(0.0f, 0.0f, 0.0f);
      Vector3 direction(0.0f, 0.0f, 0.0f);
      Vector3 flare(0.0f, 0.0f, 0.0f);
      float radius = 0.0f, hazeRadius = 0.0f, hazePower = 0.0f, angle = 0.0f, inner = 0.0f, bias = 0.0f;
      float intensity = 0.0f;
      bool dayLight = false, heatHaze = false, attached = false;
      int32_t shining = 0;
      for (const Ref<LightReflectorOnVehicle>& member : group.reflectors) {
        // Dark members are left out of the count as well as the sums. Radii of 20 and 40 with a
        // third reflector dark average to 30, not 20.
        if (!member->IsOn()) continue;
        ++shining;
        color = light_color::Sum(color, member->Diffuse());
        ambient = light_color::Sum(ambient, member->Ambient());
        position += member->ModelPosition();
        direction += member->ModelDirection();
        flare += member->WorldTarget();
        radius += member->Radius();
        hazeRadius += member->HeatHazeRadius();
        hazePower += member->HeatHazePower();
        angle += member->Cone().angle;
        inner += member->Cone().innerFraction;
        bias += member->Cone().outerExtraAngle;
        intensity += member->IntensityFactor();
        dayLight = dayLight || (member->Flags() & kLightByDay) != 0;
        heatHaze = heatHaze || (member->Flags() & kLightHeatHaze) != 0;
        attached = attached || member->Vehicle() != nullptr;
      }
      // With no reflector shining the share is 0 instead of a division by zero, which brings every
      // value below to zero.
      const float share = shining > 0 ? 1.0f / static_cast<float>(shining) : 0.0f;
      // Made once and then reused, even if nothing shines yet, so the secondary list gets one
      // entry per group and later calls only overwrite its values.
      if (group.aggregatedReflector == nullptr) {
        group.aggregatedReflector = Ref<LightReflectorOnVehicle>(new LightReflectorOnVehicle(
            Ref<LODShape>(scene.PointLightShape()), light_color::Scaled(color, share), light_color::Scaled(ambient, share),
            attached ? &entity : nullptr, position * share, direction * share, angle * share, inner * share, 1.0f));
        scene.AddLightSecondary(*group.aggregatedReflector);
      }
      LightReflectorOnVehicle& aggregate = *group.aggregatedReflector;
      // Set again even right after creation: the constructor takes no radius, haze, flare or
      // intensity, and an existing aggregate needs all of it renewed.
      aggregate.SetDiffuse(light_color::Scaled(color, share));
      aggregate.SetAmbient(light_color::Scaled(ambient, share));
      aggregate.SetModelPlacement(position * share, direction * share);
      aggregate.SetModelTarget(flare * share);
      aggregate.SetRadius(radius * share);
      aggregate.SetHeatHaze(hazeRadius * share, hazePower * share);
      aggregate.Cone().angle = angle * share;
      aggregate.Cone().innerFraction = inner * share;
      aggregate.Cone().outerExtraAngle = bias * share;
      aggregate.UpdateCone();
      aggregate.SetIntensityFactor(intensity * share);
      // Built from nothing on each call, so bits from an earlier state do not linger. One shining
      // member is enough to pass on daylight or haze.
      uint32_t flags = 0;
      if (shining > 0) flags |= kLightOn;
      if (dayLight) flags |= kLightByDay;
      if (heatHaze) flags |= kLightHeatHaze;
      aggregate.SetFlags(flags);
    }
    for (const Ref<LightPointOnVehicle>& member : group.pointLights) {
      if (!member->IsOn()) continue;
      if (group.aggregatedPointLight == nullptr) {
        // The member serves as its own aggregate and needs no copying. Create gives a group one
        // point light and has already put it into the secondary list, so such a group stays with
        // this case.
        group.aggregatedPointLight = member;
      } else if (group.aggregatedPointLight != member) {
        // An aggregate that is a member itself would take another member's
        // colours for good: the copy goes into a light of its own.
        if (std::find(group.pointLights.begin(), group.pointLights.end(), group.aggregatedPointLight) !=
            group.pointLights.end()) {
          group.aggregatedPointLight = Ref<LightPointOnVehicle>(new LightPointOnVehicle(
              Ref<LODShape>(scene.PointLightShape()), member->Diffuse(), member->Ambient(), member->Vehicle(),
              member->ModelPosition(), member->Size()));
          // The separate light is new to the scene and has to be entered here; later calls find
          // that it is not a member and reuse it.
          scene.AddLightSecondary(*group.aggregatedPointLight);
        }
        LightPointOnVehicle& aggregate = *group.aggregatedPointLight;
        aggregate.SetDiffuse(member->Diffuse());
        aggregate.SetAmbient(member->Ambient());
        aggregate.SetModelPlacement(member->ModelPosition(), Vector3(0.0f, 0.0f, 1.0f));
        aggregate.SetRadius(member->Radius());
        aggregate.SetHeatHaze(member->HeatHazeRadius(), member->HeatHazePower());
        aggregate.SetFlags(member->Flags());
        aggregate.SetFlarePosition(member->GetFlarePosition());
      }
      // Only the first shining light counts; point lights are not averaged as reflectors are.
      break;
    }
  }
}

void EntityLightGroups::SetTransform(const Matrix4& transform) {
  for (EntityLightGroup& group : groups_) {
    // Goes to every light, attached or not, so calling this also moves the lights that Create
    // placed once.
    for (const Ref<LightReflectorOnVehicle>& light : group.reflectors) light->UpdatePosition(transform);
    if (group.aggregatedReflector != nullptr) group.aggregatedReflector->UpdatePosition(transform);
    for (const Ref<LightPointOnVehicle>& light : group.pointLights) light->UpdatePosition(transform);
    if (group.aggregatedPointLight != nullptr) group.aggregatedPointLight->UpdatePosition(transform);
  }
}

void EntityLightGroups::SetOn(bool on) {
  using entity_light_groups::SetOnBit;
  for (EntityLightGroup& group : groups_) {
    // Writes the bit without regard to hit points or blinking; the next UpdateBlinking decides
    // afresh for the members. A point light that is its own aggregate is set twice to the same
    // value.
    SetOnBit(group.aggregatedReflector.Get(), on);
    for (const Ref<LightReflectorOnVehicle>& light : group.reflectors) SetOnBit(light.Get(), on);
    SetOnBit(group.aggregatedPointLight.Get(), on);
    for (const Ref<LightPointOnVehicle>& light : group.pointLights) SetOnBit(light.Get(), on);
  }
}

namespace entity_light_groups {
namespace {

void ShowLamp(AnimationContext& context, const LODShape& shape, int32_t level, const PointLightInfo& info,
              bool lit, const Entity& entity) {
  // The blink phase is not asked, so the lamp of a blinking light stays visible through its dark
  // phase.
  if (lit && !HitPointBroken(entity, info.hitPoint)) {
    info.selection.UnhideLevel(context, shape, level);
  } else {
    info.selection.HideLevel(context, shape, level);
  }
}

}  // namespace
}  // namespace entity_light_groups

void EntityLightGroups::UpdateSelections(AnimationContext& context, int32_t level, const EntityAI& entity,
                                         const EntityLightConfig& config) const {
  const LODShape* const shape = entity.GetShape();
  if (shape == nullptr) return;
  // Asked once per level and shared by all lamps; only the hit point can make them differ.
  const bool lit = entity.AreLightsOnInLevel(level);
  for (size_t g = 0; g < groups_.size(); ++g) {
    const std::vector<ReflectorInfo>* const reflectors = config.Reflectors(static_cast<int32_t>(g));
    // Where no lights were made the loop does not run, and the selections are left as they are,
    // neither shown nor hidden.
    for (size_t i = 0; reflectors != nullptr && i < groups_[g].reflectors.size() && i < reflectors->size(); ++i) {
      entity_light_groups::ShowLamp(context, *shape, level, (*reflectors)[i], lit, entity);
    }
    const PointLightInfo* const point = config.PointLight(static_cast<int32_t>(g));
    // The group has one lamp in the configuration, so it is shown once, however many lights the
    // group holds.
    if (point != nullptr && !groups_[g].pointLights.empty()) {
      entity_light_groups::ShowLamp(context, *shape, level, *point, lit, entity);
    }
  }
}

void EntityLightGroups::UpdateTurretSelections(AnimationContext& context, int32_t level, const EntityAI& entity,
                                               bool turretLightsOn, const EntityLightConfig& config) const {
  const LODShape* const shape = entity.GetShape();
  if (shape == nullptr) return;
  // Point light groups have no reflectors and fall through, so their selections are not changed by
  // the turret's switch.
  for (size_t g = 0; g < groups_.size(); ++g) {
    const std::vector<ReflectorInfo>* const reflectors = config.Reflectors(static_cast<int32_t>(g));
    for (size_t i = 0; reflectors != nullptr && i < groups_[g].reflectors.size() && i < reflectors->size(); ++i) {
      entity_light_groups::ShowLamp(context, *shape, level, (*reflectors)[i], turretLightsOn, entity);
    }
  }
}
