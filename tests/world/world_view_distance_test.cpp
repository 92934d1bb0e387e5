// The effective view distance and terrain grid, and the distances the game
// globals derive from the view distance.

#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace world_view_distance_test {

using vorn::test::WorldSeams;

// A scene whose user settings differ from its defaults.
class SettingsScene final : public WorldScene {
 public:
  SceneViewSettings ViewSettings() override { return settings; }
  void SetPreferredObjectViewDistance(float distance) override {
    // Capped at the user's view distance, so a test reading the setting back gets the smaller of
    // the two: 6850 under a user distance of 14350 goes through unchanged.
    settings.preferredObjectViewDistance = std::min(distance, settings.userViewDistance);
  }
  SceneViewSettings settings;
};

class WorldViewDistanceTest : public ::testing::Test {
 protected:
  WorldViewDistanceTest() {
    // The user's values (3000, 6.25) and the defaults (1600, 25) differ, so a result tells which
    // pair it was taken from.
    scene_.settings.userViewDistance = 3000.0f;
    scene_.settings.userTerrainGrid = 6.25f;
    scene_.settings.defaultVisibility = 1600.0f;
    scene_.settings.defaultTerrainGrid = 25.0f;
    scene_.settings.shadowDistance = 100.0f;
    scene_.settings.fogDistance = 5000.0f;
    // The members are built before this body runs, so the scene is complete when it is installed.
    // Each test gets a new fixture, and changed settings do not reach the next one.
    InstallWorldScene(&scene_);
  }

  WorldSeams seams_;
  SettingsScene scene_;
};

TEST_F(WorldViewDistanceTest, TheNetworkedModeTakesTheDefaultsAndTheHardValuesWin) {
  World world(nullptr, false, &seams_.clock);
  float view = 0.0f;
  float grid = 0.0f;
  world.GetViewDistance(view, grid, World::kModeNetware, false);
  EXPECT_EQ(view, 1600.0f);
  EXPECT_EQ(grid, 25.0f);
  world.GetViewDistance(view, grid, World::kModeArcade, false);
  EXPECT_EQ(view, 3000.0f);
  EXPECT_EQ(grid, 6.25f);
  // Only the last argument differs from the call before, and it alone brings the arcade view
  // distance from 3000 down to 400.
  world.GetViewDistance(view, grid, World::kModeArcade, true);
  EXPECT_EQ(view, 400.0f);

  struct Case {
    float minimum;
    float hard;
    float expected;
  };
  // In turn: the minimum lifts the default 1600 to 2000; a hard 50 is raised to the floor of 200;
  // a hard 60000 is cut to the ceiling of 40000; a hard 900 beats even a minimum of 5000.
  const Case cases[] = {{2000.0f, 0.0f, 2000.0f}, {0.0f, 50.0f, 200.0f},
                        {0.0f, 60'000.0f, 40'000.0f}, {5000.0f, 900.0f, 900.0f}};
  for (const Case& c : cases) {
    // Both values are set in each round, 0 included, so nothing carries over from the case before.
    world.SetViewDistanceMin(c.minimum);
    world.SetViewDistance(c.hard);
    world.GetViewDistance(view, grid, World::kModeNetware, false);
    EXPECT_EQ(view, c.expected) << c.minimum << " " << c.hard;
  }
  // A hard terrain grid of 0 leaves the scene's.
  world.SetTerrainGrid(0.0f, false);
  world.GetViewDistance(view, grid, World::kModeNetware, false);
  EXPECT_EQ(grid, 25.0f);
  world.SetTerrainGrid(50.0f, false);
  world.GetViewDistance(view, grid, World::kModeNetware, false);
  EXPECT_EQ(grid, 50.0f);
}

