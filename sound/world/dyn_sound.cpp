/*
 * Plays random sound effects at the place of an entity. Make finds a shared definition through
 * DynSound::Get and wraps it in an object with a timer and a wave link of its own. Simulate moves
 * the playing wave along with the source and counts the timer down; when it runs out, SelectEntry
 * picks a sound, Open starts it and the timer is set anew. The list of definitions holds links
 * rather than references, so a definition lives only while some Ref to it does.
 */
#include "sound/world/dyn_sound.h"

#include <utility>

#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "missions/mission_resources.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/system/sound_file.h"

namespace dyn_sound {

// In seconds. At this size a float's steps are 1024 apart, so taking a frame's time from the timer
// leaves it unchanged and no second choice follows.
constexpr float kContinuousPause = 1e10f;
// A source this far down the simulation's importance plays out its sound.
constexpr int32_t kFarImportance = 3;

// The definitions in use; a released one reads null and is dropped when met.
std::vector<LLink<DynSound>>& Definitions() {
  static std::vector<LLink<DynSound>> definitions;
  return definitions;
}

DynSound::Entry EntryOf(const SoundEntry& read) {
  DynSound::Entry entry;
  entry.pars = read.pars;
  entry.probability = read.extra[0];
  entry.minDelay = read.extra[1];
  entry.midDelay = read.extra[2];
  entry.maxDelay = read.extra[3];
  entry.duration = read.file != nullptr ? read.file->Duration() : 0.0f;
  return entry;
}

// A random range x scales by a factor in [1 - x/2, 1 + x/2).
float RandomFactor(float range) {
  if (range == 0.0f) return 1.0f;
  return 1.0f + (RandomFloat() - 0.5f) * range;
}

}  // namespace dyn_sound

DynSound::DynSound(RString name) : name_(std::move(name)) {
  SoundEntry empty;
  std::vector<SoundEntry> read;
  FindSFXSoundPars(name_, empty, read);
  empty_ = dyn_sound::EntryOf(empty);
  entries_.reserve(read.size());
  for (const SoundEntry& entry : read) entries_.push_back(dyn_sound::EntryOf(entry));
}

Ref<DynSound> DynSound::Get(const RString& name) {
  std::vector<LLink<DynSound>>& definitions = dyn_sound::Definitions();
  // Null links go first, because the loop below calls Name() through each link without testing it.
  std::erase_if(definitions, [](const LLink<DynSound>& link) { return link.IsNull(); });
  for (const LLink<DynSound>& link : definitions) {
    if (StrICmp(link->Name().CStr(), name.CStr()) == 0) return Ref<DynSound>(link.Get());
  }
  Ref<DynSound> made(new DynSound(name));
  definitions.emplace_back(made.Get());
  return made;
}

const DynSound::Entry& DynSound::SelectEntry(float random) const {
  for (const Entry& entry : entries_) {
    // With probabilities 0.3 and 0.5, a random of 0.6 leaves 0.3 and then -0.2, which takes the
    // second entry; 0.9 still leaves 0.1 and gives the empty one.
    random -= entry.probability;
    if (!(random > 0.0f)) return entry;
  }
  return empty_;
}

bool DynSound::IsContinuous() const {
  return entries_.size() == 1 && !(entries_[0].maxDelay > 0.0f) && !(empty_.maxDelay > 0.0f);
}

WorldDynSoundObject::WorldDynSoundObject(Ref<DynSound> sound, std::function<bool()> simulated)
    : sound_(std::move(sound)), simulated_(std::move(simulated)) {}

WorldDynSoundObject::~WorldDynSoundObject() {
  if (AbstractWave* const wave = wave_.Get()) wave->ExitLoop();
}

AbstractWave* WorldDynSoundObject::Open(const DynSound::Entry& entry, Entity& source) const {
  if (entry.pars.name.IsEmpty() || !simulated_()) return nullptr;
  const SoundPars& pars = entry.pars;
  const float volume = pars.volume * dyn_sound::RandomFactor(pars.volumeRandom);
  const float frequency = pars.frequency * dyn_sound::RandomFactor(pars.frequencyRandom);
  const Vector3 position = source.GetTransform().position;
  SoundScene& scene = CurrentSoundScene();
  AbstractWave* const wave =
      sound_->IsContinuous()
          ? scene.OpenEntityWave(pars.name.CStr(), &source, false, position,
                                 source.CurrentState().Speed(), volume, frequency, pars.distance)
          : scene.OpenEntityWaveOnce(pars.name.CStr(), &source, false, position,
                                     source.CurrentState().Speed(), volume, frequency,
                                     pars.distance);
  if (wave != nullptr) scene.AddWave(wave);
  return wave;
}

void WorldDynSoundObject::Simulate(Entity& source, float deltaT, int32_t importance) {
  AbstractWave* const playing = wave_.Get();
  // Returning before the countdown freezes the pause while the source is far; it goes on from the
  // same value later.
  if (importance >= dyn_sound::kFarImportance) {
    if (playing != nullptr) playing->ExitLoop();
    return;
  }
  if (playing != nullptr && playing->Is3D())
    playing->SetPosition(source.GetTransform().position, source.CurrentState().Speed(), false);
  // The timer starts at 0, so the first near step chooses a sound at once.
  timer_ -= deltaT;
  if (timer_ > 0.0f) return;
  const DynSound::Entry& entry = sound_->SelectEntry(RandomFloat());
  AbstractWave* const next = Open(entry, source);
  // The sound's length is added so that the pause counts from its end: a pause of 4 s after a
  // sound of 2.5 s sets 6.5. This is set even when Open gave no wave.
  timer_ = sound_->IsContinuous() ? dyn_sound::kContinuousPause
                                  : GlobalRandomGenerator().RandomValue3(
                                        entry.minDelay, entry.midDelay, entry.maxDelay) +
                                        entry.duration;
  // Read through the link again: opening may have let go of the old wave.
  if (AbstractWave* const previous = wave_.Get()) previous->ExitLoop();
  wave_ = next;
}

WorldDynSoundObjects::WorldDynSoundObjects(std::function<bool()> simulated)
    : simulated_(std::move(simulated)) {}

std::unique_ptr<DynSoundObject> WorldDynSoundObjects::Make(const RString& soundName) {
  return std::make_unique<WorldDynSoundObject>(DynSound::Get(soundName), simulated_);
}
