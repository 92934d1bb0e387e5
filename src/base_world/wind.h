#pragma once
// The world's wind: the global wind set each frame with its moving average
// over the last second of engine time, and up to 32 local wind sources
// (radial, cone, directional) whose wind is evaluated at four points at once.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "src/base_world/bounds.h"

namespace zrn {

enum WindSourceType : int32_t {
  kWindRadial = 1,
  kWindCone = 2,
  kWindDirectional = 3,
};

namespace WindFlags {
// Source and query flags share these bits.
inline constexpr uint8_t kLinearFalloff = 0x1;
inline constexpr uint8_t kKeepVertical = 0x2;
// Query only: no phase from the point's position.
inline constexpr uint8_t kNoPositionPhase = 0x4;
inline constexpr uint8_t kUse3D = 0x8;
}  // namespace WindFlags

struct WindSource {
  int32_t type = kWindRadial;
  float position[3] = {0, 0, 0};
  float invRadius = 0;
  float invRadiusSq = 0;
  float radiusSq = 0;
  float coneScale = 0;
  float coneBias = 0;
  uint32_t reserved = 0;
  uint8_t sourceFlags = 0;
  float strength3D = 0;
  float strengthFlat = 0;
  float axis[3] = {0, 0, 0};
};

// The global wind as GetWind hands it out.
struct WindRecord {
  float cos = 1;
  float sin = 0;
  float strength = 0;
  float frequency = 0;
  float amplitude = 0;
};

// Four points or vectors, one array per component; the third is vertical.
struct Float4x3 {
  float x[4] = {};
  float y[4] = {};
  float z[4] = {};
};

// The moving average of the wind vector over a window of engine time.
class WindHistory {
 public:
  static constexpr float kWindow = 1000.0f;
  // Feeds the sample at time (milliseconds) and returns the average; a
  // second sample at the same time returns the same average, a time going
  // back starts the history again.
  Vector3 Add(double time, const Vector3& wind);
  size_t SampleCount() const { return samples_.size(); }

 private:
  struct Sample {
    double time;
    Vector3 wind;
  };
  std::vector<Sample> samples_;
  Vector3 integral_;
};

class WorldWind {
 public:
  static constexpr uint32_t kMaxSources = 32;

  // Stores the wind and returns its average up to engineTime.
  Vector3 Set(float strength, float extra, float angle, double engineTime);
  WindRecord Get() const { return {cos_, sin_, strength_, 0, 0}; }
  float Extra() const { return extra_; }
  float Angle() const { return angle_; }

  // False when the table is full.
  bool AddSource(const WindSource& source);
  void ClearSources() { sourceCount_ = 0; }
  uint32_t SourceCount() const { return sourceCount_; }
  const WindSource& Source(uint32_t index) const { return sources_[index]; }
  std::span<const WindSource> Sources() const { return {sources_.data(), sourceCount_}; }
  // Bit i for each source i whose sphere touches the box.
  uint32_t SourcesInBox(const Bounds& box) const;
  // The wind at four points from the sources of mask and the global wind
  // record: strengths and unit directions.
  void At(float strengths[4], uint32_t mask, const Float4x3& points, const WindRecord& wind,
          float time, Float4x3& directions, uint32_t queryFlags) const;

 private:
  float extra_ = 0;
  float strength_ = 0;
  float angle_ = 0;
  float cos_ = 1;
  float sin_ = 0;
  WindHistory history_;
  uint32_t sourceCount_ = 0;
  std::array<WindSource, kMaxSources> sources_{};
};

// The same two queries over any table of sources, such as a copy taken for
// readers on other threads.
uint32_t WindSourcesInBox(std::span<const WindSource> sources, const Bounds& box);
void WindAtPoints(std::span<const WindSource> sources, float strengths[4], uint32_t mask,
                  const Float4x3& points, const WindRecord& wind, float time, Float4x3& directions,
                  uint32_t queryFlags);

// The sine and cosine by their Taylor series (to the 23rd and the 22nd
// power) after reducing the angle to one period.
float WindSin(float a);
float WindCos(float a);

}  // namespace zrn
