// The Landscape's physics world: the layer table, the terrain body over the
// height grid and its ray walks, bodies of filed objects, and the step that
// removes the bodies of entities that came to rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/resting_entities.h"
#include "models/bullet_shape_makers.h"
#include "models/model_physics_link.h"
#include "src/base_world/physics_controller.h"
#include <btBulletDynamicsCommon.h>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/geometry_element.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_world.h"
#include "src/system/engine.h"
#include "tests/landscape/recording_physics_world.h"
#include "tests/landscape/roadway_fixture.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace landscape_physics_test {

// A body that reports the rest time left after each step's seconds.
class RestingBody final : public zrn::PhysicsController {
 public:
  // The body is handed to its owner through SetPhysicsController, so the owner is alive for as
  // long as this reference is used.
  RestingBody(zrn::Entity& owner, float restLeft) : owner_(owner), restLeft_(restLeft) {}
  zrn::Entity* Owner() const override { return &owner_; }
  // The rest time runs down across steps: 0.05 s less a 0.1 s step gives -0.05, which the
  // landscape takes as come to rest, while 5 s leaves 4.9 and the body stays.
  float ConsumeRestTime(float seconds) override { return restLeft_ -= seconds; }

 private:
  zrn::Entity& owner_;
  float restLeft_;
};

using vorn::test::RecordingWorld;

// An entity without a model that notes each removal of its body together with the flag it was
// told. The type may be null, which the tests use for an entity the rest walk has to pass over.
class RestingItem final : public Entity {
 public:
  explicit RestingItem(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
  void OnPhysicsBodyRemoved(bool flag) override { removalFlags.push_back(flag); ++bodyRemovals; }
  int bodyRemovals = 0;
  std::vector<bool> removalFlags;
};

// A type that answers a simulation word of its own and may keep its bodies.
class SimulationType final : public EntityType {
 public:
  // No parameter entry is needed, as the two answers the rest walk depends on are given here.
  SimulationType(const char* simulation, bool keepsBody)
      : EntityType(ParamEntryPtr(), 0), simulation_(simulation), keepsBody_(keepsBody) {}
  const RString& GetSimulationName() const override { return simulation_; }
  bool KeepsBody() const override { return keepsBody_; }

 private:
  RString simulation_;
  bool keepsBody_;
};

// Stands in as the installed listener for its own lifetime and puts the previous one back
// afterwards. Nested listeners therefore have to go in the reverse order of their making, which
// local variables do.
class CountingListener final : public RestingEntityListener {
 public:
  CountingListener() : previous_(InstallRestingEntityListener(this)) {}
  ~CountingListener() override { InstallRestingEntityListener(previous_); }
  void EntityCameToRest(Entity& entity) override { rested.push_back(&entity); }
  std::vector<Entity*> rested;

