// The World's landscape seam over a real Landscape: the frame's weather
// step and cloud-cover mark, the scene's cloud cover along the main light,
// and the world's sound sources and grid entities the Landscape asks the
// World for.

#include "world/server_world_landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <array>
#include <string>
#include <vector>

#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/weather.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/landscape/recording_physics_world.h"
#include "tests/world/global_config_text.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_scene.h"
#include "world/world_sounds.h"

namespace vorn::test::server_world_landscape_test {

// The landscape the seam finds at the moment of a call. It is a global because the seam is given a
// plain function to ask, and it does not own what it points to.
Landscape* currentLandscape = nullptr;
Landscape* CurrentLandscape() { return currentLandscape; }

// Counts the cloud-cover computations (each reads the clouds once) and
// the weather's steps.
class CountingWeather final : public Weather {
 public:
  // Records the step without simulating, so a skipped step shows as an empty list.
  void Simulate(float dt) override { steps.push_back(dt); }
  // Added to a base level of 2 in the tests below, this gives a sea level of 3.5.
  float SeaLevelOffset() const override { return 1.5f; }
  CloudValues Clouds() const override {
    ++cloudReads;
    return {};
  }
  // Warmer by a degree a day.
  std::array<float, 3> GetTemperature(float offsetDays) const override {
    return {20 + offsetDays, 10 + offsetDays, 5};
  }
  std::vector<float> steps;
  // Mutable because Clouds is const and still has to count its calls.
  mutable int cloudReads = 0;
};

class ServerWorldLandscapeTest : public LandscapeFixture {
 protected:
  void SetUp() override {
    LandscapeFixture::SetUp();
    currentLandscape = nullptr;
  }
  void TearDown() override {
    // Cleared before the base fixture tears down, so the seam cannot reach a landscape during or
    // after that.
    currentLandscape = nullptr;
    LandscapeFixture::TearDown();
  }
  // Makes a new landscape at each call and publishes it once its weather is in place; until a test
  // calls this, the seam has no landscape.
  Landscape& Current() {
    Landscape& landscape = NewLandscape();
    landscape.InstallWeather(weather_);
    currentLandscape = &landscape;
    return landscape;
  }

  // Holds the accessor and not a landscape, which lets a landscape made after the seam be found.
  ServerWorldLandscape seam_{&CurrentLandscape};
  Ref<CountingWeather> weather_{new CountingWeather};
};

TEST_F(ServerWorldLandscapeTest, WithoutALandscapeTheSeamAnswersAsTheStandIn) {
  EXPECT_FALSE(seam_.Exists());
  // The calls without a result must simply return when there is no landscape, and the queries must
  // give neutral values: no cover, an empty name, zero degrees.
  seam_.MarkLightingUpdate();
  EXPECT_FLOAT_EQ(seam_.CloudCover(Vector3(), Vector3(0, 1, 0)), 0.0f);
  seam_.SimulateWeather(3.0f);
  seam_.CreateWorldSoundSources(nullptr);
  EXPECT_EQ(seam_.WorldFileName(), "");
  EXPECT_EQ(seam_.Temperatures(-1.0f), (std::array<float, 3>{0, 0, 0}));
  // A landscape made later is the one reached.
  Current();
  EXPECT_TRUE(seam_.Exists());
}

TEST_F(ServerWorldLandscapeTest, TheWeatherStepsByTheFramesSecondsAndSetsTheSeaLevel) {
  Landscape& landscape = Current();
  landscape._seaLevelBase = 2;
  // A step of zero does not reach the weather, yet the sea level is still set: base 2 plus offset
  // 1.5 gives 3.5.
  seam_.SimulateWeather(0.0f);
  EXPECT_TRUE(weather_->steps.empty());
  EXPECT_FLOAT_EQ(landscape._seaLevel, 3.5f);
  seam_.SimulateWeather(3600.0f);
  EXPECT_EQ(weather_->steps, std::vector<float>{3600.0f});
}

TEST_F(ServerWorldLandscapeTest, TheTemperaturesAreTheLandscapeWeathersAtTheOffset) {
  Current();
  EXPECT_EQ(seam_.Temperatures(0.0f), (std::array<float, 3>{20, 10, 5}));
  // Two and a half days back takes 2.5 from the first two values, 20 to 17.5 and 10 to 7.5; the
  // third does not depend on the offset.
  EXPECT_EQ(seam_.Temperatures(-2.5f), (std::array<float, 3>{17.5f, 7.5f, 5}));
}

TEST_F(ServerWorldLandscapeTest, TheGroundHeightIsTheLandscapesTerrain) {
  EXPECT_EQ(seam_.SurfaceHeight(100, 100), 0.0f) << "no landscape yet";
  Landscape& landscape = Current();
  ASSERT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 50));
  // All 256 heights get the same value, so the expected result does not depend on the cell hit or
  // on interpolation between corners.
  for (int z = 0; z < 16; ++z) {
    for (int x = 0; x < 16; ++x) landscape.GetScenery().SetHeight(x, z, 7.5f);
  }
  EXPECT_FLOAT_EQ(seam_.SurfaceHeight(100, 100), 7.5f);
}

