/*
 * Backs the kit interface with plain storage: keyframes spread evenly over a range, bounds-checked
 * access to them and to the prepared slices, and a current index worked out from the stored
 * daytime.
 */
#include "weather/sky/recording_sky_kit.h"

#include <cmath>

namespace zrn {

namespace {

template <typename Keyframe>
void MakeUniform(std::vector<Keyframe>& keyframes, int count, float range) {
  // A negative count leaves the list empty. Every old keyframe is replaced, so pointers handed out
  // earlier must not be used again.
  keyframes.assign(static_cast<size_t>(count > 0 ? count : 0), Keyframe{});
  for (int i = 0; i < count; ++i) {
    // Dividing by count keeps the last keyframe short of range: 4 over 1.0 gives 0, 0.25, 0.5 and
    // 0.75.
    keyframes[static_cast<size_t>(i)].time = range * static_cast<float>(i) / static_cast<float>(count);
  }
}

}  // namespace

void RecordingSkyKit::SetUniformSkyKeyframes(int count, float range) { MakeUniform(sky_, count, range); }

void RecordingSkyKit::SetUniformCloudKeyframes(int count, float range) { MakeUniform(clouds_, count, range); }

SkyKeyframe* RecordingSkyKit::SkyKeyframeAt(int index) {
  if (index < 0 || index >= static_cast<int>(sky_.size())) return nullptr;
  return &sky_[static_cast<size_t>(index)];
}

CloudKeyframe* RecordingSkyKit::CloudKeyframeAt(int index) {
  if (index < 0 || index >= static_cast<int>(clouds_.size())) return nullptr;
  return &clouds_[static_cast<size_t>(index)];
}

bool RecordingSkyKit::SkyTime(float& dayFraction) const {
  if (!hasSkyTime) return false;
  dayFraction = daytime;
  return true;
}

void RecordingSkyKit::InitCloudGeometry(int gridSize, float maxDistance) {
  geometryGrid = gridSize;
  geometryMaxDistance = maxDistance;
}

int RecordingSkyKit::CurrentOf(int count) const {
  if (forcedCurrent >= 0) return forcedCurrent;
  if (count <= 0) return 0;
  const float day = daytime - std::floor(daytime);
  // With 8 keyframes a daytime of 1.3 wraps to 0.3, and 2.4 gives index 2. The modulo catches a
  // fraction that rounds up to 1.
  return static_cast<int>(day * static_cast<float>(count)) % count;
}

void RecordingSkyKit::MakeCloudGeometry(const Vector3&, const SkyKitView&, float timeStep, bool inscatter) {
  ++geometrySteps;
  lastGeometryStep = timeStep;
  lastInscatter = inscatter;
}

bool RecordingSkyKit::MakeCloudSlice(int32_t index, SkyKitCloudSlice& slice) {
  if (index < 0 || index >= static_cast<int32_t>(slices.size())) return false;
  slice = slices[static_cast<size_t>(index)];
  return true;
}

}  // namespace zrn
