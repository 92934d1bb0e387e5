// What a crewed vehicle shows of its state on its model, level by level:
// its dashboard and front lights, the damage of the lights' glass and the
// blinking damage warning; and the shadows its crew's inside views cast.
// Only a drawing machine animates levels; a server never asks.

#include <cmath>

#include "core/time.h"
#include "entities/entity_ai_type.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "textures/tex_material.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace transport_level_animation {
namespace {

constexpr float kDamagedLight = 0.5f;
constexpr float kGunnerViewResolution = 1000.0f;
constexpr float kPilotViewResolution = 1100.0f;
constexpr float kCargoViewResolution = 1200.0f;

// A light's glass: ruined at full damage, damaged from half of it, else as
// the light is switched.
TexMaterial* LightMaterial(const TransportType& type, float damage, TexMaterial* switched) {
  if (damage == 1.0f) return type.frontReflectorMatRuined.Get();
  if (damage >= kDamagedLight) return type.frontReflectorMatDamaged.Get();
  return switched;
}

void Show(const AnimationAnimatedTexture& section, AnimationContext& context, const LODShape& model, int32_t level,
          TexMaterial* material) {
  // A material the type does not name leaves the section as it is.
  if (material != nullptr) section.ShowSurfaceLevel(context, model, level, nullptr, material);
}

}  // namespace
}  // namespace transport_level_animation

void Transport::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  using namespace transport_level_animation;
  const LODShape* const model = GetShape();
  if (model != nullptr && model->LevelShape(level) != nullptr) {
    const TransportType& type = Type();
    const bool lit = GetLightsOn() > 0.0f;
    Show(type.dashboardSection, context, *model, level,
         lit ? type.dashboardMatOn.Get() : type.dashboardMatOff.Get());
    TexMaterial* const front = lit ? type.frontReflectorMatOn.Get() : type.frontReflectorMatOff.Get();
    const auto damage = [this](int32_t hitPoint) { return hitPoint >= 0 ? GetHitPointDamage(hitPoint) : 0.0f; };
    Show(type.lightFrontLSection, context, *model, level, LightMaterial(type, damage(type.hitLeftLight), front));
    Show(type.lightFrontRSection, context, *model, level, LightMaterial(type, damage(type.hitRightLight), front));
    // The warning blinks, shown every other half second once raised.
    const AnimationSection& warning = type.ModelSections().showDamage;
    const float halves = std::rint(2.0f * damageAlarmTime.DiffSeconds(GlobalGameTime));
    if (damageAlarm && std::fmod(std::fabs(halves), 2.0f) == 1.0f) {
      warning.UnhideLevel(context, *model, level);
    } else {
      warning.HideLevel(context, *model, level);
    }
  }
  EntityAIFull::Animate(context, level, shadowPass, parent);
}

bool Transport::GetInsideViewShadow(int32_t level, bool inside, float& diffuse, float& ambient) {
  using namespace transport_level_animation;
  diffuse = 1.0f;
  ambient = 1.0f;
  const LODShape* const model = GetShape();
  if (!inside || model == nullptr || level < model->LastGraphicalLevel()) return false;
  const TransportType& type = Type();
  if (model->LevelMatches(level, kCargoViewResolution)) {
    diffuse = type.viewCargoShadowDiff;
    ambient = type.viewCargoShadowAmb;
    return type.viewCargoShadow;
  }
  if (model->LevelMatches(level, kGunnerViewResolution)) {
    const Turret* const primary = PrimaryGunnerTurret();
    if (primary == nullptr) return false;
    const TurretType& turret = primary->Type();
    diffuse = turret.viewGunnerShadowDiff;
    ambient = turret.viewGunnerShadowAmb;
    return turret.viewGunnerShadow;
  }
  if (model->LevelMatches(level, kPilotViewResolution)) {
    diffuse = type.viewDriverShadowDiff;
    ambient = type.viewDriverShadowAmb;
    return type.viewDriverShadow;
  }
  return false;
}
