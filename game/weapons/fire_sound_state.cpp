/*
 * Plays and tracks the sounds of a weapon's muzzle: the shot, its delayed tail, the dry sound and
 * the prepare sound. PlayFireSound is the entry for a shot: it refreshes the environment values
 * where the mode uses sound sets, then PlayShot starts or moves the shot sound and usually counts
 * the shot towards a tail. Update, called as time goes on, uses up those counted tails and moves
 * the sounds still playing with the muzzle. The position and reload time stored by PlayShot are
 * read later by the tail code, so a shot has to come before its tail.
 */
#include "game/weapons/fire_sound_state.h"

#include "config/readers/sound_pars.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "game/weapons/muzzle_type.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/environment.h"
#include "landscape/landscape.h"

namespace fire_sound_state_impl {
namespace {

// A squared distance: 0.1 is a move of about 0.32, below which the environment values are kept.
constexpr float kSameEnvironmentSquared = 0.1f;
// Outdoor values are full up to this height above the surface, then fall in a straight line to
// zero over kEnvironmentFade, so they are gone at 165.
constexpr float kEnvironmentHeight = 15.0f;
constexpr float kEnvironmentFade = 150.0f;
// Above these a vehicle's inside view, and a character's indoor value,
// make a shot heard as indoors.
constexpr float kInsideView = 0.5f;
constexpr float kIndoors = 0.01f;

// The caller owns the returned sound. It may be null, which callers take as nothing playing.
std::unique_ptr<PlayingSound> Start(const SoundPars& pars, const Object* owner, const Vector3& at,
                                    const Vector3& velocity, SoundPlayback playback) {
  SoundStart start;
  start.name = pars.name.CStr();
  start.owner = owner;
  start.position = at;
  start.velocity = velocity;
  start.volume = pars.volume;
  start.frequency = pars.frequency;
  start.distance = pars.distance;
  start.playback = playback;
  return CurrentSoundScene().Play(start);
}

// A mode's one-off sound as the weapons state keeps it.
class HeldModeSound final : public WeaponStateSound {
 public:
  // The sound must not be null, as MoveTo and Stop use it unchecked; PlayWeaponModeSound tests it
  // before wrapping it.
  explicit HeldModeSound(std::unique_ptr<PlayingSound> sound) : sound_(std::move(sound)) {}
  void MoveTo(const Vector3& position, const Vector3& speed) override { sound_->MoveTo(position, speed); }
  void Stop() override { sound_->Stop(); }

 private:
  std::unique_ptr<PlayingSound> sound_;
};

// A finished sound is let go here instead of moved. For shotWave this matters beyond tidiness:
// PlayShot starts a new sound only when that pointer is null.
void Follow(std::unique_ptr<PlayingSound>& wave, const Vector3& at, const Vector3& speed) {
  if (wave == nullptr) return;
  if (wave->IsFinished()) {
    wave.reset();
    return;
  }
  wave->MoveTo(at, speed);
}

}  // namespace
}  // namespace fire_sound_state_impl

// The order matches the indices UpdateEnvironment fills in envValues, 0 for interior to 5 for sea;
// change both together.
const std::array<const char*, FireSoundState::kEnvironmentCount> FireSoundState::kEnvironmentNames = {
    "interior", "meadows", "forest", "houses", "trees", "sea"};

// Like the other readers below, this gives 0 when no landscape is loaded, so callers need no check
// of their own.
float SoundEnvironment::Value(const Vector3& position, int32_t kind) const {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->EnvValue(position, static_cast<EnvType>(kind)) : 0.0f;
}

float SoundEnvironment::Trees(const Vector3& position) const {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->InterpolateGridValue(position) : 0.0f;
}