 private:
  RestingEntityListener* previous_;
};

class LandscapePhysicsTest : public vorn::test::RoadwayFixture {
 protected:
  // The reference is taken before the move, since the pointer is empty after it. The landscape
  // then owns the world, so the reference holds until that world is replaced or released.
  RecordingWorld& Install(Landscape& landscape) {
    auto world = std::make_unique<RecordingWorld>();
    RecordingWorld& recording = *world;
    landscape.InstallPhysicsWorld(std::move(world));
    return recording;
  }
};

TEST_F(LandscapePhysicsTest, TheLayerTableIsTheGamesMatrix) {
  Landscape& landscape = Flat(0.0f);
  const RecordingWorld& world = Install(landscape);
  EXPECT_EQ(world.owner, &landscape);
  struct Row {
    // A layer is a single bit and meets is the mask of the layers it collides with. Layer 0x400 is
    // bit 10, so matrix[10] must be exactly 0x40 | 0x10000. Layer 0x10000 meets everything, and so
    // its bit stands in each of the other rows.
    uint32_t layer;
    uint32_t meets;
  };
  const Row rows[] = {
      {0x1, 0x10000},
      {0x2, 0x10000},
      {0x4, 0x10000},
      {0x8, 0x10 | 0x20 | 0x40 | 0x200 | 0x10000 | 0x100000 | 0x200000 | 0x400000 | 0x800000 | 0x1000000},
      {0x10, 0x8 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x4000 | 0x10000 | 0x20000 | 0x40000 |
                 0x200000 | 0x400000 | 0x1000000},
      {0x20, 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 |
                 0x20000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x1000000},
      {0x40, 0x8 | 0x20 | 0x40 | 0x80 | 0x400 | 0x800 | 0x1000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x40000 |
                 0x100000 | 0x200000 | 0x400000 | 0x1000000},
      {0x80, 0x10 | 0x20 | 0x40 | 0x1000 | 0x10000 | 0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x800000 |
                 0x1000000},
      {0x100, 0x10 | 0x20 | 0x200 | 0x800 | 0x10000 | 0x20000 | 0x40000 | 0x100000},
      {0x200, 0x8 | 0x10 | 0x20 | 0x100 | 0x800 | 0x1000 | 0x4000 | 0x10000 | 0x20000 | 0x40000},
      {0x400, 0x40 | 0x10000},
      {0x800, 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x1000 | 0x10000 | 0x100000 | 0x200000 | 0x400000},
      {0x1000, 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000 | 0x10000 | 0x20000 |
                   0x40000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x1000000},
      {0x2000, 0x20 | 0x1000 | 0x4000 | 0x10000},
      {0x4000, 0x10 | 0x20 | 0x40 | 0x200 | 0x1000 | 0x2000 | 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000 |
                   0x200000 | 0x800000 | 0x1000000},
      {0x8000, 0x20 | 0x40 | 0x1000 | 0x10000},
      {0x10000, 0xFFFFFFFFu},
      {0x20000, 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x1000 | 0x4000 | 0x10000 | 0x100000 | 0x200000 | 0x400000 |
                    0x1000000},
      {0x40000, 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x1000 | 0x4000 | 0x10000 | 0x100000 | 0x200000 |
                    0x400000 | 0x1000000},
      {0x80000, 0x20 | 0x80 | 0x1000 | 0x4000 | 0x10000},
      {0x100000, 0x8 | 0x20 | 0x40 | 0x80 | 0x100 | 0x800 | 0x1000 | 0x4000 | 0x10000 | 0x20000 | 0x40000 | 0x100000},
      {0x200000, 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x800 | 0x1000 | 0x4000 | 0x10000 | 0x20000 | 0x40000},
      {0x400000, 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x800 | 0x1000 | 0x10000 | 0x20000 | 0x40000},
      {0x800000, 0x8 | 0x80 | 0x4000 | 0x10000},
      {0x1000000, 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x1000 | 0x4000 | 0x10000 | 0x20000 | 0x40000 | 0x1000000},
  };
  for (const Row& row : rows) {
    // Turns the layer bit into its matrix index, for example 0x800 into 11. The builtin needs a
    // value other than zero, which each row has.
    const int bit = __builtin_ctz(row.layer);
    EXPECT_EQ(world.matrix[static_cast<size_t>(bit)], row.meets) << std::hex << row.layer;
  }
  // Bits 25 to 31 have no row in the table and meet layer 0x10000 alone.
  for (int bit = 25; bit < 32; ++bit) EXPECT_EQ(world.matrix[static_cast<size_t>(bit)], 0x10000u) << bit;
  // A door does not meet a door.
  EXPECT_EQ(world.matrix[11] & 0x800u, 0u);
}

TEST_F(LandscapePhysicsTest, EachGridLeavesOneTerrainBodyAndTheBoundsFollowTheTerrain) {
  Landscape& landscape = Flat(0.0f);
  RecordingWorld& world = Install(landscape);
  // Installing a world over an existing grid makes the terrain body at once, without a call to
  // Clear.
  EXPECT_EQ(world.terrainBodies, 1);
  EXPECT_EQ(world.terrainWidth, 32);
  ASSERT_TRUE(landscape.SetDimensions(64, 64, 64, 64, 5.0f));
  landscape.Clear();
  // Still one after the second grid: the new body takes the place of the old one, and the width
  // shows which of the two is left.
  EXPECT_EQ(world.terrainBodies, 1);
  EXPECT_EQ(world.terrainWidth, 64);
  // The height limits are written directly, so that only ApplyLandGrid can have carried them to
  // the world.
  landscape.GetScenery()._minHeight = -7.0f;
  landscape.GetScenery()._maxHeight = 40.0f;
  landscape.ApplyLandGrid(5.0f);
  EXPECT_EQ(world.boundsLow, Vector3(0, -7, 0));
  // 64 cells of 5 m reach 320 m in x and z, and the heights between the corners are the two limits
  // set above.
  EXPECT_EQ(world.boundsHigh, Vector3(320, 40, 320));
}

TEST_F(LandscapePhysicsTest, WithoutTheEngineThereIsNoWorldAndTheStepDoesNothing) {
  Landscape& landscape = Flat(0.0f);
  landscape.InitPhysicsWorld();
  EXPECT_EQ(landscape.GetPhysicsWorld(), nullptr);
  EXPECT_EQ(landscape.Physics(), nullptr);
  const Ref<LODShape> model = QuadModel(-1, -1, 1, 1, 0, "test\\crate.p3d");
  const Ref<Object> object = Place(landscape, *model, Vector3(50, 0, 50));
  // Filing an object works without a physics world; it just gets no body.
  EXPECT_EQ(object->GetPhysicsController(), nullptr);
  // Passes by returning: there is no world to step.
  landscape.SimulatePhysics(0.1f);
}

TEST_F(LandscapePhysicsTest, AnEntityWhoseBodyCameToRestLeavesTheWorldInTheSameFrameAndTheEconomyHearsOnce) {
  Landscape& landscape = Flat(0.0f);
  RecordingWorld& world = Install(landscape);
  const Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  RestingItem falling(type.Get());
  RestingItem rolling(type.Get());
  RestingItem untyped(nullptr);
  falling.SetPhysicsController(std::make_unique<RestingBody>(falling, 0.05f));
  rolling.SetPhysicsController(std::make_unique<RestingBody>(rolling, 5.0f));
  // Its rest time has already run out, so only the missing type keeps its body in the world.
  untyped.SetPhysicsController(std::make_unique<RestingBody>(untyped, -1.0f));
  // The recording world walks this list in place of real collision objects.
  world.bodies = {&falling, &rolling, &untyped};
  CountingListener economy;
  landscape.SimulatePhysics(0.1f);
  // Only falling has both a type and a rest time below zero after the step: 0.05 - 0.1 against 5 -
  // 0.1 for rolling.
  EXPECT_EQ(world.removed, std::vector<zrn::Entity*>{&falling});
  EXPECT_EQ(falling.bodyRemovals, 1);
  EXPECT_EQ(economy.rested, std::vector<Entity*>{&falling});
  EXPECT_EQ(world.advanced, std::vector<float>{0.1f});
  // By now falling is out of the world's list, so a second step cannot report it again.
  landscape.SimulatePhysics(0.1f);
  EXPECT_EQ(economy.rested.size(), 1u);
  EXPECT_EQ(rolling.bodyRemovals + untyped.bodyRemovals, 0);
  EXPECT_EQ(world.advanced.size(), 2u);
  // The world lives until TearDown and the entities end with this test, so the list must not keep
  // pointers to them.
  world.bodies.clear();
}

TEST_F(LandscapePhysicsTest, CarsHelicoptersAndTypesThatKeepBodiesStayWhateverTheirRestTime) {
  Landscape& landscape = Flat(0.0f);
  RecordingWorld& world = Install(landscape);
  struct Case {
    // The word is compared whole and without regard to case: "Car" keeps its body, but "cart" and
    // "helicopters" do not. The type's own wish counts separately, as the "thing" rows show.
    const char* simulation;
    bool keepsBody;
    bool removed;
  };
  const Case cases[] = {
      {"car", false, false},        {"Car", false, false},   {"helicopter", false, false},
      {"HELICOPTER", false, false}, {"thing", true, false},  {"thing", false, true},
      {"cart", false, true},        {"", false, true},       {"helicopters", false, true},
  };
  CountingListener economy;
  for (const Case& row : cases) {
    const Ref<EntityType> type(new SimulationType(row.simulation, row.keepsBody));
    RestingItem item(type.Get());
    // Set to true so that the flag passed at removal can be recognised as the entity's own.
    item.SetBodyRemovalFlag(true);
    // The time is already spent at the first step, so whether the body stays depends on the type
    // alone.
    item.SetPhysicsController(std::make_unique<RestingBody>(item, -1.0f));
    world.bodies = {&item};
    economy.rested.clear();
    landscape.SimulatePhysics(0.1f);
    SCOPED_TRACE(row.simulation);
    EXPECT_EQ(world.bodies.empty(), row.removed);
    EXPECT_EQ(economy.rested.size(), row.removed ? 1u : 0u);
    // A collision object's entity is told with the flag it keeps.
    EXPECT_EQ(item.removalFlags, row.removed ? std::vector<bool>{true} : std::vector<bool>{});
    // In the cases that keep the body the item is still listed, and it goes at the end of this
    // round.
    world.bodies.clear();
  }
}

TEST_F(LandscapePhysicsTest, TheRagdollSetIsAskedFirstAndItsRemovalsTellTheEntityWithTrueButNotTheEconomy) {
  Landscape& landscape = Flat(0.0f);
  RecordingWorld& world = Install(landscape);
  const Ref<EntityType> type(new SimulationType("soldier", false));
  RestingItem fallen(type.Get());
  RestingItem moving(type.Get());
  RestingItem untyped(nullptr);
  fallen.SetPhysicsController(std::make_unique<RestingBody>(fallen, 0.05f));
  moving.SetPhysicsController(std::make_unique<RestingBody>(moving, 5.0f));
  untyped.SetPhysicsController(std::make_unique<RestingBody>(untyped, -1.0f));
  // The fallen one also owns a collision object: taken out by the ragdoll
  // walk, it is not met again by the walk of the collision objects.
  world.ragdolls = {&untyped, &fallen, &moving};
  // Being in both lists is the heart of the test: were it met again here, it would be removed
  // twice and the economy would hear of it.
  world.bodies = {&fallen};
  CountingListener economy;
  landscape.SimulatePhysics(0.1f);
  EXPECT_EQ(world.removed, std::vector<zrn::Entity*>{&fallen});
  // This flag is true although the entity's own was not set here, unlike the removal of a
  // collision object.
  EXPECT_EQ(fallen.removalFlags, std::vector<bool>{true});
  EXPECT_TRUE(economy.rested.empty());
  // The two that stay keep their order, and the untyped one stays in spite of its spent rest time.
  EXPECT_EQ(world.ragdolls, (std::vector<zrn::Entity*>{&untyped, &moving}));
  EXPECT_EQ(moving.bodyRemovals + untyped.bodyRemovals, 0);
  EXPECT_EQ(world.advanced, std::vector<float>{0.1f});
  world.ragdolls.clear();
  world.bodies.clear();
}

TEST_F(LandscapePhysicsTest, OnBulletACarKeepsItsBodyWhileACrateThatCameToRestLosesItOnce) {
  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  zrn::test::LoadTestMaterials(manager);
  Landscape& landscape = Flat(3.0f);
  // The landscape belongs to the fixture and outlives the local manager, so the world has to be
  // released before the test ends.
  landscape.InstallPhysicsWorld(manager.CreateWorld(""));
  auto& bullet = static_cast<zrn::BulletWorld&>(*landscape.GetPhysicsWorld());
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(1, 1, 1));
  zrn::PhysicsMaterial* const wood = manager.FindMaterial("material/WOOD");
  const Ref<EntityType> carType(new SimulationType("car", false));
  const Ref<EntityType> crateType(new SimulationType("thing", false));
  RestingItem car(carType.Get());
  RestingItem crate(crateType.Get());
  // Places the item 6 m up, 3 m above the flat terrain, before its body is made. A failed ASSERT
  // leaves only this lambda, which is why the number of bodies is checked again after both drops.
  const auto drop = [&](RestingItem& item, float x) {
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, 6, 50);
    item.SetWorldTransform(at);
    zrn::GeometryElement element;
    element.shape = box;
    element.material = wood;
    ASSERT_NE(bullet.CreateDynamicBody(&item, &element, 1, Vector3(), 1.0f), nullptr);
  };
  // The boxes fall 20 m apart, so neither disturbs the other's rest.
  drop(car, 40);
  drop(crate, 60);
  ASSERT_EQ(bullet.GetNumDynamicBodies(), 2);
  CountingListener economy;
  // Well past the time a body is given to come to rest.
  for (int frame = 0; frame < 40; ++frame) landscape.SimulatePhysics(0.5f);
  EXPECT_EQ(economy.rested, std::vector<Entity*>{&crate});
  EXPECT_EQ(crate.bodyRemovals, 1);
  // Losing the body also clears the entity's controller, so nothing is left pointing at a removed
  // body.
  EXPECT_EQ(crate.GetPhysicsController(), nullptr);
  EXPECT_EQ(car.bodyRemovals, 0);
  ASSERT_NE(car.GetPhysicsController(), nullptr);
  EXPECT_EQ(bullet.GetNumDynamicBodies(), 1);
  // The car, a 1 m box, came down onto the terrain at 3 m and lies there.
  EXPECT_NEAR(car.GetTransform().position.y, 3.5f, 0.1f);
  // The car still has its body and gives it up while the world exists. After that the world goes,
  // and only then the shape, since Bullet's bodies refer to their shape by plain pointer.
  car.SetPhysicsController(nullptr);
  landscape.ReleasePhysicsWorld();
  manager.DestroyShape(box);
  wood->Release();
}

