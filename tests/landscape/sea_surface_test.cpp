// The sea surface: the plain sea level on the server, the waves of an
// animated sea, the wave-map coordinates and the texture animation.

#include <gtest/gtest.h>

#include <cmath>

#include "core/time.h"
#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/fixed_answer_engine.h"

namespace sea_surface_test {

// An engine that animates the sea, with or without a polar wave map.
class AnimatedSeaEngine final : public vorn::test::FixedAnswerEngine {
 public:
  explicit AnimatedSeaEngine(bool polar) : polar_(polar) {}
  // Selects the wave calculation in SeaSurfaceY; with the server's engine the tests expect the
  // plain level instead.
  bool IsWaterAnimated() const override { return true; }
  bool UsesPolarWaveMap() const override { return polar_; }

 private:
  bool polar_;
};

// Weather with a fixed wave height, so that the expected surface can be worked out by hand.
class WavyWeather final : public Weather {
 public:
  explicit WavyWeather(float height) : height_(height) {}
  float WaveHeight() const override { return height_; }

 private:
  float height_;
};

// Sets up a sea at a known level and guards the global game time, which the tests change freely:
// it is saved before and put back after each test.
class SeaSurfaceTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    savedTime_ = GlobalGameTime;
  }
  void TearDown() override {
    GlobalGameTime = savedTime_;
    LandscapeFixture::TearDown();
  }
  // 32 cells of 10 m, the sea at 1.5 m.
  Landscape& Sea() {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 32, 32, 10.0f));
    // A level other than 0 keeps a query that ignores it from passing.
    landscape._seaLevel = 1.5f;
    return landscape;
  }

 private:
  Time savedTime_;
};

// The origin, a point inside the 320 m square and two outside it, the last a million metres away,
// where the sea must still give sensible heights.
constexpr float kPoints[][2] = {{0.0f, 0.0f}, {123.4f, 56.7f}, {-500.0f, 900.0f}, {1e6f, -1e6f}};

TEST_F(SeaSurfaceTest, OnTheServerTheSeaIsItsLevelEverywhereAndAtAnyTime) {
  Landscape& landscape = Sea();
  EngineDummy server;
  landscape.SetEngine(&server);
  // Waves of 3 m are installed on purpose: on the server neither the surface nor the reported
  // level may pick them up.
  landscape.InstallWeather(new WavyWeather(3.0f));
  for (const int64_t ms : {int64_t{0}, int64_t{12345}, int64_t{987654321}}) {
    GlobalGameTime = Time(ms);
    for (const auto& point : kPoints) EXPECT_EQ(landscape.SeaSurfaceY(point[0], point[1]), 1.5f);
  }
  EXPECT_EQ(landscape.GetSeaLevel(), 1.5f);
}

TEST_F(SeaSurfaceTest, AnAnimatedSeaWithoutWavesStaysAtItsLevel) {
  for (const bool polar : {false, true}) {
    Landscape& landscape = Sea();
    AnimatedSeaEngine engine(polar);
    landscape.SetEngine(&engine);
    for (const int64_t ms : {int64_t{0}, int64_t{4321}, int64_t{79999}}) {
      GlobalGameTime = Time(ms);
      for (const auto& point : kPoints) EXPECT_NEAR(landscape.SeaSurfaceY(point[0], point[1]), 1.5f, 1e-6f);
    }
    // The engine is local to this pass of the loop, so the landscape must let go of its pointer
    // before the engine is destroyed.
    landscape.SetEngine(nullptr);
  }
}

