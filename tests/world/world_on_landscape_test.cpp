// The World on a real Landscape: the vehicles pass ends with the
// Landscape's physics step, the scene's cloud cover is the Landscape's once
// per mark, and the world's sound sources and grid entities the Landscape
// asks the World for.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "entities/dyn_sound_source.h"
#include "entities/entity_type.h"
#include "landscape/clutter_cache.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "tests/landscape/recording_physics_world.h"
#include "tests/world/clutter_window.h"
#include "tests/world/global_config_text.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/world.h"
#include "world/world_scene.h"
#include "world/world_sounds.h"

namespace vorn::test::world_on_landscape_test {

// A body whose rest has run out: the landscape's step takes it away.
class RestedBody final : public zrn::PhysicsController {
 public:
  explicit RestedBody(zrn::Entity& owner) : owner_(owner) {}
  zrn::Entity* Owner() const override { return &owner_; }
  float ConsumeRestTime(float) override { return -1.0f; }

 private:
  zrn::Entity& owner_;
};

class WorldOnLandscapeTest : public ::testing::Test {
 protected:
  WorldOnLandscapeTest() : world_(nullptr, false, &seams_.clock) {}
  bool InSlowLists(const Entity& entity) const {
    bool found = false;
    world_.ForEachEntity(World::kSlowVehicles, [&](Entity& listed) { found |= &listed == &entity; });
    return found;
  }

