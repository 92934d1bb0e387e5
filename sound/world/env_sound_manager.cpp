/*
 * Keeps the ambient loops and random one-shots in step with the listener's surroundings. Simulate
 * fills an array of environment values, then steps either the sound sets or, when there are none,
 * the older classes, and at last the map objects' own sounds. Both ways keep their running waves
 * in the same entries, one for each set or class by index. The shooting value is shared by the
 * whole program, since ValuesAt is static and sound expressions reach it through ProvideValue,
 * without a manager.
 */
#include "sound/world/env_sound_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "landscape/landscape.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_sound_system.h"
#include "world/environment_values.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace env_sounds {

// -80 dB: quieter than this is not played.
constexpr float kInaudible = 0.0001f;
// Squared, so that NotifyShot can compare distances without a root.
constexpr float kShotRadiusSquared = 500.0f * 500.0f;
constexpr int32_t kEnvironmentCategory = 64;
constexpr float kRandomRadius = 20.0f;
constexpr int kRandomSoundItems = 8;

float shooting = 1.0f;

Vector3 ListenerPosition() {
  const AbstractSoundSystem* const system = GetSoundSystem();
  return system != nullptr ? system->GetListenerPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

// The listener's front along the ground.
Vector3 HorizontalFront() {
  Matrix4 camera;
  Vector3 front(0.0f, 0.0f, 1.0f);
  // A camera direction of (0.48, -0.8, 0.36) is flattened to a length of 0.6 and scaled to (0.8,
  // 0, 0.6). Looking straight up or down leaves no length, and the fixed front is returned instead
  // of dividing by zero.
  if (TheWorldScene().CameraTransform(camera)) front = camera.orientation.Direction();
  front.y = 0.0f;
  const float size = front.Size();
  return size > 0.0f ? front * (1.0f / size) : Vector3(0.0f, 0.0f, 1.0f);
}

float ProvideValue(const Vector3& position, int32_t count, const SimpleExpressionCode* expression);

}  // namespace env_sounds

// The order is a contract with ValuesAt: expressions are compiled against these names but
// evaluated on a bare array, so a name and its value must share one index.
const char* const WorldEnvSounds::kVariableNames[kValueCount] = {
    "rain",     "night", "meadow", "trees",          "hills",       "houses",  "windy",
    "deadBody", "sea",   "forest", "altitudeGround", "altitudeSea", "daytime", "shooting"};

float WorldEnvSounds::ShootingValue() {
  return env_sounds::shooting;
}

// The time of the next random sound is kept, so a class that falls silent and comes back does not
// start its pause anew.
void WorldEnvSounds::Entry::Release() {
  if (!loop.IsNull()) loop->Unload();
  loop = nullptr;
  object = nullptr;
}

WorldEnvSounds::WorldEnvSounds(const ParamEntry* envSounds)
    : spatial_(std::make_unique<EnvSpatialSoundManager>(envSounds, LandscapeSpatialSoundWorld())) {
  // Sound sets come first: the classes are read only when no sets could be loaded.
  if (envSounds != nullptr && !sets_.LoadByKey(*envSounds, "soundSetEnvironment") &&
      envSounds->IsClass()) {
    for (int i = 0; i < envSounds->GetEntryCount(); ++i) {
      const ParamEntryPtr entry = envSounds->GetEntryByIndex(i);
      // ReadClass uses the volume entry without testing it, so a class lacking one must be passed
      // over here.
      if (!entry || !entry->IsClass() || !entry->FindEntry("volume")) continue;
      Class read;
      if (ReadClass(*entry, read)) classes_.push_back(std::move(read));
    }
    classes_.shrink_to_fit();
  }
  shootingTimer_ = kShootingRecovery;
  env_sounds::shooting = 10.0f;
}

WorldEnvSounds::~WorldEnvSounds() {
  for (Entry& entry : entries_) entry.Release();
}