TEST_F(WorldViewDistanceTest, TheNearObjectDistanceFollowsTheViewDistanceThroughItsBand) {
  World world(nullptr, false, &seams_.clock);
  // Fog also limits the current view distance, so it is moved far beyond the largest case of 40000
  // to leave the view distance as the sole input.
  scene_.settings.fogDistance = 1.0e9f;
  struct Case {
    float view;
    float nearObjects;
  };
  // Up to 700 the result is view / 1.4, which gives 500 at 700. From there it rises in a straight
  // line to 1350 at 28000 and then stays: 14350 lies halfway, so 500 + 850 / 2 = 925.
  const Case cases[] = {{200.0f, 200.0f / 1.4f}, {700.0f, 500.0f}, {14'350.0f, 925.0f},
                        {28'000.0f, 1'350.0f}, {40'000.0f, 1'350.0f}};
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  for (const Case& c : cases) {
    world.SetViewDistance(c.view);
    EXPECT_EQ(visibility.currentViewDistance, c.view);
    EXPECT_NEAR(visibility.nearObjectDistance, c.nearObjects, 0.01f) << c.view;
  }
}

TEST_F(WorldViewDistanceTest, TheFogLimitsTheViewAndTheNearDistance) {
  World world(nullptr, false, &seams_.clock);
  scene_.settings.fogDistance = 80.0f;
  world.SetViewDistance(1000.0f);
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  // The wanted distance keeps the request of 1000 although the fog of 80 pulls the current one
  // down to 100 and the near one to 76, just short of the fog.
  EXPECT_EQ(visibility.wantedViewDistance, 1000.0f);
  EXPECT_EQ(visibility.currentViewDistance, 100.0f);
  EXPECT_FLOAT_EQ(visibility.nearDistance, 76.0f);
  EXPECT_FLOAT_EQ(visibility.inverseNearDistance, 1.0f / 76.0f);
}

TEST_F(WorldViewDistanceTest, ObjectDistancesAreDerivedOnceFromTheUsersViewDistance) {
  World world(nullptr, false, &seams_.clock);
  scene_.settings.userViewDistance = 14'350.0f;
  // A negative preferred distance stands for "not set" and makes the call below derive one.
  scene_.settings.preferredObjectViewDistance = -1.0f;
  world.ApplyViewDistance(World::kModeNetware);
  VisibilitySettings& visibility = TheGameGlobals().visibility;
  // The effective view distance of this mode is the default 1600, so 6850 can only have come from
  // the user's 14350.
  for (const float distance : visibility.objectViewDistances) EXPECT_FLOAT_EQ(distance, 6'850.0f);
  // The derived value has been stored in the scene, so a later call finds a preferred distance
  // that is no longer negative and does not derive again.
  EXPECT_FLOAT_EQ(scene_.settings.preferredObjectViewDistance, 6'850.0f);
  // A preferred distance of the scene's own is taken as it is.
  scene_.settings.preferredObjectViewDistance = 321.0f;
  world.ApplyViewDistance(World::kModeNetware);
  EXPECT_EQ(visibility.objectViewDistances[3], 321.0f);
}

TEST_F(WorldViewDistanceTest, TheTerrainGridIsFineBelow49MetresWhicheverGridIsInForce) {
  World world(nullptr, false, &seams_.clock);
  struct Case {
    float hard;
    int32_t mode;
    float userGrid;
    float defaultGrid;
    bool fine;
  };
  // A hard grid above 0 decides; at 0 or below the mode picks the user's grid (arcade) or the
  // default (networked). In each row a grid that must be ignored would give the opposite answer,
  // and 49 against 48.9 shows that the limit itself is not fine.
  const Case cases[] = {
      {49.0f, World::kModeArcade, 6.25f, 6.25f, false}, {48.9f, World::kModeArcade, 50.0f, 50.0f, true},
      {0.0f, World::kModeArcade, 6.25f, 50.0f, true},   {0.0f, World::kModeNetware, 6.25f, 50.0f, false},
      {0.0f, World::kModeNetware, 50.0f, 25.0f, true},  {-1.0f, World::kModeArcade, 49.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    scene_.settings.userTerrainGrid = c.userGrid;
    scene_.settings.defaultTerrainGrid = c.defaultGrid;
    // The question below takes no mode argument, so the world's own mode has to be set first.
    world.SetMode(c.mode);
    world.SetTerrainGrid(c.hard, false);
    EXPECT_EQ(world.IsTerrainGridFine(), c.fine) << "hard " << c.hard << ", mode " << c.mode;
  }
}

}  // namespace world_view_distance_test
