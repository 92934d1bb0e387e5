/*
 * Flies as a shell until its remaining life shows that 2 s have passed, then burns: a light is
 * hung on it, its air friction changes and a looped sound takes the place of the flying one.
 * Whether light_ is set tells the two phases apart: Simulate sets it through Ignite, and Sound and
 * IsDrawn read it. Nothing here clears it again, so a lit flare burns for the rest of its life.
 */
#include "game/weapons/shot_flare.h"

#include "config/param_entry.h"
#include "core/noise/value_noise.h"
#include "entities/entity_world.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/scene_lights.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "network/messages/network_object.h"
#include "objects/sound_scene.h"

namespace shot_flare {
namespace {

// The flicker's phase is drawn in [0, kFlickerPhases).
constexpr float kFlickerPhases = 10.0f;

}  // namespace
}  // namespace shot_flare

Flare::Flare(EntityAIFull* shooter, const AmmoType& ammo, bool effective) : ShotShell(shooter, ammo, effective) {}

Flare::~Flare() { burnSound_.reset(); }

void Flare::Simulate(float deltaT, int32_t listIndex) {
  ShotShell::Simulate(deltaT, listIndex);
  if (IsMarkedDeleted()) return;
  // Age is read from the life left: with a timeToLive of 30 the flare lights at the first step
  // that leaves 28 or less. The null test on light_ makes this happen once.
  if (light_ == nullptr && GetTimeToLive() <= Ammo().timeToLive - kLightDelay) Ignite();
  if (light_ != nullptr) Flicker();
}

void Flare::Flicker() {
  if (!lightInfo_.fireEffect) return;
  const FlickerNoise flicker{flickerPhase_, lightInfo_.fireEffectOctaves, lightInfo_.fireEffectPersistence,
                             lightInfo_.fireEffectFract};
  const float seconds = static_cast<float>(CurrentEntityWorld().GetGameTime().Milliseconds()) * 0.001f;
  light_->SetIntensityFactor(FlickerFactor(flicker, seconds));
}

void Flare::Ignite() {
  lightInfo_ = PointLightInfo{};
  // Without a PointLight class the defaults set above stay, and the light is still made.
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
  // Each flickering flare draws its own phase, so that flares reading the same game time do not
  // flicker in step.
  if (lightInfo_.fireEffect) flickerPhase_ = CurrentShotDraws().Uniform() * shot_flare::kFlickerPhases;
  scene.AddLight(*light_);
  scene.AddLightSecondary(*light_);
  airFriction_ = kBurningAirFriction;
  StartBurningSound();
}

void Flare::StartBurningSound() {
  // Comes before the early returns, so the flying sound ends even when no burning sound follows.
  StopFlyingSound();
  const SoundPars& burning = Ammo().soundEngine;
  if (burning.name.GetLength() == 0) return;
  SoundScene& scene = CurrentSoundScene();
  const Vector3 at = CurrentState().Position();
  // Tested at ignition only: a flare out of hearing then keeps burnSound_ null, and Sound does
  // nothing for it.
  if (!scene.IsAudible(at, burning.volume)) return;
  SoundStart start;
  start.name = burning.name.CStr();
  start.owner = this;
  start.position = at;
  start.velocity = CurrentState().Speed();
  start.volume = burning.volume;
  start.frequency = burning.frequency;
  start.distance = burning.distance;
  start.playback = SoundPlayback::kLooped;
  burnSound_ = scene.Play(start);
}

void Flare::Sound(bool cameraEntity, float deltaT) {
  if (light_ == nullptr) {
    ShotShell::Sound(cameraEntity, deltaT);
    return;
  }
  if (burnSound_ == nullptr) return;
  const SoundPars& burning = Ammo().soundEngine;
  burnSound_->SetVolume(burning.volume, burning.frequency);
  burnSound_->MoveTo(CurrentState().Position(), CurrentState().Speed());
}

int32_t Flare::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdatePosition) return Entity::GetNMType(updateClass);
  return ShotShell::GetNMType(updateClass);
}

bool Flare::IsDrawn(const Vector3& cameraSpeed) const { return light_.IsNull() && ShotShell::IsDrawn(cameraSpeed); }
