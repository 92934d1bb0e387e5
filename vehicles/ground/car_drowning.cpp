/*
 * Holds the rules for an engine under water and for choosing a crash sound, free of any car
 * object. The caller keeps the water count and passes it to either the counting or the decaying
 * function in a step.
 */
#include "vehicles/ground/car_drowning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace car_drowning {
namespace {

// Seconds under water after which the engine takes damage.
constexpr float kDrownSeconds = 5.0f;
constexpr float kDamagePerMetre = 0.0001f;
constexpr float kMostDamagePerSecond = 0.2f;
constexpr float kLeastRange = 0.15f;
constexpr float kLeastCrash = 2.0f;

}  // namespace
}  // namespace car_drowning

EngineDrowningDamage CountEngineUnderWater(float& drownLevel, float depth, float deltaT, bool server,
                                           float engineHeight) {
  using namespace car_drowning;
  drownLevel = drownLevel < 0.0f ? deltaT : drownLevel + deltaT;
  EngineDrowningDamage damage;
  if (!(drownLevel > kDrownSeconds)) return damage;
  if (server) {
    const float reach = engineHeight > 0.0f ? std::clamp(depth / engineHeight, 0.0f, 1.0f) : 1.0f;
    damage.due = true;
    damage.rangeFactor = kLeastRange + (1.0f - kLeastRange) * reach;
    // Uses the whole count, so it must come before the reset: 2 m deep for 5 s gives 0.0002 * 5 =
    // 0.001.
    damage.amount = std::min(depth * kDamagePerMetre, kMostDamagePerSecond) * drownLevel;
  }
  drownLevel = 0.0f;
  return damage;
}

void DecayEngineUnderWater(float& drownLevel, float deltaT) {
  // The last fall takes the count below 0, where it rests until the next time under water.
  if (drownLevel >= 0.0f) drownLevel -= deltaT;
}

CrashSoundChoice ChooseCarCrashSound(const float (&impulse)[3], const float (&materials)[3]) {
  using namespace car_drowning;
  const float a = std::fabs(impulse[0]);
  const float b = std::fabs(impulse[1]);
  const float c = std::fabs(impulse[2]);
  CrashSoundChoice choice;
  float loudness = 0.0f;
  // The largest impulse wins; a tie of land and object goes to object, and a tie with water goes
  // to water.
  if (a > b) {
    choice.kind = a > c ? 1 : 2;
    loudness = a > c ? a : c;
  } else {
    choice.kind = b > c ? 3 : 2;
    loudness = b > c ? b : c;
  }
  if (!(loudness >= kLeastCrash)) return CrashSoundChoice{};
  choice.sounds = true;
  if (choice.kind == 3) {
    // Counts held as floats: their whole parts are the counts.
    const auto whole = [](float value) {
      // The clamp keeps the conversion in range, and 0.9 counts as 0.
      return std::isfinite(value) ? static_cast<int64_t>(std::clamp(value, -1e9f, 1e9f)) : int64_t{0};
    };
    const int64_t trees = whole(materials[0]);
    const int64_t buildings = whole(materials[1]);
    const int64_t vehicles = whole(materials[2]);
    if (trees == 0 && buildings == 0 && vehicles == 0) {
      choice.kind = 0;
    } else if (trees > buildings) {
      // Ties go to the later kind: counts 2, 2, 1 choose buildings and 2, 2, 2 vehicles.
      choice.kind = trees > vehicles ? 4 : 6;
    } else {
      choice.kind = buildings > vehicles ? 5 : 6;
    }
  }
  // Runs from 0.2 at the least loudness of 2 to full volume at 10.
  choice.volume = std::min(loudness * 0.1f, 1.0f);
  return choice;
}