TEST_F(LandscapePhysicsTest, OnBulletAFiledWallStopsAFallingBoxWhileAFiledEntityGetsNoBody) {
  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  // Collision shapes are made of models only while an engine runs.
  const zrn::Engine engine(nullptr, "", 1 << 16);
  zrn::test::LoadTestMaterials(manager);
  BulletShapeMakers makers;
  // The link refers to the local makers, so the previous one has to be put back before the test
  // returns.
  ModelPhysicsLink* const previousLink = InstallModelPhysicsLink(&makers);
  Landscape& landscape = Flat(3.0f);
  // The world is in place before the wall is filed, because filing is the moment when a map object
  // gets its body.
  landscape.InstallPhysicsWorld(manager.CreateWorld(""));
  auto& bullet = static_cast<zrn::BulletWorld&>(*landscape.GetPhysicsWorld());
  // A 4 m wide, 2 m high block standing on the terrain.
  const char* const block =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-2,0,-2],"max":[2,2,2]}]},)"
      R"({"resolution":"geometry","boxes":[{"min":[-2,0,-2],"max":[2,2,2],"selection":"component01"}],"mass":1000}]})";
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(block, "test\\block.p3d", error);
  ASSERT_NE(model, nullptr) << error;
  // The block's base is at its origin, so at y = 3 it stands on the terrain and its top is at 5 m.
  const Ref<Object> wall = Place(landscape, *model, Vector3(50, 3, 50));
  ASSERT_NE(wall, nullptr);
  zrn::PhysicsController* const body = wall->GetPhysicsController();
  ASSERT_NE(body, nullptr) << "a map object takes its static body when filed";
  EXPECT_FALSE(body->IsDynamic());

  // An entity moves, so a body where it was filed would stand in its way.
  const Ref<EntityType> type(new EntityType(ParamEntryPtr(), 0));
  const Ref<Entity> entity(new Entity(model.Get(), type.Get(), CreationRecord{}));
  Matrix4 entityAt = kIdentityMatrix4;
  entityAt.position = Vector3(120, 3, 120);
  entity->SetWorldTransform(entityAt);
  // Filed like the wall and with the same model, so being an entity is what leaves it without a
  // body.
  landscape.AddObject(*entity, nullptr, nullptr, false);
  EXPECT_EQ(entity->GetPhysicsController(), nullptr);

  // A box dropped over the block comes to lie on it, well above where the
  // terrain alone would hold it (3.5 m).
  btCollisionShape* const box = manager.CreateBoxShape(Vector3(0.5f, 0.5f, 0.5f));
  zrn::PhysicsMaterial* const wood = manager.FindMaterial("material/WOOD");
  RestingItem crate(type.Get());
  Matrix4 dropAt = kIdentityMatrix4;
  // Straight above the wall's centre and 3 m over its top.
  dropAt.position = Vector3(50, 8, 50);
  crate.SetWorldTransform(dropAt);
  zrn::GeometryElement element;
  element.shape = box;
  element.material = wood;
  ASSERT_NE(bullet.CreateDynamicBody(&crate, &element, 1, Vector3(), 1.0f), nullptr);
  // Steps the world itself for 2 s rather than through SimulatePhysics, whose rest walk could take
  // the crate's body away before it is measured.
  for (int frame = 0; frame < 20; ++frame) bullet.Advance(0.1f);
  // The limit lies between the two surfaces, the block's top at 5 m and the terrain at 3 m.
  EXPECT_GT(crate.GetTransform().position.y, 4.5f) << "on the block, not on the terrain";

  // Taken down from the inside out: the crate's body and the filed objects leave first, then the
  // world, then the shape they no longer use.
  bullet.RemoveBody(&crate);
  landscape.RemoveObject(*entity);
  landscape.RemoveObject(*wall);
  landscape.ReleasePhysicsWorld();
  manager.DestroyShape(box);
  wood->Release();
  InstallModelPhysicsLink(previousLink);
}

