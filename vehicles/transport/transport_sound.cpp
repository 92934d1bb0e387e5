// The vehicle's sound step: the engine's start and stop sound, the damage
// alarm, the get-in and get-out sound, crash sounds and the turrets'
// servos, all through the sound scene. The continuous sounds' holders are
// made here; a scene that hands out no submix keeps them silent.

#include <algorithm>

#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_sound_tables.h"
#include "entities/entity_world.h"
#include "entities/inventory_conditions.h"
#include "objects/sound_scene.h"
#include "vehicles/crew_functors.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/transport/sounds_holder.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"

namespace transport_sound {
namespace {

// The engine sound sets of the type's sound table.
constexpr int32_t kEngineOnInside = 9;
constexpr int32_t kEngineOffInside = 10;
constexpr int32_t kEngineOnOutside = 11;
constexpr int32_t kEngineOffOutside = 12;
constexpr int32_t kDamageSet = 2;
constexpr int32_t kCrashSet = 3;
constexpr int32_t kLandCrashSet = 4;
constexpr int32_t kWaterCrashSet = 5;
constexpr int32_t kGetOutSet = 7;
// A broken engine is switched silently.
constexpr float kBrokenEngine = 0.9f;
// Limit for both frequency and volume when the engine's start or stop sound is played: a set at or
// below it counts as no sound.
constexpr float kSilent = 0.001f;
// Crash requests within this time of the last crash sound are dropped.
constexpr int64_t kCrashPeriodMs = 1000;

// The listener is inside while the outside-camera factor is below a half.
bool ListenerInside(const Transport& vehicle) {
  return vehicle.GetCamPosValue() < 0.5f;
}

// A crash list's sound by weight; none for an empty list.
const SoundPars* ChooseCrash(const SoundProbabList& list) {
  // Negative weights count as zero here and again in the loop below, so the amounts subtracted add
  // up to this total. With weights 1 and 3 the total is 4; a draw of 0.5 gives pick 2, which falls
  // to 1 and then to -2, so the second sound is chosen.
  float total = 0.0f;
  for (const SoundProbab& sound : list.sounds) total += std::max(sound.probability, 0.0f);
  if (list.sounds.empty()) return nullptr;
  // Written as a negated test so that a total that is no number also ends here, like a list whose
  // weights are all zero.
  if (!(total > 0.0f)) return &list.sounds.front();
  float pick = RandomFloat() * total;
  for (const SoundProbab& sound : list.sounds) {
    pick -= std::max(sound.probability, 0.0f);
    // The strict comparison keeps a sound of zero weight from being picked when the draw is
    // exactly 0.
    if (pick < 0.0f) return &sound;
  }
  // Reached only if pick is still not negative after the last subtraction, for instance through
  // rounding.
  return &list.sounds.back();
}

// The kinds don't follow the numbering of the sound sets: kind 1 reads set 4, kind 2 set 5 and
// kind 3 set 3. Kinds 4 to 6 draw from weighted lists and may give null for an empty one, as any
// other kind does, so the caller must test the result.
const SoundPars* CrashSound(const EntitySoundTables& sounds, int32_t kind) {
  switch (kind) {
    case 1:
      return &sounds.Set(kLandCrashSet);
    case 2:
      return &sounds.Set(kWaterCrashSet);
    case 3:
      return &sounds.Set(kCrashSet);
    case 4:
      return ChooseCrash(sounds.Crashes(CrashSoundKind::Wood));
    case 5:
      return ChooseCrash(sounds.Crashes(CrashSoundKind::Building));
    case 6:
      return ChooseCrash(sounds.Crashes(CrashSoundKind::Armor));
    default:
      return nullptr;
  }
}

// The volume is passed apart from the parameters because callers scale it for a listener inside.
// The name is a bare pointer into the parameters' string, so they must outlive the returned start.
SoundStart StartOf(const SoundPars& pars, const Transport& vehicle, const Vector3& position,
                   float volume, SoundPlayback playback) {
  SoundStart start;
  start.name = pars.name.CStr();
  start.owner = &vehicle;
  start.position = position;
  start.velocity = vehicle.CurrentState().Speed();
  start.volume = volume;
  start.frequency = pars.frequency;
  start.distance = pars.distance;
  start.playback = playback;
  return start;
}

}  // namespace
}  // namespace transport_sound

// --- the start and stop sound
// ------------------------------------------------------------------------