bool WorldEnvSounds::ReadClass(const ParamEntry& entry, Class& read) {
  if (const ParamEntryPtr sound = entry.FindEntry("sound")) read.sound.Load(*sound);
  const ParamEntryPtr volume = entry.FindEntry("volume");
  const RString text = volume->GetValueText();
  // A class whose volume does not compile is logged and dropped whole, while the others still
  // load.
  if (!CompileSimpleExpression(read.volume, text.CStr(), kVariableNames, kValueCount)) {
    LstF("Bad expression in %s", entry.GetContext("volume").CStr());
    return false;
  }
  const ParamEntryPtr names = entry.FindEntry("random");
  if (!names || !names->IsArray()) return true;
  read.random.reserve(static_cast<size_t>(names->GetSize()));
  for (int i = 0; i < names->GetSize(); ++i) {
    const RString name = names->GetItem(i).GetValue();
    RandomSound sound;
    if (const ParamEntryPtr pars = entry.FindEntry(name.CStr())) {
      sound.pars.Load(*pars);
      // Only an array of exactly eight items carries a chance and pauses. Any other form, or a
      // name without an entry, still takes its place in the list with a probability of 0 and
      // pauses of 1 s.
      if (pars->IsArray() && pars->GetSize() == env_sounds::kRandomSoundItems) {
        sound.probability = pars->GetItem(4).GetFloat();
        sound.delayMin = pars->GetItem(5).GetFloat();
        sound.delayMid = pars->GetItem(6).GetFloat();
        sound.delayMax = pars->GetItem(7).GetFloat();
      }
    }
    read.random.push_back(sound);
  }
  read.random.shrink_to_fit();
  return true;
}

void WorldEnvSounds::ValuesAt(const Vector3& p, float (&values)[kValueCount]) {
  const Landscape* const landscape = EnvironmentLandscape();
  values[0] = EnvValueRain(p);
  values[1] = EnvValueNight(p);
  values[2] = EnvValueMeadow(p);
  values[3] = EnvValueTrees(p);
  values[4] = EnvValueHills(p);
  values[5] = EnvValueHouses(p);
  values[6] = EnvValueWindy(p);
  values[7] = EnvValueDeadBody(p);
  values[8] = EnvValueSea(p);
  // A forest is where the trees go on for 20 m round.
  float trees = values[3];
  for (const float dx : {20.0f, -20.0f}) {
    for (const float dz : {20.0f, -20.0f}) trees += EnvValueTrees(Vector3(p.x + dx, p.y, p.z + dz));
  }
  // Five samples are summed, the place itself and four corners 20 m off along both axes. Five of 1
  // give a forest of 1, four of 1 and one of 0.5 give 0.5, and a sum of 4 or less gives 0.
  values[9] = std::max(trees - 4.0f, 0.0f);
  const float ground = landscape != nullptr ? landscape->SurfaceY(p.x, p.z) : 0.0f;
  values[10] = std::max(p.y - ground, 0.0f);
  values[11] = std::max(p.y, 0.0f);
  values[12] = TheGameGlobals().dateClock.TimeOfDay();
  values[13] = env_sounds::shooting;
}

// Works the expression out for the sound's own position instead of the listener's, sampling the
// whole environment again on each call.
float env_sounds::ProvideValue(const Vector3& position, int32_t,
                               const SimpleExpressionCode* expression) {
  if (expression == nullptr) return 0.0f;
  float values[WorldEnvSounds::kValueCount];
  WorldEnvSounds::ValuesAt(position, values);
  float out = 0.0f;
  EvaluateSimpleExpression(*expression, out, values, WorldEnvSounds::kValueCount);
  return out;
}