// A body whose rest has run out: the landscape's step takes it away.
class RestedBody final : public zrn::PhysicsController {
 public:
  // Keeps a reference to the entity that will own this controller, so the two end together.
  explicit RestedBody(zrn::Entity& owner) : owner_(owner) {}
  zrn::Entity* Owner() const override { return &owner_; }
  // Whatever time is passed, the remaining rest is negative, which makes the landscape remove the
  // body in that same step.
  float ConsumeRestTime(float) override { return -1.0f; }

 private:
  zrn::Entity& owner_;
};

TEST_F(ServerWorldLandscapeTest, TheFramesPhysicsStepIsTheLandscapes) {
  seam_.SimulatePhysics(0.1f);  // no landscape: nothing to step
  Landscape& landscape = Current();
  auto physics = std::make_unique<vorn::test::RecordingWorld>();
  // Taken before the pointer is moved into the landscape; the object stays where it is, so the
  // test can still read its records.
  vorn::test::RecordingWorld& world = *physics;
  landscape.InstallPhysicsWorld(std::move(physics));
  const Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  Entity crate(nullptr, type.Get(), CreationRecord{});
  crate.SetPhysicsController(std::make_unique<RestedBody>(crate));
  // The recording world lists bodies by raw pointer, so the crate has to stay alive through the
  // step.
  world.bodies = {&crate};
  seam_.SimulatePhysics(0.25f);
  EXPECT_EQ(world.advanced, std::vector<float>{0.25f});
  EXPECT_EQ(world.removed, std::vector<zrn::Entity*>{&crate});
}

TEST_F(ServerWorldLandscapeTest, TheCoverIsComputedOnceAfterEachMark) {
  Current();
  const Vector3 up(0, 1, 0);
  // Taking the update clears it; the landscape computes once per mark.
  EXPECT_FALSE(seam_.TakeLightingUpdate());
  seam_.MarkLightingUpdate();
  EXPECT_TRUE(seam_.TakeLightingUpdate());
  EXPECT_FALSE(seam_.TakeLightingUpdate());
  // Taking the update above did not use up the computation: one of these two calls still reads the
  // clouds, and the other reuses the result.
  seam_.CloudCover(Vector3(), up);
  seam_.CloudCover(Vector3(), up);
  EXPECT_EQ(weather_->cloudReads, 1);
  seam_.MarkLightingUpdate();
  seam_.CloudCover(Vector3(), up);
  EXPECT_EQ(weather_->cloudReads, 2);
}

// A scene with a main light and a camera.
class LitScene final : public WorldScene {
 public:
  // The direction is written even when there is no light, so the caller has to go by the returned
  // flag.
  bool MainLight(Vector3& direction, float& intensity) override {
    direction = fromLight;
    intensity = 1.0f;
    return lit;
  }
  Vector3 CameraPosition() override { return camera; }
  bool lit = true;
  // A unit vector pointing down from the light: 0.64 + 0.36 = 1.
  Vector3 fromLight{0, -0.8f, 0.6f};
  Vector3 camera{10, 20, 30};
};

TEST(WorldSceneLightingTest, TheCoverIsAskedFromTheCameraTowardsTheMainLightOncePerMark) {
  WorldLog log;
  RecordingLandscape landscape(log);
  // The installed landscape is global, so the previous one is kept and put back before this local
  // one goes out of scope.
  WorldLandscape* const previous = InstallWorldLandscape(&landscape);
  LitScene scene;
  landscape.MarkLightingUpdate();
  scene.RecalculateLighting();
  scene.RecalculateLighting();
  EXPECT_EQ(landscape.cloudCoverQueries, 1);
  EXPECT_EQ(landscape.cloudCoverPoint, Vector3(10, 20, 30));
  // The query looks towards the light, so the light's own direction is negated: (0, -0.8, 0.6)
  // becomes (0, 0.8, -0.6).
  EXPECT_EQ(landscape.cloudCoverTowardsLight, Vector3(0, 0.8f, -0.6f));
  EXPECT_FLOAT_EQ(scene.CloudCover(), 0.75f);
  // Without a main light nothing shines from above: no direction.
  scene.lit = false;
  // Without a new mark the recalculation would not ask again, and the recorded direction would
  // still be the earlier one.
  landscape.MarkLightingUpdate();
  scene.RecalculateLighting();
  EXPECT_EQ(landscape.cloudCoverTowardsLight, Vector3());
  InstallWorldLandscape(previous);
}

// Makes a test entity for each sound source asked for.
class MakingSounds final : public WorldSounds {
 public:
  Ref<Entity> MakeSoundSource(const std::string& simulation, const Vector3& position) override {
    made.push_back({simulation, position});
    Ref<TestEntity> entity(new TestEntity);
    entities.push_back(entity);
    return entity;
  }
  struct Made {
    std::string simulation;
    Vector3 position;
  };
  std::vector<Made> made;
  std::vector<Ref<TestEntity>> entities;
};