void StartStopHolder::Update(Transport& vehicle) {
  using namespace transport_sound;
  // Done before the early returns below, so a sound already playing follows the vehicle even on
  // steps that decide nothing new.
  if (wave != nullptr) {
    wave->MoveTo(vehicle.CurrentState().Position(), Vector3(0.0f, 0.0f, 0.0f));
    if (playing && wave->IsFinished()) {
      playing = false;
      finished = true;
    }
  }
  // The first update only records the current state, so a vehicle that first appears with its
  // engine running makes no start sound.
  if (!initialized) {
    lastEngineOff = vehicle.engineOff;
    lastInside = ListenerInside(vehicle);
    initialized = true;
    return;
  }
  const int32_t engineHit = vehicle.EngineHitPoint();
  // Returning here leaves lastEngineOff as it was: if the damage later drops below the limit and
  // the engine state still differs, the switch is played then. A negative index skips the test.
  if (!IsKindOfClass(vehicle, "Plane") && engineHit >= 0 &&
      vehicle.GetHitPointDamage(engineHit) >= kBrokenEngine) {
    return;
  }
  // The engine's switch is handled first, with the listener's old side; a change of side in the
  // same step then replaces that sound by its counterpart. lastEngineOff is updated whether or not
  // a sound started, so a refused one isn't tried again.
  if (vehicle.engineOff != lastEngineOff) {
    Play(vehicle, vehicle.SelectEngineSoundPars(lastInside), lastInside, true);
    lastEngineOff = vehicle.engineOff;
  }
  const bool inside = ListenerInside(vehicle);
  if (inside != lastInside) {
    if (playing) Play(vehicle, vehicle.SelectEngineSoundPars(inside), inside, false);
    lastInside = inside;
  }
  // Play clears the finished flag, so a wave started in this same update survives; only one that
  // ran out without a successor is released.
  if (finished && wave != nullptr) {
    wave->Stop();
    wave.reset();
  }
}

// Returns true only if a new sound was started. On every false return the earlier wave and the
// flags are left untouched.
bool StartStopHolder::Play(Transport& vehicle, const SoundPars& pars, bool inside,
                           bool engineChanged) {
  using namespace transport_sound;
  SoundScene& scene = CurrentSoundScene();
  const Vector3 position = vehicle.CurrentState().Position();
  if (pars.name.IsEmpty() || pars.frequency <= kSilent || pars.volume <= kSilent) return false;
  if (!scene.IsAudible(position, pars.volume)) return false;
  const float volume = pars.volume * (inside ? vehicle.Type().insideSoundCoef : 1.0f);
  std::unique_ptr<PlayingSound> started =
      scene.Play(StartOf(pars, vehicle, position, volume, SoundPlayback::kOnce));
  if (started == nullptr) return false;
  // A start sound interrupted at share 0.3 lets the stop sound begin at 0.7, as if the engine had
  // only partly spun up; a change of listener side continues at 0.3. Without an earlier wave the
  // share counts as 1, so a switched engine's sound begins at 0.
  const float played = wave != nullptr ? wave->PlayedShare() : 1.0f;
  started->PlayFromShare(engineChanged ? 1.0f - played : played);
  // The old wave is stopped only after its share was read and the new one exists.
  if (wave != nullptr) wave->Stop();
  wave = std::move(started);
  playing = true;
  finished = false;
  return true;
}

// --- the vehicle's step
// -------------------------------------------------------------------------------

const SoundPars& Transport::SelectEngineSoundPars(bool inside) const {
  using namespace transport_sound;
  const int32_t set = inside ? (engineOff ? kEngineOffInside : kEngineOnInside)
                             : (engineOff ? kEngineOffOutside : kEngineOnOutside);
  return Type().Sounds().Set(set);
}

