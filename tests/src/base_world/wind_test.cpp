/*
 * Checks the averaged wind history, the wind evaluated at four points at once, the choice of
 * sources by box, and the sine and cosine approximations. The four-point evaluation is compared
 * with WindAtPoint, a plain version for a single point that serves as the reference, so a change
 * to the formulas has to be made in both. Sources are addressed by their index as a bit in a
 * 32-bit mask, which goes with the limit of 32 sources per wind.
 */
#include "src/base_world/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

TEST(WindHistory, AveragesOverTheLastSecondAndRestartsWhenTimeGoesBack) {
  test::TestWorld world;
  world.Step(0.01, 0);
  const Vector3 first = world.SetWind(4, 0, 0);
  EXPECT_EQ(first, (Vector3{4, 1, 0})) << "one sample is its own average";
  EXPECT_EQ(world.SetWind(9, 0, 1), first) << "a second call at one time reuses the average";
  EXPECT_EQ(world.GetWind().strength, 9) << "the wind itself is stored";

  // The average divides by the full 1000 ms window: 4 * 500 / 1000 = 2. Had the 9 set at time 0
  // entered the history, the strength would run from 9 to 4 and give 3.25.
  world.Step(0.01, 500);
  const Vector3 half = world.SetWind(4, 0, 0);
  // Half the window covered by a constant wind.
  EXPECT_FLOAT_EQ(half.x, 2.0f);
  EXPECT_EQ(world.SetWind(100, 0, 0), half);

  world.Step(0.01, 2500);
  world.SetWind(4, 0, 0);
  world.Step(0.01, 3000);
  // The window is 2000 to 3000 and its start falls between the samples at 500 and 2500. The 100
  // set at 500 must not count, or the value at 2000 would be 28 instead of 4.
  const Vector3 later = world.SetWind(8, 0, 0);
  // From 2000 to 2500 the interpolated 4, then 4 rising to 8.
  EXPECT_FLOAT_EQ(later.x, (4 * 500 + 6 * 500) / 1000.0f);
  EXPECT_EQ(world.Wind().Get().strength, 8);

  world.Step(0.01, 100);
  EXPECT_EQ(world.SetWind(3, 0, 0), (Vector3{3, 1, 0})) << "time went back: a new history";
}

// The formulas of the wind at one point, written out plainly.
struct ScalarWind {
  float strength;
  Vector3 direction;
};

ScalarWind WindAtPoint(const WorldWind& wind, uint32_t mask, const Vector3& point,
                       const WindRecord& global, float time, uint32_t query) {
  Vector3 sum;
  bool keep = false;
  for (uint32_t i = 0; i < wind.SourceCount(); ++i) {
    // Bit i of the mask switches source i on.
    if (((mask >> i) & 1u) == 0) continue;
    const WindSource& s = wind.Source(i);
    const Vector3 d = point - Vector3{s.position[0], s.position[1], s.position[2]};
    const float length = std::sqrt(d.SquaredSize());
    if (d.SquaredSize() * s.invRadiusSq > 1) continue;
    // Source and query bits are combined here, so either side can ask for a behaviour. The choices
    // after the loop look at the query alone.
    const uint32_t flags = s.sourceFlags | query;
    float f = std::max(1 - s.invRadius * length, 0.0f);
    // Falloff is 1 at the source and 0 at its radius. Without bit 1 it is cubed, so halfway out
    // 0.5 becomes 0.125.
    if ((flags & 1) == 0) f = std::pow(f, 3.0f);
    float e = f * ((flags & 8) != 0 ? s.strength3D : s.strengthFlat);
    // A point on the source has no direction and gets a zero vector. Radial and cone sources then
    // add nothing there, while a directional one still adds along its axis.
    const Vector3 unit = length > 0 ? d * (1 / length) : Vector3{};
    const Vector3 axis{s.axis[0], s.axis[1], s.axis[2]};
    if (s.type == kWindRadial) sum += unit * e;
    if (s.type == kWindCone) {
      const float c = unit.Dot(axis);
      // (2 - c) * c is 1 straight along the axis and 0 at right angles to it. The clamp at 0 keeps
      // scale and bias from turning the wind around.
      sum += unit * (e * std::max((2 - c) * c * s.coneScale + s.coneBias, 0.0f));
    }
    if (s.type == kWindDirectional) sum += axis * e;
    if ((flags & 2) != 0) keep = true;
  }
  sum.x += global.strength * global.cos;
  sum.y += global.strength * global.sin;
  if ((query & 8) != 0) {
    // The vertical part survives if at least one source in reach had bit 2 set, by itself or
    // through the query. With no source in reach, bit 2 in the query has no effect.
    if (!keep) sum.z = 0;
    const float strength = std::sqrt(sum.SquaredSize());
    return {strength, strength > 0 ? sum * (1 / strength) : Vector3{}};
  }
  // The flat result leaves sum.z out of the strength altogether.
  const float strength = std::hypot(sum.x, sum.y);
  const float d1 = strength > 0.001f ? sum.x / strength : 0;
  const float d2 = strength > 0.001f ? sum.y / strength : 0;
  // A phase in whole periods: points whose x + z differ by 50 swing half a period apart. Bit 4
  // makes all points swing together.
  const float p = (query & 4) != 0 ? 0 : 0.01f * (point.x + point.z);
  const double a = 2 * M_PI * (time * global.frequency + p);
  const float c = static_cast<float>(std::cos(a));
  const float n = static_cast<float>(std::sin(a));
  // The cosine part, scaled by the amplitude, lies along the wind and the sine part across it, so
  // this is a swaying vector and generally not of unit length.
  return {strength, {d1 * global.amplitude * c + d2 * n, d2 * global.amplitude * c - d1 * n, 0}};
}