TEST_F(SeaSurfaceTest, WavesMoveTheSurfaceWithinTheirAmplitudeAndWithTime) {
  Landscape& landscape = Sea();
  AnimatedSeaEngine engine(false);
  landscape.SetEngine(&engine);
  landscape.InstallWeather(new WavyWeather(2.0f));
  float first = 0.0f;
  float second = 0.0f;
  float third = 0.0f;
  // The returned value and the third parameter are both half the 2 m wave height. The surface adds
  // two sines of amplitude 1, so together they reach at most the full wave height.
  EXPECT_FLOAT_EQ(landscape.GetWaveParameters(first, second, third), 1.0f);
  EXPECT_FLOAT_EQ(first, 0.04f);
  EXPECT_FLOAT_EQ(second, 0.02f);
  EXPECT_FLOAT_EQ(third, 1.0f);
  // The sea level an animated sea reports carries the wave height.
  EXPECT_FLOAT_EQ(landscape.GetSeaLevel(), 3.5f);

  // At time 0 and the origin: u = v = 0, m = 0, w1 = w2 = sin(-pi) = 0,
  // w3 = sin(-pi) = 0, so the surface is the level; at 2.5 s m = 0.25 and
  // the fast phase is 0.5: w1 = sin(-7pi/8), w2 = sin(-13pi/16), w3 and the
  // last term follow.
  GlobalGameTime = Time(0);
  EXPECT_NEAR(landscape.SeaSurfaceY(0.0f, 0.0f), 1.5f, 1e-5f);
  GlobalGameTime = Time(2500);
  const double pi = 3.141592653589793;
  const double w1 = std::sin(0.25 * 0.25 * 2 * pi - pi);
  const double w2 = std::sin(0.25 * 0.375 * 2 * pi - pi);
  const double w3 = std::sin((w1 * 0.2 + w2 * 0.12 + 0.5) * 2 * pi - pi);
  // Worked through: w1 is about -0.383 and w2 about -0.556, which makes w3 about -0.783. The last
  // sine is at its lowest, -1, so the surface is about -0.283.
  const double expected = 1.0 * w3 + 1.5 + 1.0 * std::sin(0.25 * 2 * pi - pi);
  EXPECT_NEAR(landscape.SeaSurfaceY(0.0f, 0.0f), expected, 1e-4);
  for (const int64_t ms : {int64_t{100}, int64_t{31000}, int64_t{77777}}) {
    GlobalGameTime = Time(ms);
    for (const auto& point : kPoints) {
      const float y = landscape.SeaSurfaceY(point[0], point[1]);
      // The bound is the sum of the two amplitudes, 1 + 1, with a little room for rounding.
      EXPECT_LE(std::fabs(y - 1.5f), 2.0f + 1e-5f);
    }
  }
  landscape.SetEngine(nullptr);
}

TEST_F(SeaSurfaceTest, PolarWaveCoordinatesTurnFiveHundredUnitsAboutTheScaledCentre) {
  Landscape& landscape = Sea();
  // The centre: 32 cells * 0.5 * 10 m * 0.02 = 3.2.
  struct Case {
    float x, z, u, v;
  };
  // With the centre at (3.2, 3.2), u is the distance from it and v the angle from +z, growing
  // towards +x, with 500 units to a full turn. The last point is 3 units away on the -x side, and
  // its angle comes out as -125, not 375.
  const Case cases[] = {
      {3.2f, 4.2f, 1.0f, 0.0f},     // straight along +z: angle 0
      {4.2f, 3.2f, 1.0f, 125.0f},   // a quarter turn
      {3.2f, 1.2f, 2.0f, 250.0f},   // half a turn
      {0.2f, 3.2f, 3.0f, -125.0f},  // the other quarter
  };
  for (const Case& c : cases) {
    float u = 0.0f;
    float v = 0.0f;
    landscape.PolarWaveCoords(u, v, c.x, c.z);
    EXPECT_NEAR(u, c.u, 1e-4f) << c.x << "," << c.z;
    EXPECT_NEAR(v, c.v, 1e-3f) << c.x << "," << c.z;
  }
  AnimatedSeaEngine polar(true);
  AnimatedSeaEngine plain(false);
  float u = 0.0f;
  float v = 0.0f;
  landscape.SetEngine(&plain);
  landscape.WaveMapCoords(u, v, 4.2f, 3.2f, landscape.GetWaterSegmentSize());
  // Without a polar map the coordinates pass through unchanged, so the comparison is exact.
  EXPECT_EQ(u, 4.2f);
  EXPECT_EQ(v, 3.2f);
  landscape.SetEngine(&polar);
  landscape.WaveMapCoords(u, v, 4.2f, 3.2f, landscape.GetWaterSegmentSize());
  // The same point as the quarter turn in the table, now reached through the engine's choice of
  // map.
  EXPECT_NEAR(v, 125.0f, 1e-3f);
  landscape.SetEngine(nullptr);
}

