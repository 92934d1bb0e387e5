// An infected's or animal's step leaves the foot's mark near the track
// scene's camera: off roads, on the ground, brighter and longer where the
// sky's clouds light the world, and never without a camera (the server).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/characters/light_ai/light_ai.h"
#include "landscape/weather.h"
#include "static_objects/marks.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/objects/inert_object_landscape.h"
#include "tests/static_objects/camera_track_scene.h"

namespace light_ai_footprint_test {
namespace {

// A sky whose clouds follow the weather.
class CloudySky final : public WeatherModule {
 public:
  int HasWeather() const override { return 64; }
};

// Adds one class with a model, and a ground to stand on, to the light AI fixture, whose own set-up
// has already run when this constructor starts.
class LightAIFootprintTest : public light_ai_test::LightAITest {
 protected:
  LightAIFootprintTest() {
    EnterSurvivorModel("test\\marked_infected");
    // In the raw string the single backslash is literal, so this is the same path as the escaped
    // one entered above.
    UseLightAIClasses(R"(class Marked : Standing { model = "test\marked_infected"; };)");
    InstallObjectLandscape(&ground_);
  }
  // ground_ is destroyed before the base fixture's destructor runs, so it is taken out here, while
  // it still exists.
  ~LightAIFootprintTest() override { InstallObjectLandscape(nullptr); }

  vorn::test::InertObjectLandscape ground_;
};

TEST_F(LightAIFootprintTest, AStepNearTheCameraLeavesTheFootsMarkOffRoads) {
  struct Case {
    const char* name;
    bool scene;
    float cameraDistance;
    float roadRise;
    bool marked;
  };
  // The first two rows bracket the reach between 19 m and 21 m. The road row keeps the camera 1 m
  // away, so distance cannot be what withholds the mark.
  const Case cases[] = {
      {"a camera 19 m away", true, 19.0f, 0.0f, true},
      {"a camera 21 m away", true, 21.0f, 0.0f, false},
      {"on a road", true, 1.0f, 0.3f, false},
      {"the server's scene", false, 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    Ref<LightAI> infected = Make("Marked");
    infected->ManState().SetPosition(Vector3(4.0f, 0.0f, 6.0f));
    std::optional<vorn::test::CameraTrackScene> scene;
    if (c.scene) {
      scene.emplace(infected->GetShape());
      // Only z differs from the infected's place, so the distance is exactly cameraDistance: 19
      // puts the camera at z 25.
      scene->camera = Vector3(4.0f, 0.0f, 6.0f + c.cameraDistance);
      scene->roadRise = c.roadRise;
    }
    EXPECT_EQ(infected->LeaveStepMark(true), c.marked) << c.name;
    if (!scene) continue;
    ASSERT_EQ(scene->world.size(), c.marked ? 1u : 0u) << c.name;
    if (!c.marked) continue;
    // One point is asked for by name: true picks the right foot, and false, in the next test, the
    // left.
    EXPECT_EQ(scene->asked, (std::vector<std::string>{"footStepR"})) << c.name;
    const auto& mark = static_cast<const Mark&>(*scene->world[0]);
    // The infected stands at x 4.0, so 3.9 shows the mark lies at the foot, 0.1 m aside, and not
    // at the character's own place.
    EXPECT_NEAR(mark.FutureVisualState().Position().x, 3.9f, 1e-4f) << "where the right foot stands";
    EXPECT_EQ(mark.Alpha(), 0.5f);
  }
}

TEST_F(LightAIFootprintTest, UnderCloudLightingTheMarkIsFullAndFadesOverFiftySeconds) {
  CloudySky sky;
  WeatherModule* const previous = InstallWeatherModule(&sky);
  Ref<LightAI> infected = Make("Marked");
  vorn::test::CameraTrackScene scene(infected->GetShape());
  scene.camera = infected->ManState().Position();
  ASSERT_TRUE(infected->LeaveStepMark(false));
  ASSERT_EQ(scene.world.size(), 1u);
  EXPECT_EQ(scene.asked, (std::vector<std::string>{"footStepL"}));
  auto& mark = static_cast<Mark&>(*scene.world[0]);
  EXPECT_EQ(mark.Alpha(), 1.0f);
  // Ten of the fifty seconds pass, so a fifth of the full alpha is gone: 1 - 10/50 = 0.8.
  mark.Simulate(10.0f, 0);
  EXPECT_NEAR(mark.Alpha(), 0.8f, 1e-5f);
  InstallWeatherModule(previous);
}

}  // namespace
}  // namespace light_ai_footprint_test
