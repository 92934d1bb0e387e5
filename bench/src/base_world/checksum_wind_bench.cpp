// The program's 32-bit CRC and the wind at four points, each beside its peer
// in one run:
//  - BM_DatagramCrc32 against BM_ZlibCrc32: the same 1,400 random bytes (a
//    full datagram), MB/s; zlib's reflected CRC-32 is the peer.
//  - BM_WindAtFourPoints against BM_WindScalarLoop: four points under 32
//    sources, every source reaching every point; the peer evaluates the same
//    formulas one point at a time with the library's sin and cos.
// The ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/name_hash_crc.h"
#include "src/base_world/wind.h"

namespace zrn {
namespace {

// Both CRC benchmarks hash this many bytes per iteration and report their rate from it, so their
// MB/s figures compare directly.
constexpr size_t kDatagramBytes = 1400;

// The fixed seed gives both benchmarks identical input. Each 32-bit draw keeps only its low 8
// bits.
std::vector<unsigned char> RandomBytes() {
  std::mt19937 random(1);
  std::vector<unsigned char> bytes(kDatagramBytes);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

void BM_DatagramCrc32(benchmark::State& state) {
  const auto bytes = RandomBytes();
  for (auto _ : state) benchmark::DoNotOptimize(DatagramCrc32(bytes.data(), bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDatagramBytes));
}
BENCHMARK(BM_DatagramCrc32);

void BM_ZlibCrc32(benchmark::State& state) {
  const auto bytes = RandomBytes();
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDatagramBytes));
}
BENCHMARK(BM_ZlibCrc32);

WorldWind ThirtyTwoSources() {
  WorldWind wind;
  std::mt19937 random(2);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (uint32_t i = 0; i < WorldWind::kMaxSources; ++i) {
    WindSource s;
    // Types cycle with the index: i = 0 gives 1, i = 4 gives 2, i = 5 gives 3.
    s.type = 1 + static_cast<int32_t>(i % 3);
    // Positions stay within 5 of the origin on each axis. The farthest point, (30, 3, -6), is then
    // at most about 37.6 away, inside the radius of 100, so no source is skipped by range.
    for (float& c : s.position) c = unit(random) * 5;
    s.invRadius = 1 / 100.0f;
    // These radius fields must describe the same radius: the scalar peer tests range with the
    // inverse square but computes falloff from the plain inverse.
    s.invRadiusSq = s.invRadius * s.invRadius;
    s.radiusSq = 100 * 100;
    s.coneScale = 1;
    s.coneBias = 0.2f;
    s.strengthFlat = 3;
    s.strength3D = 3;
    s.axis[0] = 1;
    wind.AddSource(s);
  }
  return wind;
}

Float4x3 FourPoints() {
  Float4x3 points;
  for (int l = 0; l < 4; ++l) {
    points.x[l] = 10.0f * static_cast<float>(l);
    points.y[l] = 3;
    points.z[l] = -2.0f * static_cast<float>(l);
  }
  return points;
}

constexpr WindRecord kGlobal{0.6f, 0.8f, 2, 0.5f, 0.7f};

void BM_WindAtFourPoints(benchmark::State& state) {
  const WorldWind wind = ThirtyTwoSources();
  const Float4x3 points = FourPoints();
  float strengths[4];
  Float4x3 directions;
  float time = 0;
  for (auto _ : state) {
    // One call covers all four points, matching the four ScalarWindAt calls in an iteration of the
    // peer.
    wind.At(strengths, 0xFFFFFFFFu, points, kGlobal, time, directions, 0);
    benchmark::DoNotOptimize(strengths);
    benchmark::DoNotOptimize(directions);
    time += 0.01f;
  }
}
BENCHMARK(BM_WindAtFourPoints);

// The same formulas, one point at a time.
void ScalarWindAt(const WorldWind& wind, const Vector3& point, float time, float& strength,
                  Vector3& direction) {
  float sx = 0, sy = 0;
  for (uint32_t i = 0; i < wind.SourceCount(); ++i) {
    const WindSource& s = wind.Source(i);
    const float dx = point.x - s.position[0], dy = point.y - s.position[1],
                dz = point.z - s.position[2];
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    // Tests range without a square root: at distance 101, 10201 * 0.0001 is 1.02, so the source is
    // skipped.
    if (lengthSq * s.invRadiusSq > 1) continue;
    const float length = std::sqrt(lengthSq);
    float f = std::max(1 - s.invRadius * length, 0.0f);
    // Bit 0 keeps the falloff linear; otherwise it is cubed. At distance 20 the linear 0.8 becomes
    // 0.512.
    if ((s.sourceFlags & 1) == 0) f = f * f * f;
    float e = f * s.strengthFlat;
    // A point exactly on the source gets a zero direction instead of a division by zero.
    const float inverse = length > 0 ? 1 / length : 0;
    if (s.type == kWindDirectional) {
      sx += s.axis[0] * e;
      sy += s.axis[1] * e;
      continue;
    }
    if (s.type == kWindCone) {
      const float c = (dx * s.axis[0] + dy * s.axis[1] + dz * s.axis[2]) * inverse;
      // c is the cosine between the offset and the axis. With scale 1 and bias 0.2 the gain is 1.2
      // on the axis and 0.2 at right angles; behind, at c = -1, the sum of -2.8 is clamped to 0.
      e *= std::max((2 - c) * c * s.coneScale + s.coneBias, 0.0f);
    }
    sx += dx * inverse * e;
    sy += dy * inverse * e;
  }
  sx += kGlobal.strength * kGlobal.cos;
  sy += kGlobal.strength * kGlobal.sin;
  strength = std::sqrt(sx * sx + sy * sy);
  // Near-zero wind has no usable direction, so both components become 0 rather than a quotient of
  // tiny numbers.
  const float d1 = strength > 0.001f ? sx / strength : 0, d2 = strength > 0.001f ? sy / strength : 0;
  // The phase shifts by one full turn per 100 units of x + z, so the four points, with sums 0, 8,
  // 16 and 24, sway out of step.
  const float a = 6.2831853f * (time * kGlobal.frequency + 0.01f * (point.x + point.z));
  const float c = std::cos(a), n = std::sin(a);
  // The cosine term moves along the wind, scaled by the amplitude; the sine term moves at right
  // angles to it, unscaled. Together they trace an ellipse.
  direction = {d1 * kGlobal.amplitude * c + d2 * n, d2 * kGlobal.amplitude * c - d1 * n, 0};
}

void BM_WindScalarLoop(benchmark::State& state) {
  const WorldWind wind = ThirtyTwoSources();
  const Float4x3 points = FourPoints();
  float strengths[4];
  Vector3 directions[4];
  float time = 0;
  for (auto _ : state) {
    for (int l = 0; l < 4; ++l)
      ScalarWindAt(wind, {points.x[l], points.y[l], points.z[l]}, time, strengths[l], directions[l]);
    benchmark::DoNotOptimize(strengths);
    benchmark::DoNotOptimize(directions);
    time += 0.01f;
  }
}
BENCHMARK(BM_WindScalarLoop);

}  // namespace
}  // namespace zrn
