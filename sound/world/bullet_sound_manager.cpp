/*
 * Follows projectiles that fly towards the listener and plays a crack or a fly-by once they pass
 * him or stop. Add sorts a new projectile by speed into the supersonic or the subsonic list, and
 * Simulate steps both lists; a step that returns false drops its element, with or without a sound.
 * A supersonic projectile that slows down moves to the subsonic list if its line of flight runs
 * close enough to the listener. Crack and FlyBy play the ammunition's sound sets where it has them
 * and its single configured sounds otherwise.
 */
#include "sound/world/bullet_sound_manager.h"

#include <utility>

#include "core/math/matrix4.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/environment.h"
#include "landscape/landscape.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/definitions/sound_object.h"
#include "world/environment_values.h"

namespace {

// Speeds and distances are compared squared, which saves the square root; exactly 330 still counts
// as subsonic.
constexpr float kSupersonicSquared = 330.0f * 330.0f;
constexpr float kNearSquared = 5.0f * 5.0f;
constexpr float kMovingSquared = 1.0f;
constexpr float kFarCrack = 20.0f;
constexpr int32_t kBulletCategory = 8;

Vector3 VelocityOf(const Entity& projectile) {
  return projectile.CurrentState().Speed();
}

bool IsMoving(const Vector3& velocity) {
  return velocity.SquaredSize() >= kMovingSquared;
}

bool IsSupersonic(const Vector3& velocity) {
  return velocity.SquaredSize() > kSupersonicSquared;
}

// Whether the listener still lies ahead of a point moving along direction.
bool Ahead(const Vector3& direction, const Vector3& position, const Vector3& listener) {
  // A listener exactly abreast gives 0 and counts as passed, and so does a zero direction.
  return (listener - position).Dot(direction) > 0.0f;
}

// The point of the projectile's line of flight nearest the listener.
Vector3 ClosestPoint(const Entity& projectile, const Vector3& listener) {
  const Matrix4 frame = projectile.GetTransform();
  const Vector3 forward = frame.orientation.Direction();
  // Projects the listener onto the forward axis: from the origin facing +z, a listener at (3, 0,
  // 40) gives (0, 0, 40), 3 m from him. The result is not clamped, so it may lie behind the
  // projectile, which the steps rely on once it has flown past.
  return frame.position + forward * (listener - frame.position).Dot(forward);
}

// A stopped bullet cracks the louder the farther it stopped, from half at
// the listener to full past 33 m.
float StopVolumeFactor(float distance) {
  if (distance < 0.1f) return 0.5f;
  if (distance > 33.0f) return 1.0f;
  // The factor is 1 / 32.9, the width of the ramp, so both ends meet the constants above: 16.55 m
  // gives (0.5 + 1) * 0.5 = 0.75.
  return ((distance - 0.1f) * 0.030395137f + 1.0f) * 0.5f;
}

// The person under the camera hears from inside: the world reports no
// interior factor for him yet, so every crack is heard as outside.
float InteriorValue() {
  return 0.0f;
}

void CrackVariables(const Vector3& position, float distance, float speed,
                    float (&values)[WorldBulletSounds::kVariableCount]) {
  const Landscape* const landscape = EnvironmentLandscape();
  const auto env = [&](EnvType type) {
    return landscape != nullptr ? landscape->EnvValue(position, type) : 0.0f;
  };
  // The order must follow kVariableNames, as a name and its value share an index. Both meadow
  // names get the same value, and without a landscape the terrain values are 0.
  values[0] = speed;
  values[1] = distance;
  values[2] = env(EnvMeadow);
  values[3] = env(EnvMeadow);
  values[4] = env(EnvForest);
  values[5] = env(EnvHouses);
  values[6] = landscape != nullptr ? landscape->InterpolateGridValue(position) : 0.0f;
  values[7] = env(EnvSea);
  values[8] = InteriorValue();
}

// Opens a set's sound object at the position when the set's selection
// succeeds; complete: every shader must have found a sample.
void OpenSoundSet(Sound::SoundParams* set, const Vector3& position, const Vector3& velocity,
                  const float* values, int32_t count, bool complete) {
  SoundScene& scene = CurrentSoundScene();
  // Tested before the object is made, so a set out of range costs no allocation.
  if (!scene.IsSoundSetInRange(position, set)) return;
  const Ref<Sound::SoundObject> object = new Sound::SoundObject(set);
  const bool selected = values != nullptr
                            ? object->Select(WorldBulletSounds::kVariableNames, values, count)
                            : object->Select();
  // Returning here releases the object before the scene has seen it, so nothing is heard.
  if (!selected || (complete && !object->IsComplete())) return;
  object->SetSceneCategory(kBulletCategory);
  object->SetEveryFrame(true);
  object->SetVelocity(velocity);
  object->SetLoadAtOnce(true);
  object->SetPosition(position);
  scene.OpenObjectWave(object.Get(), nullptr);
}

// A configured sound played once at the position, heard up to its
// distance.
AbstractWave* OpenLegacy(const SoundPars& pars, const Vector3& position, const Vector3& velocity,
                         float volume) {
  SoundScene& scene = CurrentSoundScene();
  // Null means nothing to play, because the sound has no name or the listener is out of its range;
  // callers must test for it. On success the caller still has to add the wave to the scene.
  if (pars.name.IsEmpty() || !scene.IsInRange(position, pars.distance)) return nullptr;
  AbstractWave* const wave =
      scene.OpenPositionedWave(pars.name.CStr(), kBulletCategory, position, velocity, volume,
                               pars.frequency, pars.distance, 1.0f, 1.0f);
  if (wave == nullptr) return nullptr;
  wave->SetLoadAtOnce(true);
  wave->SetMatrixRefresh(true);
  return wave;
}

}  // namespace