TEST_F(LandscapePhysicsTest, OnBulletTwoGridsInTurnLeaveOneTerrainBodyOfTheSecond) {
  zrn::test::TestMaterialTypes types;
  zrn::BulletManager manager;
  zrn::test::LoadTestMaterials(manager);
  Landscape& landscape = Flat(3.0f);
  landscape.InstallPhysicsWorld(manager.CreateWorld(""));
  auto& bullet = static_cast<zrn::BulletWorld&>(*landscape.GetPhysicsWorld());
  ASSERT_NE(bullet.Terrain(), nullptr);
  ASSERT_TRUE(landscape.SetDimensions(64, 64, 64, 64, 5.0f));
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) landscape.GetScenery().SetHeight(x, z, 9.0f);
  }
  landscape.Clear();
  // Written again so that the ray below meets 9 m whatever Clear does to the heights.
  for (int z = 0; z < 64; ++z) {
    for (int x = 0; x < 64; ++x) landscape.GetScenery().SetHeight(x, z, 9.0f);
  }
  ASSERT_NE(bullet.Terrain(), nullptr);
  int terrains = 0;
  for (int i = 0; i < bullet.Dynamics().getNumCollisionObjects(); ++i) {
    // Compares addresses, so that the terrain body itself is counted and not just some object.
    terrains += bullet.Dynamics().getCollisionObjectArray()[i] == &bullet.Terrain()->Object() ? 1 : 0;
  }
  EXPECT_EQ(terrains, 1);
  // The total is checked as well, since a body left over from the first grid would not match the
  // current terrain and would escape the count above.
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 1);
  // The body reads the second grid: a ray down at 300 m meets it at 9 m.
  btCollisionWorld::ClosestRayResultCallback ray(btVector3(300, 50, 300), btVector3(300, -50, 300));
  bullet.Dynamics().rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  ASSERT_TRUE(ray.hasHit());
  // The first grid was flat at 3 m, so 9 m can only have come from the second.
  EXPECT_NEAR(ray.m_hitPointWorld.y(), 9.0f, 1e-3f);
  landscape.ReleasePhysicsWorld();
}

