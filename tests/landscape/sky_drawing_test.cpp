/*
 * Checks cloud cover, cloud placement and the drawing of sky objects against fakes for the
 * weather, the scene and the engine. The fixture installs the weather in a fresh landscape and
 * keeps a reference, so a test can change the values between calls; the scene hands out fixed
 * camera, light and rectangle, and the engine only records. Cloud cover and cloud instances are
 * cached inside the landscape, so the order of marking, moving and asking matters in several
 * tests.
 */
#include "landscape/sky_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "landscape/landscape.h"
#include "objects/object_variants.h"
#include "tests/landscape/landscape_fixture.h"

namespace {

// The fields are public so that a test can set the weather directly; cloudTime stays 0, so clouds
// do not drift between two calls.
class SkyWeather final : public Weather {
 public:
  CloudValues Clouds() const override { return clouds; }
  float CloudTime() const override { return cloudTime; }
  float RainDensity() const override { return rain; }
  CloudValues clouds{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  float cloudTime = 0;
  float rain = 0;
};

// The visible rectangle ignores the distances asked for, which keeps the cloud area under the
// test's control.
class FixedScene final : public SkyScene {
 public:
  Vector3 CameraPosition() const override { return camera; }
  SkyLighting Lighting() const override { return light; }
  GridRect VisibleRect(float, float) const override { return rect; }
  Vector3 camera;
  SkyLighting light;
  GridRect rect{-2, -2, 2, 2};
};

// Object draws and the other calls go into separate lists, so their order relative to each other
// is not kept. Distances and cloud instances are dropped.
class RecordingEngine final : public SkyEngine {
 public:
  void BeginSky(float nearDistance, float farDistance) override { calls.push_back("begin"); }
  void EndSky() override { calls.push_back("end"); }
  void Draw(const SkyDraw& draw) override { draws.push_back(draw); }
  void DrawClouds(int model, const std::vector<CloudInstance>& instances, float) override {
    calls.push_back("clouds");
  }
  std::vector<std::string> calls;
  std::vector<SkyDraw> draws;
};

class SkyDrawingTest : public vorn::test::LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    landscape_ = &NewLandscape();
    landscape_->InstallWeather(weather_);
  }
  // The cloud model t with the bounding radius.
  void GiveCloud(int model, float radius) {
    Ref<LODShape> shape(new LODShape);
    shape->boundingSphere = radius;
    // The object is built from a raw pointer, so the fixture holds its own reference to keep the
    // shape alive for the test.
    shapes_.push_back(shape);
    CreationRecord record;
    record.objectId = -1;
    landscape_->_clouds[static_cast<size_t>(model)] = new ObjectPlain(shape.Get(), record);
  }
  // The centre of a cloud of model 0 in layer 0 whose neighbourhood of the
  // radius holds no cloud of the other layers.
  Vector3 LoneCloud(float radius) {
    for (int cz = 0; cz < 50; ++cz) {
      for (int cx = 0; cx < 50; ++cx) {
        const CloudCell cell = CloudAt(cx, cz, 0, 0);
        if (!cell.present) continue;
        // A cloud stands at its cell's origin on the 6000 m grid plus a random share of 3000 m in
        // x and z. The neighbours below must be placed by the same formula for the distance to
        // mean anything.
        const Vector3 centre(cx * 6000.0f + cell.random[1] * 3000.0f, 0, cz * 6000.0f + cell.random[2] * 3000.0f);
        bool alone = true;
        for (int layer = 1; layer < 3 && alone; ++layer) {
          for (int z = cz - 2; z <= cz + 2; ++z) {
            for (int x = cx - 2; x <= cx + 2; ++x) {
              const CloudCell other = CloudAt(x, z, layer, 0);
              const float dx = x * 6000.0f + other.random[1] * 3000.0f - centre.x;
              const float dz = z * 6000.0f + other.random[2] * 3000.0f - centre.z;
              // The squared distance is held against (2 * radius) squared: for a radius of 300, a
              // cloud of another layer within 600 m rules this one out.
              if (other.present && dx * dx + dz * dz < 4 * radius * radius) alone = false;
            }
          }
        }
        if (alone) return centre;
      }
    }
    ADD_FAILURE() << "no lone cloud";
    return {};
  }
  float Cover(const Vector3& point, const Vector3& direction) {
    // CloudCover returns its cached value until it is marked stale, so without this a second call
    // in a test would repeat the first answer.
    landscape_->MarkCloudCoverStale();
    return landscape_->CloudCover(point, direction);
  }

  Landscape* landscape_ = nullptr;
  Ref<SkyWeather> weather_{new SkyWeather};
  std::vector<Ref<LODShape>> shapes_;
};