const char* const WorldBulletSounds::kVariableNames[kVariableCount] = {
    "speed", "distance", "meadows", "meadow", "forest", "houses", "trees", "sea", "interior"};

WorldBulletSounds::WorldBulletSounds(std::function<Vector3()> listener,
                                     std::function<bool()> simulated)
    : listener_(std::move(listener)), simulated_(std::move(simulated)) {}

bool WorldBulletSounds::Approaching(const Entity& projectile, const Vector3& listener) {
  const Matrix4 frame = projectile.GetTransform();
  Matrix4 inverse;
  inverse.SetTransposedOrientation(frame);
  // In the projectile's own frame z runs along its flight, so a listener beside it, behind it or
  // only 0.3 m ahead is refused.
  return inverse.TransformPoint(listener).z > 0.5f;
}

void WorldBulletSounds::Add(Entity& projectile) {
  if (!simulated_()) return;
  const auto* const ammo = dynamic_cast<const AmmoType*>(projectile.GetEntityType());
  // Entities whose type is not ammunition are ignored.
  if (ammo == nullptr) return;
  const Vector3 listener = listener_();
  if (!Approaching(projectile, listener)) return;
  const Vector3 velocity = VelocityOf(projectile);
  if (IsSupersonic(velocity)) {
    // The velocity is kept because a stopped projectile no longer tells its direction or its speed
    // in flight.
    supersonic_.Add(Supersonic{velocity, ObjectLink(&projectile), ammo});
    return;
  }
  TrackSubsonic(projectile, ammo, listener);
}

void WorldBulletSounds::TrackSubsonic(Entity& projectile, const AmmoType* ammo,
                                      const Vector3& listener) {
  const Vector3 closest = ClosestPoint(projectile, listener);
  // The closest point is fixed here and not updated when the listener moves later. A projectile
  // whose line misses him by 5 m or more is never tracked as subsonic.
  if ((closest - listener).SquaredSize() < kNearSquared)
    subsonic_.Add(Subsonic{ObjectLink(&projectile), closest, ammo});
}

void WorldBulletSounds::Simulate() {
  ProfilerScope scope("simBSSound", "BulletSoundManager::Simulate");
  const Vector3 listener = listener_();
  // The elements kept move to the front, in order; a subsonic element
  // handed on is appended to the other list, which is stepped after.
  int32_t kept = 0;
  // Compacts in place: of A, B, C with B dropped, C moves from index 2 to 1, kept ends at 2 and
  // Resize cuts the rest. The index test avoids moving an element onto itself.
  for (int32_t i = 0; i < supersonic_.Size(); ++i) {
    if (!StepSupersonic(supersonic_[i], listener)) continue;
    if (kept != i) supersonic_[kept] = std::move(supersonic_[i]);
    ++kept;
  }
  supersonic_.Resize(kept);
  kept = 0;
  for (int32_t i = 0; i < subsonic_.Size(); ++i) {
    if (!StepSubsonic(subsonic_[i], listener)) continue;
    if (kept != i) subsonic_[kept] = std::move(subsonic_[i]);
    ++kept;
  }
  subsonic_.Resize(kept);
}

