// The character's body sounds, stepped after its simulation: pain, the
// vegetation rustle, steps, the equipment and weapon rattle and breathing,
// each held as a source of the sound scene while it plays. The state the
// step keeps (the slide request, the indoor flag, the next pain time) is
// kept on a server without sound output too.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "entities/person_brain.h"
#include "entities/proxy_types.h"
#include "game/characters/man/man.h"
#include "game/inventory/clothing.h"

namespace man_sound {
namespace {

// Sliding slower than this (m/s) is no slide any more.
constexpr float kSlideSoundSpeed = 0.1f;
// Steps, rustle and rattle are only asked for this near a listener.
constexpr float kMovementHearingDistance = 100.0f;
// The rustle goes on this long after the last touch of a bush.
constexpr float kVegetationRustleSeconds = 0.5f;
constexpr float kPainZoneBodyChance = 0.9f;
constexpr float kHeadTooHurtForPain = 0.9f;
constexpr float kPainDamageThreshold = 0.1f;
constexpr float kSilentVolume = 0.001f;
// The listener's own breath sits this far above and in front of his eyes.
constexpr float kOwnBreathAbove = 0.2f;
constexpr float kOwnBreathAhead = 0.3f;
constexpr int32_t kSideCivilian = 3;
constexpr int32_t kSideUnknown = 4;
// The curve of the scene's bank that body sounds fade by.
constexpr int32_t kBodySoundCurve = 3;

const char* const kSlideEnvironment = "slide";

// Each start draws its own loudness within 70 % to 100 % of the entry's.
float StartVolume(float volume) { return (0.7f + 0.3f * RandomFloat()) * volume; }

SoundStart StartOf(const SoundPars& pars, const Man& man, const Vector3& position, float volume,
                   SoundPlayback playback) {
  SoundStart start;
  start.name = pars.name.CStr();
  start.owner = &man;
  start.position = position;
  start.velocity = man.ManState().Speed();
  start.volume = volume;
  start.frequency = pars.frequency;
  start.distance = pars.distance;
  start.playback = playback;
  return start;
}

// A source for the entry: an already playing one of the same name moves
// along, another is started when the place is heard at the entry's
// distance; anything else releases it.
void PlayOrRelease(ManSoundSource& source, const SoundPars* pars, const Man& man, const Vector3& position,
                   SoundPlayback playback) {
  SoundScene& scene = CurrentSoundScene();
  if (pars == nullptr || pars->name.IsEmpty() || !scene.IsAudible(position, pars->distance)) {
    source.Release();
    return;
  }
  if (source.IsPlaying() && source.Name() == pars->name) {
    source.Sound()->MoveTo(position, man.ManState().Speed());
    return;
  }
  source.Take(scene.Play(StartOf(*pars, man, position, StartVolume(pars->volume), playback)), pars->name);
}

const HitDamageGroup* ZoneGroup(const HitDamageSounds& set, const char* zone) {
  for (const HitDamageGroup& group : set.groups) {
    if (strcasecmp(group.name.CStr(), zone) == 0) return &group;
  }
  return nullptr;
}

bool IsInteriorSurface(const RString& surface) {
  return surface.GetLength() > 4 && strncasecmp(surface.CStr(), "int_", 4) == 0;
}

}  // namespace
}  // namespace man_sound

float Man::BreathIntensity(float tiredness, float reserve, float held) {
  const float exertion = std::max(tiredness, (1.0f - reserve) * (1.0f - held));
  if (exertion < 0.2f) return 0.0f;
  return std::min((exertion - 0.2f) * 1.25f, 1.0f);
}

void Man::ReleaseSounds() {
  breathSound.Release();
  stepSound.Release();
  equipmentSound.Release();
  weaponSound.Release();
  painSound.Release();
  vegetationSound.Release();
}

const char* Man::PainZone(float draw) const {
  if (draw < man_sound::kPainZoneBodyChance) return "body";
  const ManType& type = Type();
  const float body = GetHitPointDamage(type.hitBodyIndex);
  if (GetHitPointDamage(type.hitLegsIndex) > body) return "legs";
  if (GetHitPointDamage(type.hitHandsIndex) > body) return "hands";
  return "body";
}

void Man::SoundPain(Time now) {
  const HitDamageSounds* const set = HitSoundSet();
  if (IsDestroyed() || now < nextPainSoundTime || set == nullptr) return;
  if (std::min(GetDamage(), 1.0f) <= man_sound::kPainDamageThreshold) return;
  if (GetHitPointDamage(Type().hitHeadIndex) > man_sound::kHeadTooHurtForPain) return;
  const HitDamageGroup* const group = man_sound::ZoneGroup(*set, PainZone(RandomFloat()));
  if (group == nullptr || group->entries.Size() == 0) {
    painSound.Release();
    return;
  }
  const int32_t count = group->entries.Size();
  const HitDamageEntry& entry = group->entries[std::min(static_cast<int32_t>(RandomFloat() * count), count - 1)];
  const Vector3 position = ManState().Position();
  if (entry.pars.name.IsEmpty() || !CurrentSoundScene().IsAudible(position, entry.pars.distance)) {
    painSound.Release();
    return;
  }
  SoundStart start = man_sound::StartOf(entry.pars, *this, position, man_sound::StartVolume(entry.pars.volume),
                                        SoundPlayback::kOnce);
  painSound.Take(CurrentSoundScene().Play(start), entry.pars.name);
  // The entry's first two numbers are the range of the pause before the
  // next pain sound.
  const float low = std::min(entry.values[0], entry.values[1]);
  const float high = std::max(entry.values[0], entry.values[1]);
  nextPainSoundTime = now.AddSeconds(std::max(low + (high - low) * RandomFloat(), 0.0f));
}