TEST_F(SkyDrawingTest, ACloudOnTheRayCoversTheLightAndLowLightIsScaled) {
  // R = size * 0.70710677 * 0.6 * radius = 300 m.
  GiveCloud(0, 300.0f / (0.70710677f * 0.6f));
  const Vector3 centre = LoneCloud(300);
  EXPECT_FLOAT_EQ(Cover(centre, Vector3(0, 1, 0)), 1.0f);
  // The direction is not normalised and its y is read as it stands; normalised, it would equal the
  // straight-up case and give 1. A y of 0.2 gives half the cover, 0.1 none.
  EXPECT_FLOAT_EQ(Cover(centre, Vector3(0, 0.2f, 0)), 0.5f);
  EXPECT_FLOAT_EQ(Cover(centre, Vector3(0, 0.1f, 0)), 0.0f);
  EXPECT_FLOAT_EQ(Cover(centre, Vector3(0, -1, 0)), 0.0f);
  // Three quarters of the reach out: the layer lets half through.
  EXPECT_NEAR(Cover(centre + Vector3(225, 0, 0), Vector3(0, 1, 0)), 0.5f, 1e-4f);
  // Just beyond the 300 m reach the cloud no longer counts.
  EXPECT_FLOAT_EQ(Cover(centre + Vector3(300.5f, 0, 0), Vector3(0, 1, 0)), 0.0f);
}

TEST_F(SkyDrawingTest, TheCoverIsComputedOncePerMarkedFrame) {
  GiveCloud(0, 300.0f / (0.70710677f * 0.6f));
  const Vector3 centre = LoneCloud(300);
  EXPECT_FLOAT_EQ(Cover(centre, Vector3(0, 1, 0)), 1.0f);
  // The same frame: the cached value, whatever is asked.
  EXPECT_FLOAT_EQ(landscape_->CloudCover(centre, Vector3(0, -1, 0)), 1.0f);
  // Only the mark lets the downward direction take effect, and it then gives no cover.
  landscape_->MarkCloudCoverStale();
  EXPECT_FLOAT_EQ(landscape_->CloudCover(centre, Vector3(0, -1, 0)), 0.0f);
}

TEST_F(SkyDrawingTest, AlmostTransparentCloudsAreNotDrawn) {
  GiveCloud(0, 100);
  FixedScene scene;
  RecordingEngine engine;
  weather_->clouds.alpha = 0.0009f;
  landscape_->DrawClouds(scene, engine);
  EXPECT_TRUE(engine.calls.empty());
  // The limit itself is still drawn. One call comes for each of the four models, though only model
  // 0 has an object.
  weather_->clouds.alpha = 0.001f;
  landscape_->DrawClouds(scene, engine);
  EXPECT_EQ(engine.calls, std::vector<std::string>(4, "clouds"));
}

TEST_F(SkyDrawingTest, ACameraMoveInsideTheCachedRectanglesMovesTheCloudsByEightyPercent) {
  GiveCloud(0, 100);
  GiveCloud(1, 100);
  FixedScene scene;
  scene.rect = {-10, -10, 10, 10};
  CloudsCache& cache = landscape_->Clouds();
  cache.Calculate(*landscape_, scene.rect, scene);
  ASSERT_FALSE(cache.instances[0].empty());
  const std::vector<CloudInstance> before = cache.instances[0];
  scene.camera = Vector3(100, 20, -50);
  // The rectangle is unchanged, so the cached instances are shifted in place and keep their order,
  // which allows the comparison by index. 80 % of (100, 20, -50) is (80, 16, -40).
  cache.Calculate(*landscape_, scene.rect, scene);
  ASSERT_EQ(cache.instances[0].size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const Vector3 moved = cache.instances[0][i].transform.position - before[i].transform.position;
    EXPECT_NEAR(moved.x, 80, 1e-2f);
    EXPECT_NEAR(moved.y, 16, 1e-2f);
    EXPECT_NEAR(moved.z, -40, 1e-2f);
  }
  // A rectangle that leaves the cached one lays the clouds out again: at a
  // fifth of their cloud-space place plus 80 % of the camera.
  scene.rect = {-9, -10, 11, 10};
  cache.Calculate(*landscape_, scene.rect, scene);
  for (const CloudInstance& cloud : cache.instances[0]) {
    const float factor = kCloudLayers[cloud.layer].heightFactor;
    EXPECT_NEAR(cloud.transform.position.y, 0.2f * factor + 0.8f * 20, 1e-2f);
  }
}

TEST_F(SkyDrawingTest, NoModelTakesMoreThan500Clouds) {
  GiveCloud(0, 100);
  FixedScene scene;
  scene.rect = {-60, -60, 60, 60};
  CloudsCache& cache = landscape_->Clouds();
  cache.Calculate(*landscape_, scene.rect, scene);
  // Equality shows that the cap was really reached and not merely respected.
  EXPECT_EQ(cache.instances[0].size(), CloudsCache::kMaxInstances);
}