  WorldSeams seams_;
  World world_;
};

TEST_F(WorldOnLandscapeTest, TheVehiclesPassEndsWithTheLandscapesPhysicsStep) {
  world_.SimulateAllVehicles(0.1f);  // no landscape: nothing to step
  WorldOnLandscape landscape(world_);
  auto physics = std::make_unique<vorn::test::RecordingWorld>();
  vorn::test::RecordingWorld& bodies = *physics;
  landscape.Get().InstallPhysicsWorld(std::move(physics));
  const Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  Entity crate(nullptr, type.Get(), CreationRecord{});
  crate.SetPhysicsController(std::make_unique<RestedBody>(crate));
  bodies.bodies = {&crate};
  world_.SimulateAllVehicles(0.25f);
  EXPECT_EQ(bodies.advanced, std::vector<float>{0.25f});
  EXPECT_EQ(bodies.removed, std::vector<zrn::Entity*>{&crate});
}

// Presses the clutter around its point and pushes it by (4, 3) in full.
class PushingEntity final : public TestEntity {
 public:
  float GetClutterInfluence(const Vector3& centre, float radius, Vector3& point) const override {
    point = at;
    return 1.0f;
  }
  float GetClutterBend(float& x, float& z, const Vector3&, float) const override {
    x = 4.0f;
    z = 3.0f;
    return 1.0f;
  }
  Vector3 at;
};

TEST_F(WorldOnLandscapeTest, TheWorldsVehiclesBendTheLandscapesClutter) {
  WorldOnLandscape landscape(world_);
  GroundClutterCache* const cache = landscape.Get().ClutterCache();
  ASSERT_NE(cache, nullptr);
  OneInstanceWindow window(*cache, Vector3(5, 0, 5));
  const Ref<PushingEntity> pusher(new PushingEntity);
  pusher->at = Vector3(5, 0, 5.5f);
  world_.AddVehicle(*pusher);
  // An entity of the animals presses nothing here.
  const Ref<PushingEntity> animal(new PushingEntity);
  animal->at = pusher->at;
  ASSERT_TRUE(world_.Animals().AddToList(EntitiesDistributed::kVisibleNear, *animal));
  world_.LandscapeView()->BendClutter(*cache, landscape.Get(), Vector3(0, 2, 0), 50.0f, 10.0f, 7.0f);
  EXPECT_FLOAT_EQ(window.Instance().bend[0], 2.4f);
  EXPECT_FLOAT_EQ(window.Instance().bend[1], 1.8f);
  EXPECT_FLOAT_EQ(window.Instance().bendTime, 7.0f);
  world_.Animals().Clear();
}

// A scene with a main light and a camera.
class LitScene final : public WorldScene {
 public:
  bool MainLight(Vector3& direction, float& intensity) override {
    direction = fromLight;
    intensity = 1.0f;
    return lit;
  }
  Vector3 CameraPosition() override { return camera; }
  bool lit = true;
  Vector3 fromLight{0, -0.8f, 0.6f};
  Vector3 camera{10, 20, 30};
};

// The scene's two lighting passes of a marked frame compute the cover
// once; a frame that asks again without a mark reads what was computed.
TEST_F(WorldOnLandscapeTest, TheSceneTakesTheLandscapesCoverOncePerMark) {
  WorldOnLandscape landscape(world_);
  LitScene scene;
  scene.RecalculateLighting();
  scene.RecalculateLighting();
  EXPECT_EQ(landscape.RecordedWeather().cloudReads, 1);
  world_.ApplyViewDistance(world_.Mode());
  scene.RecalculateLighting();
  EXPECT_EQ(landscape.RecordedWeather().cloudReads, 2);
  // Without a main light nothing shines from above: no cloud hides it.
  landscape.Get()._cloudCover = 0.5f;
  scene.lit = false;
  landscape.Get().MarkCloudCoverStale();
  scene.RecalculateLighting();
  EXPECT_EQ(landscape.RecordedWeather().cloudReads, 2);
  EXPECT_FLOAT_EQ(scene.CloudCover(), 0.0f);
}

TEST(WorldSceneLightingTest, WithoutALandscapeTheCoverStaysClear) {
  LitScene scene;
  scene.RecalculateLighting();
  EXPECT_FLOAT_EQ(scene.CloudCover(), 0.0f);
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

TEST_F(WorldOnLandscapeTest, TheWorldsSoundsBecomeSourcesInItsSlowLists) {
  const GlobalConfigText config(R"(
    class Sounds { sounds[] = {"Sea", "Birds"};
      class Sea { simulation = "seasound"; position[] = {100, 50}; };
      class Birds { simulation = "birds"; position[] = {0, 0}; };
    };)");
  MakingSounds sounds;
  WorldSounds* const previousSounds = InstallWorldSounds(&sounds);
  const ParamEntry& soundsClass = *GlobalConfig().FindEntry("Sounds");
  // Without a landscape nothing is made.
  TheWorldSounds().WorldSounds::LoadWorldSounds(nullptr, &soundsClass);
  EXPECT_TRUE(sounds.made.empty());
  {
    // The landscape places each at the ground under it and hands it to
    // the World it was made on.
    WorldOnLandscape landscape(world_);
    landscape.Get().SetWorld(world_.LandscapeView());
    TheWorldSounds().WorldSounds::LoadWorldSounds(&landscape.Get(), &soundsClass);
  }
  ASSERT_EQ(sounds.made.size(), 2u);
  EXPECT_EQ(sounds.made[0].simulation, "seasound");
  EXPECT_EQ(sounds.made[0].position, Vector3(100, 0, 50));
  EXPECT_EQ(sounds.made[1].simulation, "birds");
  for (const Ref<TestEntity>& entity : sounds.entities) EXPECT_TRUE(InSlowLists(*entity));
  InstallWorldSounds(previousSounds);
}

TEST_F(WorldOnLandscapeTest, AWorldSoundBecomesADynamicSoundSourceWhereItWasPut) {
  TheLandscapeWorld().AddWorldSoundSource("seasound", Vector3(1, 2, 3));
  std::vector<DynSoundSource*> sources;
  world_.ForEachEntity(World::kEveryEntity, [&](Entity& entity) {
    if (auto* const source = dynamic_cast<DynSoundSource*>(&entity)) sources.push_back(source);
  });
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_STREQ(sources[0]->SoundName().CStr(), "seasound");
  EXPECT_EQ(sources[0]->GetVisualState().Transform().position, Vector3(1, 2, 3));
  EXPECT_TRUE(InSlowLists(*sources[0]));
}

TEST_F(WorldOnLandscapeTest, TheGridTakesBackTheFastAndVehicleListsOnly) {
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
  std::sort(visited.begin(), visited.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(visited, expected);
}

}  // namespace vorn::test::world_on_landscape_test
