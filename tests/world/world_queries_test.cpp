/*
 * Checks what the World answers about its entities and what it keeps or clears around them, from
 * navigation boxes and nearby vehicles to brains, camera flags and mission handlers. Most tests
 * build a World without an engine on the fixture's clock and call one query directly. For brains
 * and navigation, a fake installs itself on construction, answers from tables or a flag, and puts
 * the former service back on destruction, so it must live through the calls it serves. The
 * material test needs no World and installs its fake by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entities/entity.h"
#include "models/lod_shape.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_brains.h"
#include "world/world_frame_handler.h"
#include "world/world_materials.h"
#include "world/world_navigation.h"

namespace world_queries_test {
namespace {

// Starts from the identity, so the entity is neither turned nor scaled and its position alone
// decides the results.
Matrix4 At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

class WorldQueriesTest : public testing::Test {
 protected:
  // The entity has no type and by default no shape. The caller must keep the returned Ref for as
  // long as the World is to use the entity.
  Ref<Entity> Make(const Vector3& position, LODShape* shape = nullptr) {
    Ref<Entity> entity(new Entity(shape, nullptr, CreationRecord{}));
    entity->SetTransform(At(position));
    return entity;
  }
  vorn::test::WorldSeams seams_;
};

TEST_F(WorldQueriesTest, TheNavBoxIsTheRadiusSquareAtTheEntitysHeightGrownToTheExtensions) {
  Ref<LODShape> cube(new LODShape);
  cube->minMax[0] = Vector3(-2, -2, -2);
  cube->minMax[1] = Vector3(2, 2, 2);
  // Distance from the centre to a corner of the cube: sqrt(2*2 + 2*2 + 2*2) = 2 * sqrt(3), about
  // 3.46.
  cube->boundingSphere = 2.0f * std::sqrt(3.0f);
  const Ref<Entity> entity = Make(Vector3(10, 2, 20), cube.Get());
  const float half = entity->GetRadius();
  // With a radius of zero the box would shrink to a point, and the comparisons below would say
  // nothing about its width.
  ASSERT_GT(half, 0.0f);
  Vector3 low;
  Vector3 high;
  World::GetEntityNavBox(*entity, nullptr, nullptr, low, high);
  // The box is flat: low and high share the entity's height of 2, and only x and z reach out by
  // the radius.
  EXPECT_EQ(low, Vector3(10 - half, 2, 20 - half));
  EXPECT_EQ(high, Vector3(10 + half, 2, 20 + half));

  // Extensions can grow the box but not shrink it, axis by axis. The low x of 0 and y of -5 are
  // taken, while z 25 lies above 20 - half and is ignored. On the high side y rises from 2 to 8,
  // and z 0 is ignored.
  const Vector3 extendMin(0, -5, 25);
  const Vector3 extendMax(11, 8, 0);
  World::GetEntityNavBox(*entity, &extendMin, &extendMax, low, high);
  EXPECT_EQ(low, Vector3(0, -5, 20 - half));
  EXPECT_EQ(high, Vector3(std::max(11.0f, 10 + half), 8, 20 + half));
}

TEST_F(WorldQueriesTest, OnlyTheVehiclesWithinTheRadiusAreCollected) {
  World world(nullptr, false, &seams_.clock);
  const Ref<Entity> near = Make(Vector3(105, 0, 100));
  // Exactly 10 from the centre, so the radius itself counts as within.
  const Ref<Entity> edge = Make(Vector3(100, 0, 110));
  const Ref<Entity> far = Make(Vector3(150, 0, 100));
  for (Entity* entity : {near.Get(), edge.Get(), far.Get()}) world.AddVehicle(*entity);
  std::vector<ObjectLink> links;
  world.CollectNearVehicles(links, Vector3(100, 0, 100), 10.0f);
  ASSERT_EQ(links.size(), 2u);
  // The links come in the order in which the vehicles were added.
  EXPECT_EQ(links[0].Get(), near.Get());
  EXPECT_EQ(links[1].Get(), edge.Get());
}

TEST_F(WorldQueriesTest, APublicAddressReceiverIsListedOnceAndTheFlagTellsOfAChange) {
  World world(nullptr, false, &seams_.clock);
  const Ref<Entity> receiver = Make(Vector3(0, 0, 0));
  struct Step {
    bool on;
    size_t listed;
    bool changed;
  };
  // Switching on twice leaves one entry, and the second time the flag reads false again. Switching
  // off removes the entry, and repeating that is no change either.
  const Step steps[] = {{true, 1, true}, {true, 1, false}, {false, 0, true}, {false, 0, false}};
  for (const Step& step : steps) {
    world.SetPASReceiverActive(*receiver, step.on);
    EXPECT_EQ(world.PASReceivers().size(), step.listed) << step.on;
    EXPECT_EQ(world.PASReceiversChanged(), step.changed) << step.on;
  }
}

// Brains the test hands out: each entity's own brain, and the person each
// brain commands.
class TableBrains final : public WorldBrains {
 public:
  // previous_ is declared after the tables, so these are already built when the constructor hands
  // out its own address.
  TableBrains() : previous_(InstallWorldBrains(this)) {}
  ~TableBrains() override { InstallWorldBrains(previous_); }
  AIBrain* OwnBrain(const Entity& entity) override {
    // An entity not in the table has no brain. In the same way, a brain not in the other table has
    // no person, which is how the test makes an orphan.
    for (const auto& [owner, brain] : own) {
      if (owner == &entity) return brain;
    }
    return nullptr;
  }
  Entity* BrainPerson(const AIBrain& brain) override {
    for (const auto& [commanding, person] : persons) {
      if (commanding == &brain) return person;
    }
    return nullptr;
  }
  std::vector<std::pair<const Entity*, AIBrain*>> own;
  std::vector<std::pair<const AIBrain*, Entity*>> persons;

 private:
  WorldBrains* previous_;
};

// A made-up address used only as an identity. The tests compare such pointers and do not read
// through them; the tags are non-zero, so they differ from null.
AIBrain* BrainAt(uintptr_t tag) { return reinterpret_cast<AIBrain*>(tag); }

TEST_F(WorldQueriesTest, TheBrainIsThePlayersWhenItCommandsTheObjectElseTheObjectsOwnWithALivePerson) {
  World world(nullptr, false, &seams_.clock);
  TableBrains brains;
  const Ref<vorn::test::TestEntity> player(new vorn::test::TestEntity(0, true));
  const Ref<vorn::test::TestEntity> vehicle(new vorn::test::TestEntity(0, true));
  // Given a brain below all the same, so the null answer for it comes from the false passed here
  // and not from an empty table.
  const Ref<vorn::test::TestEntity> plain(new vorn::test::TestEntity(0, false));
  const Ref<vorn::test::TestEntity> orphan(new vorn::test::TestEntity(0, true));
  AIBrain* const playerBrain = BrainAt(0x10);
  AIBrain* const vehicleBrain = BrainAt(0x20);
  AIBrain* const orphanBrain = BrainAt(0x30);
  // The player's brain commands the vehicle; the vehicle's own brain is
  // another; the orphan's brain has no person left.
  brains.own = {{player.Get(), playerBrain}, {vehicle.Get(), vehicleBrain}, {plain.Get(), vehicleBrain},
                {orphan.Get(), orphanBrain}};
  brains.persons = {{playerBrain, vehicle.Get()}, {vehicleBrain, vehicle.Get()}};

  EXPECT_EQ(world.GetBrain(nullptr), nullptr);
  EXPECT_EQ(world.GetBrain(plain.Get()), nullptr) << "not an AI entity";
  EXPECT_EQ(world.GetBrain(vehicle.Get()), vehicleBrain) << "no player: its own";
  world.SetPlayerOn(player.Get());
  // The vehicle has a brain of its own with a living person, yet the player's brain commands it
  // and comes first.
  EXPECT_EQ(world.GetBrain(vehicle.Get()), playerBrain);
  // The player's brain commands the vehicle, not this entity, so the orphan's own brain is tried
  // and refused for want of a person.
  EXPECT_EQ(world.GetBrain(orphan.Get()), nullptr) << "a brain without a person";
  // The player's brain commands the vehicle and not the player, so this answer comes by the way of
  // the own brain.
  EXPECT_EQ(world.GetBrain(player.Get()), playerBrain) << "its own brain, whose person lives";
  // Clears the player while the entities and the brain table still exist; they are destroyed
  // before the World, which was declared first.
  world.SetPlayerOn(nullptr);
}

class RecordingNavMesh final : public WorldNavigation {
 public:
  RecordingNavMesh() : previous_(InstallWorldNavigation(this)) {}
  ~RecordingNavMesh() override { InstallWorldNavigation(previous_); }
  zrn::PathGraphNavMesh* NavMesh() override {
    // The fake's own address serves as a mesh that is not null. It is not a real mesh and must not
    // be read as one.
    return hasMesh ? reinterpret_cast<zrn::PathGraphNavMesh*>(this) : nullptr;
  }
  void UpdateObstacle(const Vector3& boxMin, const Vector3& boxMax) override { boxes.emplace_back(boxMin, boxMax); }
  bool hasMesh = false;
  std::vector<std::pair<Vector3, Vector3>> boxes;

 private:
  WorldNavigation* previous_;
};

TEST_F(WorldQueriesTest, ARestoredObjectUpdatesTheMeshWithItsGrownBoxOnlyWhenThereIsAMesh) {
  RecordingNavMesh navigation;
  const Ref<Entity> entity = Make(Vector3(10, 3, 20));
  const Vector3 low(0, 0, 0);
  const Vector3 high(30, 9, 40);
  World::UpdateNavMeshForEntity(*entity, &low, &high);
  // Without a mesh the update ends before the service is told of a box.
  EXPECT_TRUE(navigation.boxes.empty());
  EXPECT_EQ(World::GetNavMesh(), nullptr);

  navigation.hasMesh = true;
  World::UpdateNavMeshForEntity(*entity, &low, &high);
  Vector3 expectedMin;
  Vector3 expectedMax;
  World::GetEntityNavBox(*entity, &low, &high, expectedMin, expectedMax);
  ASSERT_EQ(navigation.boxes.size(), 1u);
  EXPECT_EQ(navigation.boxes[0].first, expectedMin);
  EXPECT_EQ(navigation.boxes[0].second, expectedMax);
  // Fixed numbers beside the comparison with GetEntityNavBox, which would miss an error common to
  // both calls. The extensions reach past the entity on every axis, so they alone set the box.
  EXPECT_EQ(navigation.boxes[0].first, Vector3(0, 0, 0));
  EXPECT_EQ(navigation.boxes[0].second, Vector3(30, 9, 40));
}

// A camera entity that records the views asked of it and its flags.
class CameraSubject final : public vorn::test::TestEntity {
 public:
  ObjectView GetInitialView(int32_t viewKind) const override {
    calls.push_back("view " + std::to_string(viewKind));
    return {};
  }
  void OnCameraEntityFlag(bool flag) override { calls.push_back(flag ? "flag on" : "flag off"); }
  // Mutable because the view is asked through a const method, which must still be recorded in
  // order with the flag calls.
  mutable std::vector<std::string> calls;
};

TEST_F(WorldQueriesTest, ACameraFlagClearedAsksTheInitialViewOfTheShownTypeBeforeTheHook) {
  World world(nullptr, false, &seams_.clock);
  world.OnCameraEntityFlag(false);  // no camera entity: nothing to tell

  const Ref<CameraSubject> camera(new CameraSubject);
  world.SwitchCameraTo(camera.Get(), WorldCameraType::kExternal, true);
  world.SetCameraType(WorldCameraType::kExternal);
  // Drops whatever the switch and the type change recorded, so that the list holds the two flag
  // calls alone.
  camera->calls.clear();
  world.OnCameraEntityFlag(true);
  world.OnCameraEntityFlag(false);
  // Setting the flag calls the hook and nothing else. Clearing it first asks for the view of the
  // camera type set above, then calls the hook.
  const std::vector<std::string> expected = {
      "flag on", "view " + std::to_string(static_cast<int>(WorldCameraType::kExternal)), "flag off"};
  EXPECT_EQ(camera->calls, expected);
}

TEST_F(WorldQueriesTest, AWorldResetDropsTheMissionsHandlersAndBriefingTexts) {
  World world(nullptr, false, &seams_.clock);
  // The slots are reached without the World, so they would outlast it; Reset has to empty them.
  // They are filled first so that there is something to drop.
  MissionHandlerSlots& slots = MissionHandlers();
  slots.frame = GameValue("hint 1");
  slots.preloadFinished = GameValue("hint 2");
  slots.mapSingleClickParameter = GameValue(3.0f);
  slots.briefingPlan = "plan.ogg";
  slots.briefingGroup = "group.ogg";
  world.Reset();
  // Read through MissionFrameHandler instead of the slot, which also shows that both lead to the
  // same value.
  EXPECT_TRUE(MissionFrameHandler().IsNilOrEmpty());
  EXPECT_TRUE(slots.preloadFinished.IsNilOrEmpty());
  EXPECT_TRUE(slots.mapSingleClickParameter.IsNilOrEmpty());
  EXPECT_TRUE(slots.briefingPlan.IsEmpty());
  EXPECT_TRUE(slots.briefingGroup.IsEmpty());
}

TEST(WorldMaterialsTest, AMaterialNameWithoutAnExtensionGetsEmatAndIsLookedUpUnderThatName) {
  struct Case {
    const char* name;
    const char* resource;
  };
  // A dot counts only after the last slash of either kind. In "graphics/mat.v2/rock" the dot
  // belongs to the folder, so ".emat" is added, while "rock.rvmat" keeps its own ending. An empty
  // name gives just ".emat".
  const Case cases[] = {{"graphics/materials/rock", "graphics/materials/rock.emat"},
                        {"graphics/materials/rock.emat", "graphics/materials/rock.emat"},
                        {"graphics/materials/rock.rvmat", "graphics/materials/rock.rvmat"},
                        // A dot in a folder is no extension of the file.
                        {"graphics/mat.v2/rock", "graphics/mat.v2/rock.emat"},
                        {"graphics\\mat.v2\\rock", "graphics\\mat.v2\\rock.emat"},
                        {"rock", "rock.emat"},
                        {"", ".emat"}};
  for (const Case& c : cases) EXPECT_EQ(MaterialResourceName(c.name), c.resource) << c.name;

  class RecordingMaterials final : public WorldMaterials {
   public:
    zrn::Material* GetMaterialResource(const std::string& name) override {
      asked.push_back(name);
      // The fake's address serves as a found material; the test compares it with null and does not
      // use it.
      return name == "known.emat" ? reinterpret_cast<zrn::Material*>(this) : nullptr;
    }
    std::vector<std::string> asked;
  } materials;
  EXPECT_EQ(GetWorldMaterial("known"), nullptr) << "none installed";
  WorldMaterials* const previous = InstallWorldMaterials(&materials);
  EXPECT_NE(GetWorldMaterial("known"), nullptr);
  EXPECT_EQ(GetWorldMaterial("unknown"), nullptr);
  // Must come before the local fake goes out of scope, or the installed pointer would dangle.
  InstallWorldMaterials(previous);
  // Two entries, not three: the lookup made before the fake was installed did not reach it. The
  // names arrive with their extension already added.
  EXPECT_EQ(materials.asked, (std::vector<std::string>{"known.emat", "unknown.emat"}));
}

}  // namespace
}  // namespace world_queries_test