struct RainbowCase {
  // The y of the light's direction, as handed to the scene.
  float sunY;
  float alpha;  // 0: not drawn
};

class Rainbow : public SkyDrawingTest, public ::testing::WithParamInterface<RainbowCase> {};

TEST_P(Rainbow, FadesAsTheSunRises) {
  CreationRecord record;
  record.objectId = -1;
  Ref<LODShape> shape(new LODShape);
  landscape_->_rainbowObject = new ObjectPlain(shape.Get(), record);
  // Both weather values stay at 1, so the cases differ only in the sun's direction.
  weather_->clouds.through = 1;
  weather_->rain = 1;
  FixedScene scene;
  scene.light.sunDirection = Vector3(0.3f, GetParam().sunY, 0.9f);
  RecordingEngine engine;
  landscape_->DrawSkyObjects(scene, engine, false);
  const SkyDraw* rainbow = nullptr;
  // Other sky objects may be drawn too, so the rainbow is picked out by its object. The pointer
  // into the list stays valid because nothing is recorded after this.
  for (const SkyDraw& draw : engine.draws) rainbow = draw.object == landscape_->_rainbowObject.Get() ? &draw : rainbow;
  if (GetParam().alpha == 0) {
    // At zero strength the draw has to be missing altogether, not made with an alpha of 0.
    EXPECT_EQ(rainbow, nullptr);
  } else {
    ASSERT_NE(rainbow, nullptr);
    EXPECT_NEAR(rainbow->alpha, GetParam().alpha, 1e-5f);
    // Away from the sun, 10 m out.
    EXPECT_NEAR(rainbow->transform.position.x, 3.0f, 1e-4f);
  }
}

// The full 0.35 holds at -0.06 and below, -0.025 gives half of it, 0.175, and from 0 upwards
// nothing is drawn.
INSTANTIATE_TEST_SUITE_P(Cases, Rainbow,
                         ::testing::Values(RainbowCase{-0.5f, 0.35f}, RainbowCase{-0.06f, 0.35f},
                                           RainbowCase{-0.025f, 0.175f}, RainbowCase{0.0f, 0.0f},
                                           RainbowCase{0.01f, 0.0f}));

TEST_F(SkyDrawingTest, TheSkyBoxDrawsTheHorizonOnlyInTheMainPass) {
  CreationRecord record;
  record.objectId = -1;
  Ref<LODShape> horizon(new LODShape);
  Shape* level = new Shape;
  level->AddSection(ShapeSection{});
  horizon->AddLevel(level, 1.0f);
  landscape_->_horizonObject = new ObjectPlain(horizon.Get(), record);
  FixedScene scene;
  scene.camera = Vector3(10, 100, 20);
  RecordingEngine engine;
  landscape_->DrawSkyBox(scene, engine, true);
  // The clouds are drawn in this pass as well, one call per model between begin and end; only the
  // horizon is left out.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"begin", "clouds", "clouds", "clouds", "clouds", "end"}));
  EXPECT_TRUE(engine.draws.empty());
  landscape_->DrawSkyBox(scene, engine, false);
  ASSERT_EQ(engine.draws.size(), 1u);
  EXPECT_EQ(engine.draws[0].object, landscape_->_horizonObject.Get());
  // The horizon follows the camera's height by 95.5 %, so a camera at 100 m puts it at 95.5 m.
  EXPECT_NEAR(engine.draws[0].transform.position.y, 100 * (1 - 0.045f), 1e-3f);
}

TEST_F(SkyDrawingTest, TheSunHasNoPixelsWhileDownOrAbsent) {
  FixedScene scene;
  // No sun object is set yet, which must give 0 and not a failure.
  EXPECT_EQ(landscape_->SunPixelArea(scene), 0.0f);
  CreationRecord record;
  record.objectId = -1;
  Ref<LODShape> sun(new LODShape);
  sun->boundingSphere = 100;
  landscape_->_sunObject = new ObjectPlain(sun.Get(), record);
  scene.light.sunDirection = Vector3(0, 0.5f, 0.8f);
  EXPECT_EQ(landscape_->SunPixelArea(scene), 0.0f);
  // A negative y means the light shines downwards, so the sun is up. Here k squared is 0.5, which
  // gives the 0.5 / 14400 below.
  scene.light.sunDirection = Vector3(0, -1, 0);
  // k = 100 * 0.01 * 0.70710677, at 120 m, coverage 255 / 255.
  EXPECT_NEAR(landscape_->SunPixelArea(scene), 0.5f / 14400.0f * 2.0f, 1e-9f);
}

}  // namespace
