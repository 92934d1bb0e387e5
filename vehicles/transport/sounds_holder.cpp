/*
 * Plays a vehicle's continuous sounds as looped waves mixed into one submix per group. The
 * constructors make the submix and one empty slot per entry, and UpdateSubmixWaves then starts,
 * adjusts or releases the wave in each slot. Between updates it waits a random time, which an
 * engine switch cuts short. Placing the submix returns a frequency factor that the waves take up
 * in the next update.
 */
#include "vehicles/transport/sounds_holder.h"

#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"

#include "vehicles/transport/transport.h"

namespace sounds_holder {
namespace {

constexpr int32_t kSubmixChannels = 2;
constexpr int32_t kSubmixSampleRate = 44100;
constexpr float kEngineSwitch = 0.0001f;
constexpr float kRunningEngine = 0.5f;
constexpr int32_t kRunningIntervalMs = 50;
constexpr int32_t kIdleIntervalMs = 2000;
constexpr float kSilent = 0.001f;

// A random wait in [half, interval - 1] of the interval.
int32_t NextWait(int32_t interval, float random) {
  const int32_t half = interval / 2;
  // For an interval of 50, half is 25: a random of 0 rounds -0.5 to 0 and waits 25, a random of 1
  // rounds 24.5 to 24 and waits 49. The clamp holds the range for other inputs.
  const auto drawn = static_cast<int32_t>(std::lrint(random * static_cast<float>(interval - half) - 0.5f));
  return std::clamp(half + drawn, half, interval - 1);
}

}  // namespace
}  // namespace sounds_holder

AbstractSoundsHolder::AbstractSoundsHolder(int32_t entryCount)
    : submix_(CurrentSoundScene().CreateSubmix(sounds_holder::kSubmixChannels, sounds_holder::kSubmixSampleRate)) {
  if (submix_ == nullptr) return;
  waves_.resize(static_cast<size_t>(entryCount));
  waves_.shrink_to_fit();
}

SoundsHolder::SoundsHolder(const AutoArray<SoundParsEx>& group, const Transport& vehicle)
    : AbstractSoundsHolder(group.Size()) {
  engineOnValue = vehicle.GetEngineOnValue();
  nextUpdateTime = 0;
  // The largest distance lets an update test the whole group's range with one call.
  for (const SoundParsEx& entry : group) maxDistance = std::max(maxDistance, entry.pars.distance);
}

void SoundsHolder::UpdateSubmixWaves(const AutoArray<SoundParsEx>& group, const Transport& vehicle,
                                     const VehicleSoundInputs& inputs, float random) {
  using namespace sounds_holder;
  const ProfilerScope scope("sndUS", "SoundsHolder::UpdateSubmixWaves");
  SoundSubmix* const submix = Submix();
  std::vector<std::unique_ptr<PlayingSound>>& waves = Waves();
  // Slots and entries are paired by index, so a group of another size than the slots is left
  // alone.
  if (submix == nullptr || static_cast<int32_t>(waves.size()) != group.Size()) return;
  const float engineOn = vehicle.GetEngineOnValue();
  // The stored value moves only when the threshold is passed, so small changes add up until they
  // count as a switch.
  if (std::fabs(engineOn - engineOnValue) > kEngineSwitch) {
    nextUpdateTime = 0;
    engineOnValue = engineOn;
  }
  if (inputs.nowMs < nextUpdateTime) return;
  // Set before the range test, so a vehicle out of earshot waits its turn as well.
  nextUpdateTime = inputs.nowMs + NextWait(engineOnValue > kRunningEngine ? kRunningIntervalMs : kIdleIntervalMs, random);

  SoundScene& scene = CurrentSoundScene();
  // A submix that still plays is let through even out of range, so that the loop below can release
  // its waves.
  if (!scene.IsAudible(inputs.position, maxDistance) && !submix->PlaysVoice()) return;
  const auto release = [submix](std::unique_ptr<PlayingSound>& wave) {
    if (wave == nullptr) return;
    // The wave leaves the submix while it still exists; the reset then destroys it.
    submix->RemoveWave(*wave);
    wave.reset();
  };
  const SoundCone* cone = nullptr;
  bool anyAudible = false;
  float lastDistance = 0.0f;
  for (int32_t i = 0; i < group.Size(); ++i) {
    const SoundParsEx& entry = group[i];
    std::unique_ptr<PlayingSound>& wave = waves[static_cast<size_t>(i)];
    if (!scene.IsAudible(inputs.position, entry.pars.distance)) {
      release(wave);
      continue;
    }
    anyAudible = true;
    // The first coned entry in range gives the cone, even if it proves too quiet to play below.
    if (entry.hasCone && cone == nullptr) cone = &entry.cone;
    float frequency = 1.0f;
    const float volume = EvaluateSoundPars(entry, frequency, inputs.controllers) * entry.pars.volume;
    frequency *= entry.pars.frequency;
    // Negating the whole test makes a NaN volume or frequency count as silent too.
    if (!(frequency > kSilent && volume > kSilent) || entry.pars.name.IsEmpty()) {
      release(wave);
      continue;
    }
    if (wave != nullptr && wave->IsFinished()) release(wave);
    if (wave == nullptr) {
      SoundStart start;
      start.name = entry.pars.name.CStr();
      start.owner = &vehicle;
      start.position = inputs.position;
      start.velocity = inputs.speed;
      start.volume = volume;
      start.frequency = frequency;
      start.distance = entry.pars.distance;
      start.playback = SoundPlayback::kLooped;
      wave = scene.Play(start);
      if (wave != nullptr) submix->AddWave(*wave);
    }
    if (wave != nullptr) {
      wave->SetObstruction(inputs.obstruction, inputs.occlusion, inputs.deltaT);
      // The factor comes from the previous update's Place, and is 1 before the first.
      wave->SetVolume(volume, frequency * frequencyFactor);
    }
    lastDistance = entry.pars.distance;
  }
  // With no entry in range the loop has released all waves, and the submix keeps its last cone and
  // place.
  if (!anyAudible) return;
  static constexpr float kNoCone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  submix->SetCone(cone != nullptr && !inputs.inside, cone != nullptr ? cone->values : kNoCone, inputs.orientation);
  frequencyFactor = submix->Place(lastDistance, inputs.obstruction, inputs.occlusion, inputs.position,
                                  inputs.listenersVehicle, !inputs.inside, inputs.speed);
}