// Without a terrain body every character falls through the ground, so the
// admin is told once, with the reason; a world that makes the body says
// nothing, and a later failure after a made body is told again.
TEST_F(LandscapePhysicsTest, OnBulletAMissingTerrainBodyIsLoggedOnceWithItsReasonAndAMadeOneIsNot) {
  zrn::test::TestMaterialTypes types;
  vorn::test::RecordingFrameFunctions log;
  const auto missingBodyLines = [&log] {
    int lines = 0;
    // Looks for one phrase within each logged line, so other log output does not disturb the
    // count.
    for (const std::string& text : log.Texts(vorn::test::Slot::LstF)) {
      lines += text.find("has no terrain body") != std::string::npos ? 1 : 0;
    }
    return lines;
  };
  // Two managers differ only in their materials: worlds made by the bare one cannot make a terrain
  // body, those of the loaded one can.
  zrn::BulletManager bare;
  zrn::BulletManager loaded;
  zrn::test::LoadTestMaterials(loaded);
  Landscape& landscape = Flat(3.0f);

  landscape.InstallPhysicsWorld(bare.CreateWorld(""));
  // Clearing the world makes the body again, and fails again the same way.
  landscape.Clear();
  // Two attempts failed, at the install and at Clear, yet one line was written.
  EXPECT_EQ(missingBodyLines(), 1);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "no physics materials are loaded"));

  log.Clear();
  landscape.InstallPhysicsWorld(loaded.CreateWorld(""));
  landscape.Clear();
  ASSERT_NE(static_cast<zrn::BulletWorld&>(*landscape.GetPhysicsWorld()).Terrain(), nullptr);
  EXPECT_EQ(missingBodyLines(), 0);

  // The body made in between has ended the silence, so the same failure counts as new and is
  // logged again.
  landscape.InstallPhysicsWorld(bare.CreateWorld(""));
  EXPECT_EQ(missingBodyLines(), 1);
  landscape.ReleasePhysicsWorld();
}