float SoundEnvironment::SurfaceY(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float SoundEnvironment::RoadY(float x, float z) const {
  Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->RoadSurfaceY(x, z, nullptr, nullptr, nullptr, 0, nullptr) : 0.0f;
}

void FireSoundState::Update(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& muzzlePosition,
                            const Vector3& speed) {
  using fire_sound_state_impl::Follow;
  PlayTailOf(GlobalGameTime, context, mode, RandomFloat());
  Follow(shotWave, muzzlePosition, speed);
  Follow(tailWave, muzzlePosition, speed);
  Follow(dryWave, muzzlePosition, speed);
  Follow(prepareWave, muzzlePosition, speed);
}

// Only the first shot of a run sets the delay; later shots leave tailStart alone, so steady fire
// does not keep pushing the tail back. The count stops at kMaxTails, which bounds how many tails
// can follow a long burst.
void FireSoundState::CountShot(Time now) {
  if (tailCount == 0) tailStart = now.AddSeconds(kTailDelay);
  if (tailCount < kMaxTails) ++tailCount;
}

void FireSoundState::PlayTailAt(Time now, const SoundPars* tail, const Object* owner, float random,
                                const Vector3& at) {
  // Three conditions must hold: the delay after the first counted shot has passed, a tail is still
  // owed, and the gap since the last tail is over. Both times are compared strictly, so a tail
  // never starts at the exact moment stored.
  if (!(now > tailStart) || tailCount <= 0 || !(now > nextTail)) return;
  if (tail != nullptr && tail->name.GetLength() > 0) {
    tailWave = fire_sound_state_impl::Start(*tail, owner, at, Vector3(0.0f, 0.0f, 0.0f), SoundPlayback::kOnce);
  }
  // The tail is used up even when there was no sound to play, so the count still runs down for
  // weapons without one.
  --tailCount;
  // With random from 0 to 1 the gap is 0.1 to 1 times the reload time: a reload time of 0.2 and a
  // random of 0.5 give 0.55 x 0.2 = 0.11 seconds.
  nextTail = now.AddSeconds((random * 0.9f + 0.1f) * reloadTime);
}

void FireSoundState::PlayTailOf(Time now, const TurretContextEx& context, const WeaponModePtr& mode, float random,
                                const SoundEnvironment& environment) {
  // The tail's sound comes from the top of the gunner's hierarchy, not from the gunner, so a
  // gunner attached to something larger uses the sound of that.
  Entity* const top = context.gunner != nullptr ? context.gunner->HierarchyRoot() : nullptr;
  if (top == nullptr || !top->IsKindOf(NetworkObjectKind::EntityAIFull)) {
    PlayTail(now, nullptr, nullptr, random);
    return;
  }
  const auto& armed = static_cast<const EntityAIFull&>(*top);
  const SoundPars& tail = armed.GetWeaponSoundPars(context, mode);
  // The ground is read only for a tail that plays.
  if (tail.name.GetLength() == 0 || !(now > tailStart) || tailCount <= 0 || !(now > nextTail)) {
    PlayTail(now, &tail, &armed, random);
    return;
  }
  // Keeps the stored x and z but takes the height of the road surface, so the tail starts on the
  // ground below the weapon.
  const Vector3 under(position.x, environment.RoadY(position.x, position.z), position.z);
  PlayTailAt(now, &tail, &armed, random, under);
}

void FireSoundState::PlayOnState(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                                 const SoundPars& pars) {
  if (pars.name.GetLength() == 0) return;
  position = entity.GetWeaponPositionWorld(context, mode);
  const Vector3 velocity = entity.CurrentState().Speed();
  // The scene cannot rewind a sound: a fresh one plays from its start and
  // the one before stops as it is let go.
  dryWave = fire_sound_state_impl::Start(pars, &entity, position, velocity, SoundPlayback::kOnce);
  // The sound is sent to the network only if it started here and the local player controls the
  // entity; otherwise other machines playing the same sound would send it again.
  if (dryWave == nullptr || !entity.IsControlledByLocalPlayer()) return;
  const Vector3 at = position;
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
    return senders.PlaySound(pars.name.CStr(), at, velocity, pars.volume, pars.frequency, pars.distance);
  });
}

