#include "game/weapons/shot_flare.h"

#include "config/param_entry.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/scene_lights.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace shot_flare {
namespace {

// The flicker's phase is drawn in [0, kFlickerPhases).
constexpr float kFlickerPhases = 10.0f;

}  // namespace
}  // namespace shot_flare

Flare::Flare(EntityAIFull* shooter, const AmmoType& ammo, bool effective) : ShotShell(shooter, ammo, effective) {}

Flare::~Flare() = default;

void Flare::Simulate(float deltaT, int32_t listIndex) {
  ShotShell::Simulate(deltaT, listIndex);
  if (light_ != nullptr || IsMarkedDeleted()) return;
  if (GetTimeToLive() <= Ammo().timeToLive - kLightDelay) Ignite();
}

void Flare::Ignite() {
  lightInfo_ = PointLightInfo{};
  if (const ParamEntryPtr& cls = Ammo().GetConfigClass()) {
    if (const ParamEntryPtr description = cls->FindEntry("PointLight"); description && description->IsClass()) {
      LoadPointLightParams(lightInfo_, *description);
    }
  }
  SceneLights& scene = TheSceneLights();
  light_ = Ref<LightPointOnVehicle>(new LightPointOnVehicle(Ref<LODShape>(scene.PointLightShape()), lightInfo_.color,
                                                            lightInfo_.ambient, this, lightInfo_.position,
                                                            lightInfo_.size));
  light_->SetRadius(lightInfo_.radius);
  if (lightInfo_.fireEffect) flickerPhase_ = CurrentShotDraws().Uniform() * shot_flare::kFlickerPhases;
  scene.AddLight(*light_);
  scene.AddLightSecondary(*light_);
  airFriction_ = kBurningAirFriction;
}
