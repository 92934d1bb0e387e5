// The car's steps after its drive: the crash sound of the step's collision
// values, the tyre effects and exhausts, and the engine drowned under
// water; its gear-change sound and its horn.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_visual_state.h"
#include "entities/entity_world.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_drowning.h"

namespace car_effects {
namespace {

// Seconds after a chosen crash sound in which no other is chosen.
constexpr float kCrashGrace = 0.5f;
// The effects are made only for a camera within this distance.
constexpr float kEffectsDistance = 300.0f;

Time GameNow() { return CurrentEntityWorld().GetGameTime(); }

// Game time is clamped before it is narrowed to 32 bits, since milliseconds pass that range after
// about 24.8 days and would wrap.
int32_t StampOf(Time time) {
  return static_cast<int32_t>(std::clamp<int64_t>(time.Milliseconds(), std::numeric_limits<int32_t>::min() + 1,
                                                  std::numeric_limits<int32_t>::max() - 1));
}

}  // namespace
}  // namespace car_effects

// The middle between the two edges of the wheel's track, or the wheel's own place while that track
// has no points yet. The table turns the car's wheel order (front right, back right, front left,
// back left) into the track set's names and must follow it.
Vector3 Car::DustPoint(int wheel) const {
  static constexpr WheelTrackSet::Wheel kTrackOfWheel[kWheels] = {
      WheelTrackSet::kFrontRight, WheelTrackSet::kBackRight, WheelTrackSet::kFrontLeft, WheelTrackSet::kBackLeft};
  const size_t index = static_cast<size_t>(wheel);
  const TrackDraw& track = tracks_.Draw(kTrackOfWheel[index]);
  if (!track.Initialized()) return wheelPlaces_[index];
  return (track.RightPoint() + track.LeftPoint()) * 0.5f;
}

void Car::SimulateEffects(float deltaT) {
  using namespace car_effects;
  const ProfilerScope scope("carEffects", "Car::SimulateEffects");
  // A car at rest skips everything below, the clearing of the crash values included.
  if (!IsMoving()) return;
  const Time now = GameNow();
  // A new sound is chosen only once the last kind has been set back to 0 and the grace time is
  // over: after a crash at 10.0 s the next can come after 10.5 s.
  if (!CurrentObjectNetwork().IsServer() && now > crashGraceTime_ && crashSoundKind == 0) {
    const CrashSoundChoice choice = ChooseCarCrashSound(crashImpulse, crashMaterialCount);
    if (choice.sounds) crashGraceTime_ = now.AddSeconds(kCrashGrace);
    crashSoundKind = choice.kind;
    crashSoundVolume = choice.volume;
  }
  // Cleared whether or not a sound was chosen, so impulses from the grace time do not add up into
  // a later crash.
  for (int i = 0; i < 3; ++i) {
    crashImpulse[i] = 0.0f;
    crashMaterialCount[i] = 0.0f;
  }
  // The tracks follow the track scene's camera; without one (the server)
  // none are laid.
  TrackScene& trackScene = TheTrackScene();
  if (MarksNearCamera(trackScene, CurrentState().Position(), kTrackCameraDistance)) {
    const ProfilerScope tracksScope("carTracks", "Car::SimulateEffects");
    tracks_.Simulate(trackScene, trackScene.TrackType(), CurrentState().Transform(), wheelGround.groundHeight.data(),
                     !IsOnLand());
  }
  // Comes after the tracks because they have a camera distance of their own; dust, spray and
  // exhausts end here.
  if (!IsNearCamera(kEffectsDistance)) return;
  {
    const ProfilerScope dustScope("carDS", "Car::SimulateEffects");
    const auto side = [this](int wheel) {
      WheelSurface surface;
      surface.water = wheelGround.water[static_cast<size_t>(wheel)];
      surface.dust = wheelGround.dust[static_cast<size_t>(wheel)];
      surface.waterLevel = wheelGround.waterLevel[static_cast<size_t>(wheel)];
      surface.trackPoint = DustPoint(wheel);
      return surface;
    };
    // Wheels 3 and 1 are the back left and back right ones.
    SimulateDustAndSpray(deltaT, side(3), side(1), thrust, turn);
  }
  const ProfilerScope exhaustScope("carExhaust", "Car::SimulateEffects");
  SimulateExhausts(deltaT);
}