void FireSoundState::PlayPrepare(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                                 float random) {
  const MuzzleType* const type = GetMuzzleType(mode);
  if (type == nullptr) return;
  position = entity.GetWeaponPositionWorld(context, mode);
  // The earlier prepare sound is stopped before the new one is chosen, so it ends even when the
  // choice turns out to be empty.
  StopPrepare();
  // The loaded sound needs a magazine, a weapons state and a muzzle ready to fire; lacking one of
  // these, the dry set is used. The weapons pointer is tested before IsReadyToFire is called with
  // the context.
  const bool loaded = GetMagazine(mode) != nullptr && context.weapons != nullptr && entity.IsReadyToFire(context, mode);
  const SoundPars* const pars = (loaded ? type->prepSoundLoaded : type->prepSoundDry).SelectRandom(random);
  if (pars == nullptr || pars->name.GetLength() == 0) return;
  prepareWave =
      fire_sound_state_impl::Start(*pars, &entity, position, entity.CurrentState().Speed(), SoundPlayback::kOnce);
}

bool FireSoundState::IsInside(const EntityAIFull& shooter) {
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  if (camera != nullptr && camera->IsKindOf(NetworkObjectKind::EntityAIFull)) {
    // A vehicle carrying the camera hears its own shots inside while its
    // inside view shows.
    if (const std::optional<float> view = static_cast<const EntityAIFull*>(camera)->InsideViewValue()) {
      // While the camera's object reports an inside view value, that alone decides: a shot by
      // another shooter is heard as outside, whatever that shooter's own interior value.
      return camera == &shooter && *view > fire_sound_state_impl::kInsideView;
    }
  }
  return shooter.SoundInterior() > fire_sound_state_impl::kIndoors;
}

void FireSoundState::PlayShot(const Object& shooter, const WeaponModeType& record, int32_t variant, const Vector3& at,
                              const Vector3& velocity, Time now, float random) {
  // These three are stored before any early return, so they describe the latest shot even when it
  // starts no sound.
  position = at;
  reloadTime = record.reloadTime;
  source = ObjectLink(const_cast<Object*>(&shooter));
  if (!record.soundSetShot.empty()) {
    const AutoArray<RString>* const sets = record.GetSoundSetShotVariant(variant);
    if (sets == nullptr || sets->Size() == 0) return;
    // One slot per sound set of the variant. A set that is not audible keeps what its slot held,
    // and the shot is counted for a tail all the same.
    builders.resize(static_cast<size_t>(sets->Size()));
    for (int32_t i = 0; i < sets->Size(); ++i) {
      // A builder is kept while its sound set stays the same.
      if (!CurrentSoundScene().IsAudible(at, 1.0f)) continue;
      builders[static_cast<size_t>(i)] = (*sets)[i];
    }
    CountShot(now);
    return;
  }
  if (record.soundBegin.empty()) return;
  if (shotWave != nullptr) {
    // A continuous sound goes on playing; another shot restarts it.
    if (record.soundContinuous) return;
    shotWave->MoveTo(at, velocity);
    CountShot(now);
    return;
  }
  const SoundChoices* const choices = record.GetSoundBeginVariant(variant);
  const SoundPars* const pars = choices != nullptr ? choices->SelectRandom(random) : nullptr;
  if (pars == nullptr || pars->name.GetLength() == 0) return;
  shotWave = fire_sound_state_impl::Start(*pars, &shooter, at, velocity,
                                          record.soundContinuous ? SoundPlayback::kLooped : SoundPlayback::kOnce);
  // A looped sound runs on between shots, so on this path it is owed no tail.
  if (record.soundContinuous) return;
  CountShot(now);
}

void FireSoundState::StopPrepare() {
  if (prepareWave != nullptr) prepareWave->Stop();
  prepareWave.reset();
}

// Only the sounds and builders go; the tail count and its times stay as they were.
void FireSoundState::ReleaseSounds() {
  shotWave.reset();
  tailWave.reset();
  dryWave.reset();
  prepareWave.reset();
  builders.clear();
}