void WorldEnvSounds::Simulate(float deltaT, const Vector3& listener) {
  ProfilerScope scope("envSound", "EnvSoundManager::Simulate");
  float values[kValueCount];
  ValuesAt(listener, values);
  // The classes fade with height above the ground: full at 0 m, 0.6 at 100 m and silent from 250 m
  // up. Sound sets are not scaled by it.
  const float altitudeFactor = std::clamp(1.0f - values[10] * 0.004f, 0.0f, 1.0f);
  float obstruction = 1.0f;
  float occlusion = 1.0f;
  if (const World* const world = GetWorld())
    world->GetSoundObstruction(nullptr, false, obstruction, occlusion);
  if (!sets_.Empty()) {
    shootingTimer_ = std::clamp(shootingTimer_ + deltaT, 0.0f, kShootingRecovery);
    env_sounds::shooting = shootingTimer_ / kShootingRecovery;
    // ValuesAt ran before the timer moved, so the slot is written again to give the sets this
    // frame's value.
    values[13] = env_sounds::shooting;
    StepSets(deltaT, values);
  } else {
    StepClasses(values, altitudeFactor, obstruction, occlusion);
  }
  // Comes last, so that the map objects' sounds read the shooting value already updated above.
  spatial_->Simulate(listener);
}

void WorldEnvSounds::StepSets(float, const float (&values)[kValueCount]) {
  const size_t count = static_cast<size_t>(sets_.Size());
  // Entries beyond the count are released by hand, because dropping an entry does not unload its
  // loop.
  for (size_t i = count; i < entries_.size(); ++i) entries_[i].Release();
  entries_.resize(count);
  const Vector3 front = env_sounds::HorizontalFront();
  const Vector3 up(0.0f, 1.0f, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = entries_[i];
    if (!entry.object.IsNull()) {
      entry.object->UpdateValues(values, kValueCount);
      entry.object->SetOrientation(front, up);
      if (!entry.loop.IsNull()) entry.loop->RefreshParameters();
      continue;
    }
    const Ref<Sound::SoundObject> object = new Sound::SoundObject(sets_[static_cast<int32_t>(i)]);
    // The object is stored only after a successful Select, so a set that fails here is tried again
    // at the next step.
    if (!object->Select(kVariableNames, nullptr, kValueCount)) continue;
    object->SetSceneCategory(env_sounds::kEnvironmentCategory);
    object->SetWaveKind(Sound::WaveEnvironment);
    object->SetEveryFrame(true);
    object->SetVariableProvider(&env_sounds::ProvideValue);
    object->SetOrientation(front, up);
    entry.object = object;
    entry.loop = CurrentSoundScene().OpenObjectWave(object.Get(), nullptr);
  }
}

void WorldEnvSounds::StepClasses(const float (&values)[kValueCount], float altitudeFactor,
                                 float obstruction, float occlusion) {
  // Entries are made at the first step and again after Reset, which empties them; from then on
  // they match the classes index by index.
  if (entries_.empty() && !classes_.empty()) {
    entries_.resize(classes_.size());
    // The first random sound of each class comes 0 to 20 s after the
    // start, most near 10 s.
    for (Entry& entry : entries_)
      entry.nextRandom = GlobalGameTime.AddSecondsRounded(
          GlobalRandomGenerator().RandomValue3(0.0f, 10.0f, 20.0f));
  }
  SoundScene& scene = CurrentSoundScene();
  const Vector3 listener = env_sounds::ListenerPosition();
  for (size_t i = 0; i < classes_.size(); ++i) {
    const Class& environment = classes_[i];
    Entry& entry = entries_[i];
    float v = 0.0f;
    EvaluateSimpleExpression(environment.volume, v, values, kValueCount);
    // An expression giving 0.8 at 100 m up is scaled by 0.6 to 0.48, and a sound volume of 0.5
    // makes that 0.24. The clamp comes before the sound's own volume, which may therefore lift the
    // result above 1.
    v = std::clamp(v * altitudeFactor, 0.0f, 1.0f) * environment.sound.volume;
    // Written as a negated test so that a volume that is not a number also counts as silent.
    // Leaving here skips the random sounds too; one that falls due meanwhile plays once the class
    // is heard again.
    if (!(v > env_sounds::kInaudible)) {
      entry.Release();
      continue;
    }
    if (entry.loop.IsNull() && !environment.sound.name.IsEmpty()) {
      entry.loop =
          scene.OpenWaveWithVolume(environment.sound.name.CStr(), env_sounds::kEnvironmentCategory,
                                   v, environment.sound.frequency, true);
      if (!entry.loop.IsNull()) entry.loop->SetKind(Sound::WaveEnvironment);
    } else if (!entry.loop.IsNull()) {
      // A loop is opened with its volume already set, so this branch serves only loops from
      // earlier steps.
      entry.loop->SetVolumeAndFrequency(v, -1.0f, false);
      entry.loop->SetObstruction(obstruction, occlusion, 0.0f);
    }
    if (!environment.random.empty() && GlobalGameTime > entry.nextRandom)
      PlayRandom(environment, entry, v, listener, obstruction, occlusion);
  }
}