bool WorldBulletSounds::StepSupersonic(Supersonic& element, const Vector3& listener) {
  auto* const projectile = static_cast<Entity*>(element.projectile.Get());
  // The projectile is gone, so its element is dropped without a sound.
  if (projectile == nullptr) return false;
  const Vector3 velocity = VelocityOf(*projectile);
  const Vector3 position = projectile->GetTransform().position;
  if (IsMoving(velocity)) {
    if (!IsSupersonic(velocity)) {
      // This appends to the other list, so the element reference into supersonic_ stays valid
      // during the step.
      TrackSubsonic(*projectile, element.ammo, listener);
      return false;
    }
    if (Ahead(velocity, position, listener)) {
      // Refreshed each frame in flight, so that after a stop it holds the last known direction and
      // speed.
      element.velocity = velocity;
      return true;
    }
  } else if (Ahead(element.velocity, position, listener)) {
    // It stopped short of the listener.
    const float distance = position.Distance(listener);
    // The speed variable comes from the last flight velocity, while the sound itself gets the
    // present one, which is almost zero.
    Crack(*element.ammo, position, velocity, distance, element.velocity.Size(),
          StopVolumeFactor(distance));
    return false;
  }
  // Reached once the listener is no longer ahead, whether the projectile still flies or has
  // stopped beyond him. At 800 m/s and 50 frames a second it moves 16 m a frame, so its present
  // position may be well past him; the crack is placed at the nearest point of its line instead.
  const Vector3 closest = ClosestPoint(*projectile, listener);
  Crack(*element.ammo, closest, velocity, closest.Distance(listener), velocity.Size(), 1.0f);
  return false;
}

bool WorldBulletSounds::StepSubsonic(Subsonic& element, const Vector3& listener) {
  auto* const projectile = static_cast<Entity*>(element.projectile.Get());
  if (projectile == nullptr) return false;
  const Vector3 velocity = VelocityOf(*projectile);
  const Vector3 position = projectile->GetTransform().position;
  if (IsMoving(velocity)) {
    // Still approaching, so the element waits for a later frame.
    if (Ahead(velocity, position, listener)) return true;
    FlyBy(*element.ammo, element.closest, velocity);
    return false;
  }
  // A stopped projectile is heard only within 5 m of the listener, and is dropped either way.
  if ((position - listener).SquaredSize() >= kNearSquared) return false;
  // The sound comes from where the projectile lies, not from the point predicted when tracking
  // began.
  element.closest = position;
  FlyBy(*element.ammo, element.closest, velocity);
  return false;
}

void WorldBulletSounds::Crack(const AmmoType& ammo, const Vector3& position,
                              const Vector3& velocity, float distance, float speed,
                              float volumeFactor) {
  float values[kVariableCount];
  CrackVariables(position, distance, speed, values);
  const SoundSetList& sets = ammo.GetSoundSetSuperSonic();
  if (!sets.Empty()) {
    // Each set is tried on its own, so several may sound together. If none opens, the configured
    // sounds below are still not used, because having sets at all decides the branch.
    for (const Ref<Sound::SoundParams>& set : sets)
      OpenSoundSet(set.Get(), position, velocity, values, kVariableCount, false);
    return;
  }
  // Exactly 20 m still takes the near crack.
  const SoundPars& pars = distance > kFarCrack ? ammo.supersonicCrackFar : ammo.supersonicCrackNear;
  AbstractWave* const wave =
      OpenLegacy(pars, position, Vector3(0.0f, 0.0f, 0.0f), volumeFactor * pars.volume);
  if (wave == nullptr) return;
  SoundScene& scene = CurrentSoundScene();
  // The crack's wave gets the distance delay before it is added to the scene; the configured sound
  // in FlyBy is added without one.
  scene.ApplyDistanceDelay(wave);
  scene.AddWave(wave);
}

void WorldBulletSounds::FlyBy(const AmmoType& ammo, const Vector3& position,
                              const Vector3& velocity) {
  const SoundSetList& sets = ammo.GetSoundSetBulletFly();
  if (!sets.Empty()) {
    // Passing no values selects without variables, and the set plays only if its object is
    // complete, which a crack does not demand.
    for (const Ref<Sound::SoundParams>& set : sets)
      OpenSoundSet(set.Get(), position, velocity, nullptr, 0, true);
    return;
  }
  // One random number picks among the ammunition's fly-by sounds; null means there is none to
  // play.
  const SoundPars* const pars = ammo.SelectBulletFlySound(GlobalRandomGenerator().RandomFloat());
  if (pars == nullptr) return;
  if (AbstractWave* const wave = OpenLegacy(*pars, position, velocity, pars->volume))
    CurrentSoundScene().AddWave(wave);
}

// Forgets the tracked projectiles without playing anything for them.
void WorldBulletSounds::Clear() {
  supersonic_.Clear();
  subsonic_.Clear();
}