// Gives each of the twelve entries a different value, so that an entry that is overwritten or
// swapped shows up in the comparison.
Matrix4 Filled(float start) {
  Matrix4 m;
  for (int i = 0; i < 9; ++i) m.orientation.m[i] = start + static_cast<float>(i);
  m.position = Vector3(start + 10.0f, start + 11.0f, start + 12.0f);
  return m;
}

TEST_F(SeaSurfaceTest, AtTimeZeroTheWaveAnimationOnlyZeroesTheLayersThirdPositionValue) {
  Landscape& landscape = Sea();
  GlobalGameTime = Time(0);
  Matrix4 base = Filled(1.0f);
  Matrix4 layers[3] = {Filled(2.0f), Filled(3.0f), Filled(4.0f)};
  landscape.GetWaveAnimation(base, layers[0], layers[1], layers[2]);
  Matrix4 expectedBase = Filled(1.0f);
  expectedBase.orientation(0, 0) = 2.0f;
  expectedBase.orientation(1, 1) = 1.0f;
  // The base's position is replaced, not added to: the 11, 12 and 13 it came with are gone, while
  // the orientation off the diagonal is kept.
  expectedBase.position = Vector3(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(base, expectedBase);
  for (int i = 0; i < 3; ++i) {
    Matrix4 expected = Filled(2.0f + static_cast<float>(i));
    // At time 0 the drift is 0 and x and y keep their incoming values, so the layers' drift is
    // added to the position they are given.
    expected.position.z = 0.0f;
    EXPECT_EQ(layers[i], expected) << i;
  }
}

TEST_F(SeaSurfaceTest, LaterTheLayersDriftByTheirFactorsAndTheBaseFollowsThePhases) {
  Landscape& landscape = Sea();
  GlobalGameTime = Time(26000);
  // Identity matrices have a zero position, so the positions checked below are the drift alone.
  Matrix4 base = kIdentityMatrix4;
  Matrix4 layers[3] = {kIdentityMatrix4, kIdentityMatrix4, kIdentityMatrix4};
  // The third layer's orientation stretches the rows the drift reads.
  layers[2].orientation(1, 1) = 3.0f;
  layers[2].orientation(1, 2) = 4.0f;
  landscape.GetWaveAnimation(base, layers[0], layers[1], layers[2]);
  EXPECT_NEAR(base.position.x, 0.2f, 1e-6f);
  EXPECT_NEAR(base.position.y, 2.6f, 1e-6f);
  // s = 26: x = (0.03 sin 13 + 2.6) * 0.1, c = 10 x.
  const double c = 10.0 * ((0.03 * std::sin(13.0) + 2.6) * 0.1);
  EXPECT_NEAR(layers[0].position.x, c * 0.3, 1e-4);
  EXPECT_NEAR(layers[0].position.y, c * 0.4, 1e-4);
  EXPECT_NEAR(layers[1].position.x, c * 0.2, 1e-4);
  EXPECT_NEAR(layers[1].position.y, c * 0.3, 1e-4);
  // The factor 5 is the length of the changed row, the root of 3 * 3 + 4 * 4. It turns a drift of
  // about 0.261 into 1.306, while the y drift below is not stretched.
  EXPECT_NEAR(layers[2].position.x, c * 0.1 * 5.0, 1e-4);
  EXPECT_NEAR(layers[2].position.y, c * 0.2, 1e-4);
}

}  // namespace sea_surface_test
