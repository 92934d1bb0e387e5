/*
 * Plays out one bolt: each step makes or recolours the flash, starts the thunder if it has not
 * been tried, and then ages the bolt until it deletes itself. The light belongs to the bolt and
 * goes with it, while the playing sound is handed to the shared RollingThunder. The age rises
 * last, so the first step runs at age 0.
 */
#include "weather/thunderbolt.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/random/random_generator.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"

namespace {

// With steps of 0.05 s the age grows by 0.15, and the seventh step takes it to 1.05 and ends the
// bolt.
constexpr float kAgingPerSecond = 3;

Color Scaled(const Color& color, float factor) {
  return Color(color.r * factor, color.g * factor, color.b * factor, color.a * factor);
}

}  // namespace

void RollingThunder::Keep(std::unique_ptr<PlayingSound> sound) {
  // Sweeping at each addition keeps ended sounds from piling up strike after strike.
  DropFinished();
  if (sound != nullptr) sounds_.push_back(std::move(sound));
}

void RollingThunder::DropFinished() {
  std::erase_if(sounds_, [](const std::unique_ptr<PlayingSound>& sound) { return sound->IsFinished(); });
}

ThunderBolt::ThunderBolt(LODShape* model, float scale, const SoundPars& sound, Ref<RollingThunder> thunder)
    : Entity(model, GVehicleTypeBank().New("#thunderbolt"), CreationRecord{}),
      sound_(sound),
      scale_(scale),
      thunder_(std::move(thunder)) {}

ThunderBolt::~ThunderBolt() = default;

void ThunderBolt::Simulate(float deltaT, int32_t) {
  // 1. The flash comes in the first quarter of life that is odd.
  const int k = static_cast<int>(std::nearbyint(4 * age_ - 0.5f));
  // Age 0.1 gives k = 0 and no light, age 0.3 gives 1 and makes it. Once made it stays; if a long
  // step jumps the second quarter, age 0.9 gives 3 and still lights.
  if (light_ == nullptr && k % 2 != 0) {
    light_ = TheThunderboltLight().Make(GetVisualState().Position(), kDiffuse, kAmbient, kBrightness);
  }
  // 2. Three flickers a life, smoothed by the step and fading with age.
  if (light_ != nullptr) {
    // A triangle wave, 0 at each third of life and 1 midway. At age 0.5 with a step of 0.1, w is
    // 1, b is 0.3, the smoothed w is 0.85 and the intensity 0.425.
    const float f = 3 * age_ - std::floor(3 * age_);
    float w = (0.5f - std::fabs(f - 0.5f)) * 2;
    const float b = std::min(3 * deltaT, 1.0f);
    w = std::max((1 - b) * w + b * 0.5f, 0.0f);
    const float intensity = w * (1 - age_);
    light_->SetColors(Scaled(kDiffuse, intensity), Scaled(kAmbient, intensity));
  }
  // 3. The thunder, once; a sound that cannot be opened is skipped.
  if (!soundStarted_) {
    // Set before the attempt, so a sound that fails to start is not tried again.
    soundStarted_ = true;
    const float r = RandomFloat();
    SoundStart start;
    start.name = sound_.name.CStr();
    start.owner = this;
    start.position = GetVisualState().Position();
    start.volume = sound_.volume;
    // Varies the pitch from strike to strike; an r of 0.5 leaves it unchanged.
    start.frequency = sound_.frequency * (0.95f + 0.1f * r);
    start.distance = sound_.distance;
    std::unique_ptr<PlayingSound> playing = CurrentSoundScene().Play(start);
    if (playing != nullptr && thunder_ != nullptr) thunder_->Keep(std::move(playing));
  }
  // 4.
  age_ += kAgingPerSecond * deltaT;
  if (age_ >= 1) SetDelete();
}