TEST(WindAt, FourPointsAgreeWithTheFormulasAtEachPoint) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-30, 30);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int round = 0; round < 200; ++round) {
    WorldWind wind;
    // Between 1 and 32 sources, so none is refused and source 0, used below, always exists.
    const int count = 1 + static_cast<int>(random() % 32);
    for (int i = 0; i < count; ++i) {
      WindSource s;
      s.type = 1 + static_cast<int32_t>(random() % 3);
      for (float& c : s.position) c = coordinate(random);
      const float radius = 5 + std::abs(coordinate(random));
      s.invRadius = 1 / radius;
      // The radius is stored in several forms that must agree, since the code reads them
      // independently.
      s.invRadiusSq = s.invRadius * s.invRadius;
      s.radiusSq = radius * radius;
      s.coneScale = unit(random) * 2;
      s.coneBias = unit(random);
      // Leaves out bit 4, which the reference reads from the query alone.
      s.sourceFlags = static_cast<uint8_t>(random() & 0xB);
      s.strength3D = unit(random) * 10;
      s.strengthFlat = unit(random) * 10;
      const Vector3 axis = Vector3{unit(random), unit(random), unit(random)};
      // The small addition rules out a division by zero. The axis ends up slightly short of unit
      // length, which is harmless because both calculations use the same one.
      const float length = std::sqrt(axis.SquaredSize()) + 1e-3f;
      s.axis[0] = axis.x / length;
      s.axis[1] = axis.y / length;
      s.axis[2] = axis.z / length;
      wind.AddSource(s);
    }
    const WindRecord global{std::cos(1.0f), std::sin(1.0f), unit(random) * 3, 0.7f, 0.8f};
    const uint32_t mask = static_cast<uint32_t>(random());
    const uint32_t query = random() & 0xF;
    const float time = std::abs(unit(random)) * 3;
    Float4x3 points;
    for (int l = 0; l < 4; ++l) {
      points.x[l] = coordinate(random);
      points.y[l] = coordinate(random);
      points.z[l] = coordinate(random);
    }
    // A point on a source: no direction from it, and no NaN.
    points.x[3] = wind.Source(0).position[0];
    points.y[3] = wind.Source(0).position[1];
    points.z[3] = wind.Source(0).position[2];
    float strengths[4];
    Float4x3 directions;
    wind.At(strengths, mask, points, global, time, directions, query);
    for (int l = 0; l < 4; ++l) {
      const ScalarWind expected =
          WindAtPoint(wind, mask, {points.x[l], points.y[l], points.z[l]}, global, time, query);
      // Strength errors grow with the summed strengths, so the tolerance does too: about 0.2 at a
      // strength of 100.
      const float tolerance = 2e-3f * (1 + std::abs(expected.strength));
      ASSERT_NEAR(strengths[l], expected.strength, tolerance) << round << " lane " << l;
      ASSERT_NEAR(directions.x[l], expected.direction.x, 2e-3f) << round << " lane " << l;
      ASSERT_NEAR(directions.y[l], expected.direction.y, 2e-3f) << round << " lane " << l;
      ASSERT_NEAR(directions.z[l], expected.direction.z, 2e-3f) << round << " lane " << l;
    }
  }
}

TEST(WindSources, TheBoxFindsSourcesWhoseSphereTouchesIt) {
  WorldWind wind;
  const auto source = [](float x, float radius) {
    WindSource s;
    s.position[0] = x;
    s.radiusSq = radius * radius;
    return s;
  };
  wind.AddSource(source(0.5f, 0.1f));  // inside
  wind.AddSource(source(3, 2));        // exactly touching
  wind.AddSource(source(3, 1.9f));     // short of it
  const Bounds box{{0, 0, 0}, {1, 1, 1}};
  // From x = 3 the nearest point of the box is x = 1, a squared distance of 4. A radius of 2 gives
  // 4 and touches; 1.9 gives 3.61 and misses. Sources 0 and 1 remain, which are bits 0 and 1.
  EXPECT_EQ(wind.SourcesInBox(box), 0b011u);
  // Three sources are in already, so these 29 fill the wind to 32.
  for (int i = 3; i < 32; ++i) EXPECT_TRUE(wind.AddSource(source(0, 1)));
  EXPECT_FALSE(wind.AddSource(source(0, 1))) << "32 sources at most";
}

TEST(WindSeries, SineAndCosineHoldOverManyPeriods) {
  // Covers almost 32 periods on each side of zero. The step is no simple fraction of a period, so
  // the samples fall on many different phases.
  for (float a = -200; a < 200; a += 0.37f) {
    ASSERT_NEAR(WindSin(a), std::sin(static_cast<double>(a)), 2e-4) << a;
    ASSERT_NEAR(WindCos(a), std::cos(static_cast<double>(a)), 2e-4) << a;
  }
}

}  // namespace
}  // namespace zrn