// Looks for water over the engine point and either counts or decays the time spent under it. While
// the engine is submerged the look is repeated each step; once found dry it waits for `drownTime`,
// and the count decays on the steps between.
void Car::SimulateDrowning(float deltaT) {
  using namespace car_effects;
  const ProfilerScope scope("carUnderWater", "Car::SimulateDrowning");
  const Time now = GameNow();
  bool counted = false;
  const CarType& type = Type();
  if (!type.canFloat && !IsDestroyed() && now.Milliseconds() > drownTime) {
    const Vector3 engine = CurrentState().Transform().TransformPoint(type.enginePos);
    const float depth = ground_.WaterSurfaceY(engine) - engine.y;
    if (depth > 0.0f) {
      counted = true;
      const LODShape* const model = GetShape();
      const Shape* const hitPoints = model != nullptr ? model->HitpointsLevelShape() : nullptr;
      // Both heights are in model space, so the scale is not needed here, unlike for the radius
      // below.
      const float height = hitPoints != nullptr ? hitPoints->BoxMaximum().y - type.enginePos.y : 1.0f;
      const EngineDrowningDamage damage =
          CountEngineUnderWater(drownLevel, depth, deltaT, CurrentObjectNetwork().IsServer(), height);
      if (damage.due) {
        // Without a model the radius, and with it the damage's range, is 0.
        const float radius = CurrentState().Scale() * (model != nullptr ? model->boundingSphere : 0.0f);
        LocalDamage(type.enginePos, damage.amount, damage.rangeFactor * radius);
        // Marked for the network only on the change, not again with each later round of damage.
        if (!waterDrown) {
          waterDrown = true;
          MarkNetworkDirty(0);
        }
      }
    } else {
      // The random delay keeps cars on dry ground from all testing the water in the same step.
      drownTime = StampOf(now.AddSeconds(RandomFloat()));
    }
  }
  if (!counted) DecayEngineUnderWater(drownLevel, deltaT);
}

void Car::Sound(bool inside, float deltaT) {
  const ProfilerScope scope("snCar", "Car::Sound");
  const SoundPars& gear = Type().gearSound;
  const EntityVisualState& state = CurrentState();
  // A shift during a playing gear sound keeps its flag and sounds once that one has ended.
  if (gearShiftStarted && !GearSoundPlaying()) {
    // Cleared before the audibility test, so a shift out of earshot is dropped and not played late
    // when the listener comes near.
    gearShiftStarted = false;
    gearSoundWave_.reset();
    SoundScene& scene = CurrentSoundScene();
    if (!gear.name.IsEmpty() && scene.IsAudible(state.Position(), gear.volume)) {
      SoundStart start;
      start.name = gear.name.CStr();
      start.owner = this;
      start.position = state.Position();
      start.velocity = state.Speed();
      start.volume = gear.volume;
      start.frequency = gear.frequency;
      // A gear sound set to carry less than 20 m still gets 20.
      start.distance = std::max(gear.distance, 20.0f);
      gearSoundWave_ = scene.Play(start);
    }
  }
  if (GearSoundPlaying()) gearSoundWave_->MoveTo(state.Position(), state.Speed());
  if (HornPlaying()) hornSound_->MoveTo(state.Position(), state.Speed());
  TankOrCar::Sound(inside, deltaT);
}

// False only while a horn is still sounding. A mode without a muzzle type passes on a null sound,
// which counts as done.
bool Car::PlayHorn(const WeaponModePtr& mode) {
  if (HornPlaying()) return false;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  return PlayHornSound(muzzle != nullptr ? &muzzle->drySound : nullptr);
}

// Starts the horn here first and sends it to the others only if it really plays. True means the
// request is dealt with, even when there was nothing to play; false means the last horn is still
// sounding.
bool Car::PlayHornSound(const SoundPars* sound) {
  if (HornPlaying()) return false;
  if (sound == nullptr || sound->name.IsEmpty()) return true;
  const EntityVisualState& state = CurrentState();
  SoundStart start;
  start.name = sound->name.CStr();
  start.owner = this;
  start.position = state.Position();
  start.velocity = state.Speed();
  start.volume = sound->volume;
  start.frequency = sound->frequency;
  start.distance = sound->distance;
  hornSound_ = CurrentSoundScene().Play(start);
  // Where nothing plays (the server), nothing is sent either.
  if (hornSound_ == nullptr) return true;
  // Taken before the send, so that the others get the same sound values, place and speed that the
  // horn started with here.
  const SoundPars pars = *sound;
  const Vector3 at = state.Position();
  const Vector3 velocity = state.Speed();
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
    return senders.PlaySound(pars.name.CStr(), at, velocity, pars.volume, pars.frequency, pars.distance);
  });
  return true;
}