void Transport::Sound(bool inside, float deltaT) {
  using namespace transport_sound;
  const ProfilerScope scope("sndTr", "Transport::Sound");
  SoundScene& scene = CurrentSoundScene();
  const EntitySoundTables& sounds = Type().Sounds();
  const Matrix4 placed = CurrentState().Transform();
  const Vector3 soundPosition = placed.TransformPoint(Vector3(0.0f, 0.0f, 1.0f));
  const Vector3 speed = CurrentState().Speed();

  // Must come before the uses below: startStopHolder_ is called without a null test.
  CreateSoundHolders();
  // The continuous sounds, only where the scene has output (not on a
  // server) and somebody could hear them.
  if (scene.HasOutput() && scene.IsAudible(soundPosition, soundsMaxDistance)) {
    VehicleSoundInputs inputs;
    inputs.controllers = SoundControllerValues().Data();
    inputs.inside = inside;
    if (!inside) CurrentVehicleWorld().GetSoundObstruction(*this, inputs.obstruction, inputs.occlusion);
    inputs.position = soundPosition;
    inputs.speed = speed;
    inputs.orientation = placed.orientation;
    inputs.listenersVehicle = CrewMemberOf(CurrentVehicleWorld().CameraUnit()) != nullptr;
    inputs.deltaT = deltaT;
    inputs.nowMs = static_cast<int32_t>(CurrentEntityWorld().GetGameTime().Milliseconds());
    const AutoArray<AutoArray<SoundParsEx>>& groups = Type().sounds;
    // Holder i belongs to sound group i, so both lists must keep the same order; the loop ends
    // with the shorter one. Each group gets its own random number.
    for (int32_t i = 0; i < soundsHolders_.Size() && i < groups.Size(); ++i) {
      soundsHolders_[i]->UpdateSubmixWaves(groups[i], *this, inputs, GlobalRandomGenerator().RandomFloat());
    }
  }
  // Stands outside the output and distance test above, so the remembered engine state and listener
  // side keep up even while nothing can be heard.
  startStopHolder_->Update(*this);

  const SoundPars& alarm = sounds.Set(kDamageSet);
  const Vector3 damagePoint = placed.TransformPoint(Type().DamagePoint());
  if (damageAlarm && !alarm.name.IsEmpty() &&
      (inside || scene.IsAudible(soundPosition, alarm.volume))) {
    // The looped wave is started once and then reused; if the scene gave none, the next step that
    // gets here asks again.
    if (damageAlarmWave_ == nullptr) {
      damageAlarmWave_ =
          scene.Play(StartOf(alarm, *this, damagePoint, alarm.volume, SoundPlayback::kLooped));
    }
    if (damageAlarmWave_ != nullptr) {
      float obstruction = 1.0f;
      float occlusion = 1.0f;
      CurrentVehicleWorld().GetSoundObstruction(*this, obstruction, occlusion);
      damageAlarmWave_->SetVolume(alarm.volume, alarm.frequency);
      damageAlarmWave_->MoveTo(damagePoint, speed);
      damageAlarmWave_->SetObstruction(obstruction, occlusion, deltaT);
    }
  } else if (!damageAlarm && damageAlarmWave_ != nullptr) {
    damageAlarmWave_->Stop();
    damageAlarmWave_.reset();
  }

  if (getInOutWave_ != nullptr) {
    float obstruction = 1.0f;
    float occlusion = 1.0f;
    CurrentVehicleWorld().GetSoundObstruction(*this, obstruction, occlusion);
    getInOutWave_->MoveTo(CurrentState().Position(), speed);
    getInOutWave_->SetObstruction(obstruction, occlusion, deltaT);
  }

  if (crashSoundKind != 0) {
    const int64_t now = CurrentEntityWorld().GetGameTime().Milliseconds();
    // With the last crash at 5000 ms, a request at 6000 is dropped and one at 6001 is accepted.
    // The sum is made in 64 bits so it can't overflow. The time is stamped even when no sound is
    // then found or heard.
    if (now > static_cast<int64_t>(crashSoundTime) + kCrashPeriodMs) {
      crashSoundTime = static_cast<int32_t>(now);
      const SoundPars* const crash = CrashSound(sounds, crashSoundKind);
      if (crash != nullptr && !crash->name.IsEmpty() &&
          scene.IsAudible(soundPosition, crash->distance)) {
        const float volume =
            crash->volume * crashSoundVolume * (inside ? Type().insideSoundCoef : 1.0f);
        crashWave_ =
            scene.Play(StartOf(*crash, *this, soundPosition, volume, SoundPlayback::kOnce));
      }
    }
    // Cleared whether the request was played or dropped, so a crash within the waiting time is not
    // heard later.
    crashSoundKind = 0;
  }

  for (int32_t i = 0; i < TurretCount(); ++i) GetTurret(i).UpdateServoSound(inside, soundPosition);
  CrewSoundFunc crew(deltaT, *this);
  FindCrew(crew);
  EntityAIFull::Sound(inside, deltaT);
}

// Clearing the holders destroys the continuous sounds' state, so Sound calls CreateSoundHolders
// before it uses them again.
void Transport::UnloadSound() {
  SuspendSound();
  crashWave_.reset();
  soundsHolders_.Clear();
  soundsMaxDistance = 0.0f;
  for (int32_t i = 0; i < TurretCount(); ++i) GetTurret(i).StopServoSound();
}