TEST_F(LandscapePhysicsTest, TheGridsRayWalkMeetsTheTerrainWhereTheHeightQuerySaysAndClampsOutside) {
  // Heights stay between -4 and about 100 m, since 0.1 * 31 * 31 is 96.1 and the sine adds at most
  // 4. Each ray below starts at 200 and ends at -50, so it has to cross the surface.
  Landscape& landscape = Terrain([](int x, int z) { return 4.0f * std::sin(0.3f * x) + 0.1f * z * z; });
  const zrn::LandscapeHeightGrid& grid = landscape.HeightGrid();
  EXPECT_EQ(grid.GridWidth(), 32);
  EXPECT_EQ(grid.CellSize(), 10.0f);
  // Samples lie row by row along x: the point x = 3, z = 5 is at index 5 * 32 + 3 = 163.
  EXPECT_EQ(grid.HeightSamples()[5 * 32 + 3], landscape.GetScenery().Height(3, 5));
  // Indices outside the grid are clamped to its edge, here -4 to 0 and 100 to 31.
  EXPECT_EQ(grid.GetGridSample(-4, 100), landscape.GetScenery().Height(0, 31));
  // A fixed seed repeats the same rays in each run, so a failing index can be looked at again.
  std::mt19937 random(7);
  // Ray coordinates are in cells for x and z but in metres for y. From 1 to 30 keeps both ends
  // inside the 32 points.
  std::uniform_real_distribution<float> along(1.0f, 30.0f);
  for (int i = 0; i < 200; ++i) {
    const Vector3 start(along(random), 200.0f, along(random));
    const Vector3 end(along(random), -50.0f, along(random));
    zrn::LandscapeRayHit hit;
    ASSERT_TRUE(grid.WalkRay(start, end, hit)) << i << " " << start.x << "," << start.z << " -> " << end.x << "," << end.z;
    const Vector3 at = start + (end - start) * hit.fraction;
    // SurfaceY takes metres, hence the factor of 10 from cells. The two may differ by 2 cm.
    EXPECT_NEAR(at.y, landscape.SurfaceY(at.x * 10.0f, at.z * 10.0f), 2e-2f) << i;
    EXPECT_EQ(hit.cellX, static_cast<int32_t>(std::floor(at.x)));
    // The triangle's corners are the cell's own grid points.
    for (const Vector3& corner : hit.triangle) {
      EXPECT_EQ(corner.y, landscape.GetGridSample(static_cast<int>(corner.x), static_cast<int>(corner.z)));
    }
  }
  // A ray that passes above the whole terrain meets nothing.
  zrn::LandscapeRayHit miss;
  // The ray sinks from 500 to 400 m, far over the highest point at about 100 m.
  EXPECT_FALSE(grid.WalkRay(Vector3(0, 500, 0), Vector3(31, 400, 31), miss));
}

}  // namespace landscape_physics_test
