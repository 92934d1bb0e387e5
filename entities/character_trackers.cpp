/*
 * Answers two questions about a character's place from cached values, refreshed through visitors.
 * A getter compares its tracker's stored stamp and position with the present ones and calls Update
 * when they no longer hold. Update hands a visitor on its own stack to the installed light or
 * landscape source, which feeds it one item at a time, then limits the sum and stores it. All
 * trackers share the two source pointers; everything else belongs to the single tracker.
 */
#include "entities/character_trackers.h"

#include <algorithm>
#include <atomic>

#include "core/profiler/profiler.h"

namespace character_trackers {

// Squared, as MovedAway compares it with a squared length and needs no root; a move of exactly 5 m
// still keeps the cached value.
constexpr float kMoveLimit2 = 25.0f;  // 5 m
constexpr float kLightMaxAge = 5.0f;  // seconds
constexpr float kLightGain = 8.0f;
constexpr float kGridRadius = 30.0f;
constexpr float kNearRange2 = 25.0f;
constexpr float kFarRange2 = 900.0f;
constexpr float kSumLimit = 0.9f;
constexpr float kNearCoverage = 0.7f;
constexpr float kFarCoverage = 0.9f;
// Replaces 1 / 0 for an owner without size. The ratio still comes out as 0, since only an object
// whose own squared size is 0 gets multiplied by it.
constexpr float kNoSize = 10000000000.0f;

// Roads, temporary models, effects and decals do not enclose anything.
constexpr uint8_t kSkippedKinds = 2 | 4 | 16 | 32;
constexpr uint8_t kStaticObject = 0x04;

// Not owned. The atomics cover the exchange of the pointer only, so an installed object has to
// outlive any Update that has already loaded it.
std::atomic<const ISceneLights*> sceneLights{nullptr};
std::atomic<const ILandscapeSurroundings*> landscape{nullptr};

class LuminanceSum final : public LightVisitor {
 public:
  void Visit(const Color& illumination) override { sum += illumination.Luminance(); }
  float sum = 0.0f;
};

// The weight an object adds to one range: the smaller of the two squared
// sizes over the larger, full inside a quarter of the range, falling with
// the squared distance beyond.
class EnclosureSums final : public SurroundingObjectVisitor {
 public:
  EnclosureSums(const TrackerOwner& owner, const Vector3& position)
      : owner_(owner.identity),
        position_(position),
        ownerSize2_(owner.size * owner.size),
        inverseOwnerSize2_(ownerSize2_ > 0 ? 1.0f / ownerSize2_ : kNoSize) {}

  void Visit(const SurroundingObject& object) override {
    // The null test keeps an owner without identity from excluding objects that have none either.
    if (object.identity == owner_ && owner_ != nullptr) return;
    if ((object.kind & kSkippedKinds) != 0) return;
    if ((object.objectFlags & kStaticObject) == 0) return;
    if (object.scale * object.boundingRadius < 0.5f) return;
    const float size = object.scale * object.secondSize;
    const float size2 = size * size;
    // Never above 1: an owner of size 2 gives 4 / 16 = 0.25 for an object of size 4, and 1 / 4 =
    // 0.25 for one of size 1.
    const float ratio = size2 > ownerSize2_ ? ownerSize2_ / size2 : size2 * inverseOwnerSize2_;
    const float q = (object.position - position_).SquaredSize();
    nearSum += Weight(q, kNearRange2, ratio);
    farSum += Weight(q, kFarRange2, ratio);
  }

  static float Weight(float q, float range2, float ratio) {
    const float quarter = range2 * 0.25f;
    // For the near range the quarter is 6.25, so at 5 m (q = 25) the factor is 0.25 and an object
    // of equal size adds 0.05. Nothing is cut off at the range itself, and q is above 0 wherever
    // it divides.
    return 0.2f * ratio * (q <= quarter ? 1.0f : quarter / q);
  }

  float nearSum = 0.0f;
  float farSum = 0.0f;

 private:
  const void* owner_;
  Vector3 position_;
  float ownerSize2_;
  float inverseOwnerSize2_;
};

bool MovedAway(const Vector3& from, const Vector3& to) { return (to - from).SquaredSize() > kMoveLimit2; }

}  // namespace character_trackers

void SetSceneLights(const ISceneLights* lights) { character_trackers::sceneLights.store(lights); }
void SetLandscapeSurroundings(const ILandscapeSurroundings* landscape) {
  character_trackers::landscape.store(landscape);
}
const ISceneLights* CurrentSceneLights() { return character_trackers::sceneLights.load(); }
const ILandscapeSurroundings* CurrentLandscapeSurroundings() { return character_trackers::landscape.load(); }

float LightTracker::GetLevel(const TrackerOwner& owner, const Vector3& position) {
  // The saturated difference: a "never" stamp must not overflow.
  const bool old = GlobalGameTime.Diff(_time) > character_trackers::kLightMaxAge;
  if (old || character_trackers::MovedAway(_position, position)) Update(owner, position);
  return _level;
}

void LightTracker::Update(const TrackerOwner& /*owner*/, const Vector3& position) {
  const ProfilerScope scope("litTr", "LightTracker::Update");
  // The reference for the next move test is the place of this computation, not of the last query,
  // so many small steps still add up to a refresh.
  _position = position;
  _time = GlobalGameTime;
  character_trackers::LuminanceSum sum;
  if (const ISceneLights* lights = CurrentSceneLights()) lights->ForEachIllumination(position, Vector3(0, 1, 0), sum);
  // A luminance sum of 0.05 gives 0.4; from 0.125 upwards the level stays at 1.
  _level = sum.sum > 0 ? std::min(sum.sum * character_trackers::kLightGain, 1.0f) : 0.0f;
}

float SurroundTracker::GetValue(const TrackerOwner& owner, const Vector3& position, float distance) {
  // Only the first query or a move refreshes: age is not looked at, so changes around a character
  // that stays put do not show until it moves or Update is called directly.
  if (_time == kTrackerNever || character_trackers::MovedAway(_position, position)) Update(owner, position);
  if (distance < 50) return _near;
  if (distance > 300) return _far;
  // 0.004 is 1 / (300 - 50), which makes the blend meet both ends without a jump. With near 0.2
  // and far 0.6, a distance of 175 gives 0.4.
  return _near + (_far - _near) * (distance - 50) * 0.004f;
}

void SurroundTracker::Update(const TrackerOwner& owner, const Vector3& position) {
  using namespace character_trackers;
  const ProfilerScope scope("surTr", "SurroundTracker::Update");
  _position = position;
  _time = GlobalGameTime;
  EnclosureSums sums(owner, position);
  const ILandscapeSurroundings* land = CurrentLandscapeSurroundings();
  // The radius of 30 m is the root of kFarRange2; the same walk fills both sums.
  if (land != nullptr) land->ForEachObjectInRange(position, kGridRadius, sums);
  const float coverage = land != nullptr ? land->CellCoverage(position) : 0.0f;
  // Objects and coverage compete instead of adding up: an object sum of 0.3 under full coverage
  // gives 0.7 near.
  _near = std::max(std::min(sums.nearSum, kSumLimit), kNearCoverage * coverage);
  _far = std::max(std::min(sums.farSum, kSumLimit), kFarCoverage * coverage);
}