class WorldLandscapeServicesTest : public ServerWorldLandscapeTest {
 protected:
  WorldLandscapeServicesTest() : world_(nullptr, false, &seams_.clock) {}
  // Compares addresses, so an equal but different entity does not count; the walk runs through the
  // whole list even after a match.
  bool InSlowLists(const Entity& entity) const {
    bool found = false;
    world_.ForEachEntity(World::kSlowVehicles, [&](Entity& listed) { found |= &listed == &entity; });
    return found;
  }

  // Declared before the world because the world's constructor takes the address of its clock;
  // members are destroyed in reverse, so the clock also outlives the world.
  WorldSeams seams_;
  World world_;
};

TEST_F(WorldLandscapeServicesTest, TheWorldsSoundsBecomeSourcesInItsSlowLists) {
  const GlobalConfigText config(R"(
    class Sounds { sounds[] = {"Sea", "Birds"};
      class Sea { simulation = "seasound"; position[] = {100, 50}; };
      class Birds { simulation = "birds"; position[] = {0, 0}; };
    };)");
  MakingSounds sounds;
  WorldSounds* const previousSounds = InstallWorldSounds(&sounds);
  WorldLandscape* const previousLandscape = InstallWorldLandscape(&seam_);
  Current();
  // The stand-in WorldSounds hands the class to the landscape.
  TheWorldSounds().WorldSounds::LoadWorldSounds(&*GlobalConfig().FindEntry("Sounds"));
  // Asserted and not just expected, since the lines below index both elements.
  ASSERT_EQ(sounds.made.size(), 2u);
  EXPECT_EQ(sounds.made[0].simulation, "seasound");
  // The config gives two ground coordinates: the second becomes z, and the height is 0.
  EXPECT_EQ(sounds.made[0].position, Vector3(100, 0, 50));
  EXPECT_EQ(sounds.made[1].simulation, "birds");
  for (const Ref<TestEntity>& entity : sounds.entities) EXPECT_TRUE(InSlowLists(*entity));
  // Both globals point at objects that end with this test, so they are put back here.
  InstallWorldLandscape(previousLandscape);
  InstallWorldSounds(previousSounds);
}

// The frame reaches the Landscape's weather step (a World not yet
// simulating steps by 0, which sets the sea level) and marks the cover
// once, so its two lighting passes compute it once.
TEST_F(WorldLandscapeServicesTest, EachFrameStepsTheWeatherAndComputesTheCoverOnce) {
  Landscape& landscape = Current();
  landscape._seaLevelBase = 2;
  LitScene scene;
  WorldScene* const previousScene = InstallWorldScene(&scene);
  WorldLandscape* const previousLandscape = InstallWorldLandscape(&seam_);
  RunFrame(world_, 0.05f);
  EXPECT_EQ(weather_->cloudReads, 1);
  EXPECT_FLOAT_EQ(landscape._seaLevel, 3.5f);
  RunFrame(world_, 0.05f);
  // The second frame sets its own mark, so the count grows by one per frame and not by one per
  // lighting pass.
  EXPECT_EQ(weather_->cloudReads, 2);
  InstallWorldLandscape(previousLandscape);
  InstallWorldScene(previousScene);
}

// No sounds are installed here, so the request yields no entity; comparing the count over all
// lists shows that nothing was added anywhere.
TEST_F(WorldLandscapeServicesTest, WithoutASoundEngineNoSourceIsAdded) {
  int before = 0;
  world_.ForEachEntity(World::kEveryEntity, [&](Entity&) { ++before; });
  TheLandscapeWorld().AddWorldSoundSource("seasound", Vector3(1, 2, 3));
  int after = 0;
  world_.ForEachEntity(World::kEveryEntity, [&](Entity&) { ++after; });
  EXPECT_EQ(after, before);
}

TEST_F(WorldLandscapeServicesTest, TheGridTakesBackTheFastAndVehicleListsOnly) {
  // Distinct ids, one entity for each of the four lists, so an entity from a wrong list would show
  // up in the result.
  const Ref<TestEntity> fast(new TestEntity(1));
  const Ref<TestEntity> vehicle(new TestEntity(2));
  const Ref<TestEntity> animal(new TestEntity(3));
  const Ref<TestEntity> slow(new TestEntity(4));
  world_.AddFastVehicle(*fast);
  world_.AddVehicle(*vehicle);
  world_.AddAnimal(*animal);
  world_.AddSlowVehicle(*slow);
  std::vector<const Object*> visited;
  TheLandscapeWorld().ForEachGridEntity([&](Object& entity) { visited.push_back(&entity); });
  std::vector<const Object*> expected{fast.Get(), vehicle.Get()};
  // The order of the visit is not part of the promise, so both sides are sorted by address before
  // they are compared.
  std::sort(visited.begin(), visited.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(visited, expected);
}

}  // namespace vorn::test::server_world_landscape_test