void Man::SoundMovement(Time now) {
  const ManVisualState& state = ManState();
  if (!CurrentSoundScene().IsAudible(state.Position(), man_sound::kMovementHearingDistance)) return;
  const ManType& type = Type();
  // Vegetation rustle while a bush was touched lately.
  if (vegetationContactTime <= now && now.Diff(vegetationContactTime) < man_sound::kVegetationRustleSeconds) {
    if (vegetationSound.IsPlaying()) {
      vegetationSound.Sound()->MoveTo(state.Position(), state.Speed());
    } else if (const WeightedSound* const rustle = PickWeighted(type.vegetationSounds, RandomFloat())) {
      man_sound::PlayOrRelease(vegetationSound, &rustle->pars, *this, state.Position(), SoundPlayback::kOnce);
    }
  } else {
    vegetationSound.Release();
  }
  // The step sound of the surface, the movement and the footwear.
  const Vector3 stepAt = touchingGroundSaved ? contactPoint : state.Position();
  const RString footwear = WearerStepSoundType(*this);
  const SoundPars& step =
      type.Sounds().GetEnvironSound(surfaceName.CStr(), soundEnvironment.CStr(), footwear.CStr());
  man_sound::PlayOrRelease(stepSound, &step, *this, stepAt, SoundPlayback::kOnce);
  // The equipment rattle of the unit's side.
  if (const PersonBrain* const unit = AIUnit(); unit != nullptr && Side() != man_sound::kSideUnknown) {
    const char* const key = Side() == man_sound::kSideCivilian ? "civilian" : "soldier";
    man_sound::PlayOrRelease(equipmentSound, PickEquipmentSound(key, soundEnvironment.CStr()), *this,
                             state.Position(), SoundPlayback::kOnce);
  }
  // The primary weapon's rattle.
  const int32_t shoulder = CurrentInventorySlots().FindSlot("Shoulder");
  if (shoulder >= 0 && FindAttachment(shoulder) != nullptr) {
    man_sound::PlayOrRelease(weaponSound, PickGearSound("primary", soundEnvironment.CStr()), *this,
                             state.Position(), SoundPlayback::kOnce);
  }
}

void Man::SoundBreath(bool listener) {
  if (IsDead() || IsInWater() || painSound.IsPlaying()) {
    breathSound.Release();
    return;
  }
  const float intensity = BreathIntensity(tired, breathReserve, holdBreath);
  const SoundPars breath = Type().ChooseBreathSound(soundVariant, intensity);
  const ManVisualState& state = ManState();
  Vector3 at = state.Position();
  if (listener) {
    const Matrix4& frame = state.Transform();
    at = EyePoint(frame) + frame.orientation.Up() * man_sound::kOwnBreathAbove +
         frame.orientation.Direction() * man_sound::kOwnBreathAhead;
  }
  const float volume = intensity * breath.volume;
  if (breath.name.IsEmpty() || !(volume > man_sound::kSilentVolume) ||
      !CurrentSoundScene().IsAudible(at, breath.distance)) {
    breathSound.Release();
    return;
  }
  if (breathSound.IsPlaying() && breathSound.Name() == breath.name) {
    breathSound.Sound()->MoveTo(at, state.Speed());
    breathSound.Sound()->SetVolume(volume, breath.frequency);
    return;
  }
  breathSound.Take(CurrentSoundScene().Play(man_sound::StartOf(breath, *this, at, volume, SoundPlayback::kLooped)),
                   breath.name);
}

void Man::Sound(bool cameraEntity, float deltaT) {
  const ProfilerScope scope("snMan", "Man::Sound");
  if (IsDestroyed() || IsDead()) return;
  // The slide's sound is asked for once when it starts and stopped when
  // the slide ends.
  if (slideSpeed <= man_sound::kSlideSoundSpeed) {
    if (slideSoundPlaying) {
      slideSoundPlaying = false;
      stepSound.Release();
    }
  } else {
    soundEnvironment = man_sound::kSlideEnvironment;
    stepSoundWanted = !slideSoundPlaying;
    slideSoundPlaying = true;
  }
  SoundScene& scene = CurrentSoundScene();
  indoorSound = man_sound::IsInteriorSurface(surfaceName) && scene.HearsInteriors() ? 1.0f : 0.0f;
  const Time now = CurrentEntityWorld().GetGameTime();
  SoundPain(now);
  if (stepSoundWanted) {
    SoundMovement(now);
    stepSoundWanted = false;
    soundEnvironment = InternedString();
    stepSoundIndex = 0;
  }
  SoundBreath(cameraEntity);
  for (ManSoundSource* const source :
       {&stepSound, &breathSound, &equipmentSound, &weaponSound, &painSound, &vegetationSound}) {
    PlayingSound* const playing = source->Sound();
    if (playing == nullptr) continue;
    playing->SetSoundCurve(man_sound::kBodySoundCurve);
    if (indoorSound > 0.01f) playing->SetMode(kSoundModeInterior);
  }
}