void FireSoundState::UpdateEnvironment(const Vector3& at, const SoundEnvironment& environment, float interior) {
  using namespace fire_sound_state_impl;
  // The distance is measured from where the values were last worked out, not from the last call,
  // so many small steps still add up to a refresh. Until then the interior value is kept along
  // with the others.
  if (envValues.size() == kEnvironmentCount && (envPosition - at).SquaredSize() <= kSameEnvironmentSquared) return;
  envPosition = at;
  envValues.assign(kEnvironmentCount, 0.0f);
  envValues[0] = interior;
  envValues[1] = environment.Value(at, EnvMeadow);
  envValues[2] = environment.Value(at, EnvForest);
  envValues[3] = environment.Value(at, EnvHouses);
  envValues[4] = environment.Trees(at);
  envValues[5] = environment.Value(at, EnvSea);
  // The small start value avoids a division by zero where every outdoor value is 0. Meadow 0.6 and
  // forest 0.2 sum to 0.801 and become about 0.75 and 0.25. Interior, at index 0, is left out of
  // both the sum and the height fade.
  float sum = 0.001f;
  for (int32_t i = 1; i < kEnvironmentCount; ++i) sum += envValues[static_cast<size_t>(i)];
  for (int32_t i = 1; i < kEnvironmentCount; ++i) envValues[static_cast<size_t>(i)] /= sum;
  const float height = at.y - environment.SurfaceY(at.x, at.z);
  if (height > kEnvironmentHeight) {
    // At a height of 90 this is 1 - 75 / 150 = 0.5; the max holds it at 0 from 165 upwards, where
    // it would turn negative.
    const float keep = std::max(1.0f - (height - kEnvironmentHeight) / kEnvironmentFade, 0.0f);
    for (int32_t i = 1; i < kEnvironmentCount; ++i) envValues[static_cast<size_t>(i)] *= keep;
  }
}

FireSoundState* FireSoundOf(const WeaponModePtr& mode) {
  Muzzle* const muzzle = GetMuzzle(mode);
  // Gives null for a missing muzzle, an empty fireSound or one of another type, so callers must
  // test the result.
  return muzzle != nullptr ? dynamic_cast<FireSoundState*>(muzzle->fireSound.Get()) : nullptr;
}

void PlayWeaponModeSound(const WeaponModePtr& mode, EntityAIFull* entity, const TurretContextEx& context,
                         const SoundPars& pars, float random) {
  using namespace fire_sound_state_impl;
  if (pars.name.GetLength() == 0) return;
  const EntityAI* const weapon = mode.GetWeapon();
  if (entity == nullptr && weapon == nullptr) return;
  const Vector3 at = entity != nullptr ? entity->GetWeaponPositionWorld(context, mode) : weapon->CurrentState().Position();
  const Vector3 velocity = entity != nullptr ? entity->CurrentState().Speed() : weapon->CurrentState().Speed();
  // A copy is detuned so the shared parameters stay unchanged. A random from 0 to 1 scales the
  // frequency by 0.95 to 1.05, which keeps repeated sounds from being identical.
  SoundPars detuned = pars;
  detuned.frequency *= random * 0.1f + 0.95f;
  std::unique_ptr<PlayingSound> played = Start(detuned, entity, at, velocity, SoundPlayback::kOnce);
  if (played == nullptr || context.weapons == nullptr) return;
  // The weapons state takes ownership, and the sound it held before is replaced.
  context.weapons->secondSound = std::make_unique<HeldModeSound>(std::move(played));
}

void PlayFireSound(FireSoundState& state, EntityAIFull& shooter, const TurretContextEx& context,
                   const WeaponModePtr& mode, int32_t variant) {
  const WeaponModeType* const record = GetModeType(mode);
  if (record == nullptr) return;
  const Vector3 at = shooter.GetWeaponPositionWorld(context, mode);
  // The environment is worked out only for modes with sound sets, and before PlayShot fills the
  // builders.
  if (!record->soundSetShot.empty()) state.UpdateEnvironment(at, SoundEnvironment(), shooter.SoundInterior());
  state.PlayShot(shooter, *record, variant, at, shooter.CurrentState().Speed(), GlobalGameTime, RandomFloat());
}