void WorldEnvSounds::PlayRandom(const Class& environment, Entry& entry, float volume,
                                const Vector3& listener, float obstruction, float occlusion) const {
  float x = RandomFloat();
  // The last sound is the fallback and its own probability is never read. With 0.3 and 0.5 ahead
  // of it, x = 0.6 takes the second and x = 0.9 the last.
  size_t chosen = environment.random.size() - 1;
  for (size_t j = 0; j + 1 < environment.random.size(); ++j) {
    x -= environment.random[j].probability;
    if (!(x > 0.0f)) {
      chosen = j;
      break;
    }
  }
  const RandomSound& sound = environment.random[chosen];
  // Set before the tests below, so a sound too quiet or without a name still uses up its pause
  // instead of being drawn again each frame.
  entry.nextRandom = GlobalGameTime.AddSecondsRounded(
      GlobalRandomGenerator().RandomValue3(sound.delayMin, sound.delayMid, sound.delayMax));
  const float angle = 2.0f * std::numbers::pi_v<float> * RandomFloat();
  // A random point on a circle of 20 m round the listener, later raised up to 5 m above the road
  // or water surface.
  Vector3 at(listener.x + env_sounds::kRandomRadius * std::sin(angle), 0.0f,
             listener.z + env_sounds::kRandomRadius * std::cos(angle));
  Landscape* const landscape = EnvironmentLandscape();
  const float ground = landscape != nullptr ? landscape->RoadSurfaceYAboveWater(
                                                  at.x, at.z, nullptr, nullptr, nullptr, 0, nullptr)
                                            : 0.0f;
  at.y = ground + 5.0f * RandomFloat();
  // The class's current volume scales its random sounds, so they fade along with the loop.
  const float w = volume * sound.pars.volume;
  if (!(w > env_sounds::kInaudible) || sound.pars.name.IsEmpty()) return;
  SoundScene& scene = CurrentSoundScene();
  AbstractWave* const wave = scene.OpenPositionedWave(
      sound.pars.name.CStr(), env_sounds::kEnvironmentCategory, at, Vector3(0.0f, 0.0f, 0.0f), w,
      sound.pars.frequency, sound.pars.distance, occlusion, obstruction);
  if (wave == nullptr) return;
  wave->SetKind(Sound::WaveEnvironment);
  scene.AddWave(wave);
}

void WorldEnvSounds::NotifyShot(const Vector3& position) {
  // A shot cuts the timer to a fifth: from 30 s to 6, which a step of the sets turns into a
  // shooting value of about 0.2. Shots in quick succession multiply, 6 becoming 1.2.
  if ((position - env_sounds::ListenerPosition()).SquaredSize() < env_sounds::kShotRadiusSquared)
    shootingTimer_ = std::max(shootingTimer_ * 0.2f, 0.0f);
}

void WorldEnvSounds::Reset() {
  for (Entry& entry : entries_) entry.Release();
  entries_.clear();
  spatial_->Clear();
  env_sounds::shooting = 1.0f;
}

AbstractWave* WorldEnvSounds::LoopWave(int32_t index) const {
  // The entries are empty until the first step and after Reset, so even the index of a known class
  // can give null.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<size_t>(index)].loop.Get();
}
