#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/cleanup_queue.h"
#include "economy/world_entity_store.h"
#include "economy/world_res_scheduler.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/economy_mission_world.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "missions/vehicle_creation.h"
#include "network/server/economy_settings.h"
#include "objects/object.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"
#include "world/world.h"
#include "world/world_economy.h"

namespace vorn::test {
namespace {

// The landscape is shared by the process, so it is cleared first in case an earlier test left one
// registered.
TEST(MissionEconomyWorld, WithoutALandscapeTheWorldHasNoSize) {
  zrn::SetLandscape(nullptr);
  EXPECT_EQ(MissionEconomyWorld().TerrainWorldSize(), 0.0f);
}

// The economy centres its census and clamps its positions on this edge: it
// is the terrain grid's extent, whichever of the two grids is finer.
TEST(MissionEconomyWorld, TheSizeIsTheLoadedLandscapesTerrainExtent) {
  struct Case {
    int landRange;
    int terrainRange;
    float landGrid;
    float size;
  };
  // The size is landRange times landGrid: 16 * 50 = 800, 32 * 2 = 64 and 64 * 10 = 640. The
  // terrain range is larger than the land range in the first row, equal in the second and smaller
  // in the third, and must not change the result.
  for (const Case& c : {Case{16, 128, 50.0f, 800.0f}, Case{32, 32, 2.0f, 64.0f}, Case{64, 16, 10.0f, 640.0f}}) {
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    ASSERT_TRUE(landscape->SetDimensions(c.landRange, c.landRange, c.terrainRange, c.terrainRange, c.landGrid));
    EXPECT_FLOAT_EQ(MissionEconomyWorld().TerrainWorldSize(), c.size)
        << c.landRange << " land cells of " << c.landGrid << " m over " << c.terrainRange << " terrain points";
    // The registration is dropped while the landscape still exists. Released first, it would leave
    // the process with a pointer to a destroyed object, which the check after the loop would then
    // follow.
    zrn::ForgetWorld(landscape.get());
    landscape.reset();
  }
  EXPECT_EQ(MissionEconomyWorld().TerrainWorldSize(), 0.0f) << "the released landscape is no longer asked";
}

using missions::VehicleCreationWorld;

// Makes entities of the types it knows and notes what the creation does to
// them, so a test sees how the economy's request reached the creation.
class RecordingCreationWorld final : public VehicleCreationWorld {
 public:
  // The name is noted even when the type is unknown and null is returned. The lookup uses contains
  // first because types[typeName] would add a missing name. The new entity stays referenced by
  // made, so the raw pointer handed out remains good for the life of this object.
  Object* Create(const char* typeName) override {
    created.push_back(typeName);
    if (!types.contains(typeName)) return nullptr;
    made.emplace_back(new Entity(nullptr, nullptr, CreationRecord{}));
    brains[made.back().Get()] = types[typeName];
    return made.back().Get();
  }
  // Only noted: made still holds the entity, so nothing is destroyed here.
  void Discard(Object&) override { Note("discard"); }
  // Far from the 4.5 that ItemCreation asks for, so a height taken relative to the surface would
  // show up as a different number, such as 104.5.
  float SurfaceHeight(float, float) override { return 100.0f; }
  // The answers about the entity are fixed, whatever it really is: Create makes a plain Entity,
  // yet it is reported as kEntityAI here. Only HasBrain depends on the type.
  Kind KindOf(Object&) override { return Kind::kEntityAI; }
  bool IsInventoryItem(Object&) override { return true; }
  bool IsLightAI(Object&) override { return false; }
  bool IsTransportWithoutModel(Object&) override { return false; }
  // An object that Create did not make is entered in the map with false, as operator[] does for a
  // missing key.
  bool HasBrain(Object& entity) override { return brains[&entity]; }
  bool IsItemOrStatic(Object&) override { return true; }
  bool IsAir(Object&) override { return false; }
  void PlaceOnSurface(Object&, Matrix4&) override { Note("place"); }
  // Each transform is kept in order, so the last one is where the entity ended up.
  void SetTransform(Object&, const Matrix4& transform) override { transforms.push_back(transform); }
  float StartFlight(Object&) override { return 0.0f; }
  void CreateAIAgent(Object&) override { Note("agent"); }
  void InitPlacement(Object&, const Matrix4&) override { Note("init placement"); }
  // The steps with an empty body leave no trace in steps, so a test cannot tell whether they were
  // taken.
  void SendEngineEvent2(Object&) override {}
  void RaiseInit(Object&) override { Note("Init"); }
  void SetGroundLocation(Object&, const Matrix4&) override {}
  void AddSlowVehicle(Object&) override { Note("slow"); }
  void SetStatic(Object&, bool) override {}
  void AddVehicle(Object&) override { Note("vehicles"); }
  void AddFastVehicle(Object&) override {}
  void AddParticleSource(Object&) override {}
  void AddAnimal(Object&) override {}
  bool Multiplayer() override { return true; }
  // The list number becomes part of the step: list 6 is noted as "announce 6", so a test can tell
  // one list from another.
  void AnnounceInList(Object&, int32_t list) override { Note("announce " + std::to_string(list)); }
  void AnnounceByClass(Object&, int32_t) override {}
  bool AffectsNavMesh(Object&) override { return true; }
  void UpdateNavMeshAround(Object&) override { Note("navmesh"); }

  void Note(const std::string& step) { steps.push_back(step); }
  // Compares whole texts over the full history, without regard to order or repetition. Clear steps
  // between two requests to ask about the second alone.
  bool Did(const std::string& step) const {
    for (const std::string& done : steps) {
      if (done == step) return true;
    }
    return false;
  }

  // Type name -> whether its entity has an AI brain.
  std::map<std::string, bool> types;
  // Keyed by raw pointers, which stay unique because made keeps each entity alive, even a
  // discarded one.
  std::map<Object*, bool> brains;
  std::vector<Ref<Object>> made;
  std::vector<std::string> created;
  std::vector<std::string> steps;
  std::vector<Matrix4> transforms;
};

// The request for a loose item, which the tests use as it is or alter flag by flag. The name comes
// in as a view, so the text behind it should outlive the request.
EconomyCreation ItemCreation(std::string_view typeName) {
  EconomyCreation creation;
  creation.typeName = typeName;
  creation.position = Vector3(120.0f, 4.5f, 340.0f);
  creation.direction = Vector3(1.0f, 0.0f, 0.0f);
  creation.placement = 4;
  creation.placeOnSurface = false;
  creation.initialise = true;
  creation.refuseAIBrain = true;
  return creation;
}

TEST(MissionEconomyWorldCreation, ASpawnedItemIsMadeWhereTheEconomyAskedAndAnnounced) {
  RecordingCreationWorld creation;
  creation.types["Apple"] = false;
  MissionEconomyWorld world(creation);
  // The type name is a view into a longer text: only its own characters
  // name the type.
  const std::string names = "AppleTree";
  // The view covers "Apple", but the next character in memory is the T of "Tree", not a
  // terminator. Create takes a C string, so the name has to be copied to its five characters
  // first; passing the view's data on would ask for "AppleTree", which types does not know.
  Entity* const entity = world.CreateVehicle(ItemCreation(std::string_view(names).substr(0, 5)));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity, creation.made.front().Get());
  EXPECT_EQ(creation.created, std::vector<std::string>{"Apple"});
  ASSERT_FALSE(creation.transforms.empty());
  const Matrix4& placed = creation.transforms.back();
  // The economy found the ground height itself: the height is kept as given,
  // not moved relative to the surface.
  EXPECT_FLOAT_EQ(placed.position.x, 120.0f);
  EXPECT_FLOAT_EQ(placed.position.y, 4.5f);
  EXPECT_FLOAT_EQ(placed.position.z, 340.0f);
  // The direction is read back from an orientation built out of the requested vector, so a small
  // rounding error is allowed.
  EXPECT_NEAR(placed.orientation.Direction().x, 1.0f, 1e-5f);
  EXPECT_TRUE(creation.Did("Init"));
  EXPECT_TRUE(creation.Did("slow"));
  EXPECT_TRUE(creation.Did("announce 6")) << "clients learn of loot";
  EXPECT_FALSE(creation.Did("navmesh")) << "not asked for";
}

TEST(MissionEconomyWorldCreation, TheRequestsFlagsReachTheCreation) {
  RecordingCreationWorld creation;
  creation.types["Infected"] = true;
  MissionEconomyWorld world(creation);

  // An unknown type ends at Create, which returns null, so there is no entity to discard. The
  // discard expected below can therefore only come from the refused Infected.
  EXPECT_EQ(world.CreateVehicle(ItemCreation("NoSuchType")), nullptr);
  EXPECT_EQ(world.CreateVehicle(ItemCreation("Infected")), nullptr)
      << "a unit with a brain is refused when the spawn asks";
  EXPECT_TRUE(creation.Did("discard"));

  // A character spawn finishes the entity itself and accepts a brain.
  creation.steps.clear();
  // The same type as the one refused above, so it is the cleared refuseAIBrain that lets it
  // through. The steps were emptied before this, and the checks below see this request alone.
  EconomyCreation character = ItemCreation("Infected");
  character.initialise = false;
  character.refuseAIBrain = false;
  character.updateNavMesh = true;
  EXPECT_NE(world.CreateVehicle(character), nullptr);
  EXPECT_FALSE(creation.Did("Init"));
  EXPECT_TRUE(creation.Did("navmesh"));
}

// --- the census's walk of the object grid ----------------------------------------------------

class NamedAIType final : public EntityAIType {
 public:
  // The type has no configuration entry. Its class name is set by hand, which is enough for the
  // tests that ask for a statistics name.
  explicit NamedAIType(const char* name) : EntityAIType(ParamEntryPtr()) { SetClassName(name); }
};

Matrix4 At(float x, float z) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(Vector3(x, 0.0f, z));
  return transform;
}

// Keeps the visits in the order they come. The entity is held by a raw pointer, so something else,
// such as the fixture's objects_, must keep it alive while the visits are read.
class RecordingEntityVisitor final : public EconomyEntityVisitor {
 public:
  void Visit(Entity& entity, const Vector3& position) override { visits.push_back({&entity, position}); }
  std::vector<std::pair<Entity*, Vector3>> visits;
};

// Eight land cells of 50 m a side; the process's landscape while it lives.
class EconomyGridTest : public testing::Test {
 protected:
  // The map is 8 * 50 = 400 m wide, and a coordinate's cell is the coordinate divided by 50 and
  // rounded down: 110 lies in cell 2 and 390 in cell 7, the last one.
  void SetUp() override {
    landscape_ = CreateLandscape(nullptr, nullptr);
    ASSERT_TRUE(landscape_->SetDimensions(8, 8, 8, 8, 50.0f));
  }
  void TearDown() override {
    // The test's own references go first, while the landscape the objects were filed in is still
    // there and registered.
    objects_.clear();
    zrn::ForgetWorld(landscape_.get());
  }
  // Takes over a newly made object and holds it until TearDown, so the returned reference is good
  // for the whole test. The transform is set before AddObject because the position decides which
  // cell the object is filed in.
  Object& File(Object* object, float x, float z) {
    objects_.emplace_back(object);
    object->SetTransform(At(x, z));
    landscape_->AddObject(*object, nullptr, nullptr, false);
    return *object;
  }

  LandscapeHandle landscape_;
  std::vector<Ref<Object>> objects_;
};

TEST_F(EconomyGridTest, TheCellsCoveringACircleAreGivenWithBothBoundsIncluded) {
  MissionEconomyWorld world;
  struct Case {
    Vector3 centre;
    float radius;
    EconomyCellRange cells;
  };
  // The second row spans x from 95 to 155, cells 1 to 3, and z from 45 to 105, cells 0 to 2. The
  // first stays inside cell 2 both ways. The third reaches far over every edge and is cut to the
  // grid's 0 to 7.
  for (const Case& c : {Case{Vector3(125, 0, 125), 10.0f, {2, 2, 2, 2}}, Case{Vector3(125, 0, 75), 30.0f, {1, 3, 0, 2}},
                        Case{Vector3(200, 0, 200), 1000.0f, {0, 7, 0, 7}}}) {
    const EconomyCellRange cells = world.CellsCovering(c.centre, c.radius);
    EXPECT_EQ(cells.firstX, c.cells.firstX);
    EXPECT_EQ(cells.lastX, c.cells.lastX);
    EXPECT_EQ(cells.firstZ, c.cells.firstZ);
    EXPECT_EQ(cells.lastZ, c.cells.lastZ);
  }
}

TEST_F(EconomyGridTest, ACellsEntitiesAreVisitedWithTheirPositionsAndPlainObjectsAreNot) {
  const Ref<NamedAIType> house(new NamedAIType("Land_house_small"));
  // This building, the plain static object and the plain entity all lie in cell (2, 2), while the
  // last object, at (10, 10), lies in cell (0, 0). Two visits are therefore expected: the static
  // object is no Entity, and the far building is in another cell.
  Object& building = File(new EntityAI(nullptr, house.Get(), CreationRecord{}), 110.0f, 120.0f);
  File(new PlainStaticObject(nullptr, {-1, 7}), 112.0f, 112.0f);
  Object& plainEntity = File(new Entity(nullptr, nullptr, CreationRecord{}), 130.0f, 140.0f);
  File(new EntityAI(nullptr, house.Get(), CreationRecord{}), 10.0f, 10.0f);

  MissionEconomyWorld world;
  RecordingEntityVisitor visitor;
  world.VisitCellObjects(2, 2, visitor);
  // The release follows the walk, and the visited entities are still used after it; the fixture's
  // objects_ keeps them alive.
  world.ReleaseCellObjects();
  ASSERT_EQ(visitor.visits.size(), 2u);
  EXPECT_EQ(visitor.visits[0].first, &building);
  EXPECT_FLOAT_EQ(visitor.visits[0].second.x, 110.0f);
  EXPECT_FLOAT_EQ(visitor.visits[0].second.z, 120.0f);
  EXPECT_EQ(visitor.visits[1].first, &plainEntity);

  // The census keeps only entities with an inventory, by their class name.
  EXPECT_EQ(world.StatisticsTypeName(*visitor.visits[0].first), "Land_house_small");
  EXPECT_TRUE(world.IsKindOf(*visitor.visits[0].first, EconomyEntityClass::kEntityAI));
  // An entity made without a type gives an empty name instead of failing, and it is not of the
  // kEntityAI class.
  EXPECT_EQ(world.StatisticsTypeName(*visitor.visits[1].first), "");
  EXPECT_FALSE(world.IsKindOf(*visitor.visits[1].first, EconomyEntityClass::kEntityAI));
}

TEST_F(EconomyGridTest, TheLandscapesEntitiesAreVisitedInEveryLoadedCell) {
  const Ref<NamedAIType> house(new NamedAIType("Land_house_small"));
  Object& first = File(new EntityAI(nullptr, house.Get(), CreationRecord{}), 10.0f, 10.0f);
  File(new PlainStaticObject(nullptr, {-1, 7}), 112.0f, 112.0f);
  // At 390 m this one is in the last cell each way, so together with the first, in cell (0, 0), it
  // shows that the walk runs from one corner of the grid to the other.
  Object& last = File(new EntityAI(nullptr, house.Get(), CreationRecord{}), 390.0f, 390.0f);
  MissionEconomyWorld world;
  RecordingEntityVisitor visitor;
  world.VisitLandscapeObjects(visitor);
  ASSERT_EQ(visitor.visits.size(), 2u);
  EXPECT_EQ(visitor.visits[0].first, &first);
  EXPECT_EQ(visitor.visits[1].first, &last);
  EXPECT_FLOAT_EQ(visitor.visits[1].second.x, 390.0f);
}

TEST_F(EconomyGridTest, WithoutALandscapeNoCellIsCoveredOrVisited) {
  // Only the registration goes; the fixture still holds the landscape. TearDown forgets it a
  // second time, so forgetting a landscape that is no longer registered has to do nothing.
  zrn::ForgetWorld(landscape_.get());
  MissionEconomyWorld world;
  const EconomyCellRange cells = world.CellsCovering(Vector3(100, 0, 100), 50.0f);
  // An empty range is told by a last cell below the first, so a loop from firstX to lastX runs no
  // turn at all.
  EXPECT_LT(cells.lastX, cells.firstX);
  RecordingEntityVisitor visitor;
  world.VisitCellObjects(0, 0, visitor);
  world.ReleaseCellObjects();
  EXPECT_TRUE(visitor.visits.empty());
}

// The economy over the running World, as the server puts it together: the
// World's economy is the economy's scheduler, the World's entities keep
// their links in the server's store.
class EconomyWorldWalkTest : public EconomyGridTest {
 protected:
  // The settings are copied before instanceId is changed, and each Install call returns what was
  // installed before, so TearDown can put everything back. The World is made last, when the
  // landscape, the scheduler and the store it works with are in place.
  void SetUp() override {
    EconomyGridTest::SetUp();
    savedSettings_ = GetCentralEconomySettings();
    savedConfiguration_ = TheEconomySettings();
    TheEconomySettings().instanceId = 1;
    previousWorld_ = InstallEconomyWorld(&economyWorld_);
    previousEconomy_ = InstallWorldEconomy(&scheduler_);
    previousStore_ = InstallEconomyEntityStore(&store_);
    world_ = std::make_unique<World>(nullptr, false);
    ASSERT_EQ(GetWorld(), world_.get()) << "the walks go through the process's World";
  }
  // Takes things down from the user to the used: the World and the items go while the store and
  // the scheduler are still installed, and the central economy goes before its world interface is
  // replaced. The landscape is last, in the base class. Restoring an installed part earlier would
  // leave these objects without it during their destruction.
  void TearDown() override {
    world_.reset();
    items_.clear();
    CentralEconomy::Destroy();
    InstallEconomyEntityStore(previousStore_);
    InstallWorldEconomy(previousEconomy_);
    InstallEconomyWorld(previousWorld_);
    GetCentralEconomySettings() = savedSettings_;
    TheEconomySettings() = savedConfiguration_;
    EconomyGridTest::TearDown();
  }
  // An item of the World's slow lists (or an animal) at that x, with that
  // lifetime left.
  EntityAI& Item(float x, float lifetime, bool animal = false) {
    // The item is placed before it joins one of the World's lists, and its lifetime goes into its
    // link in store_, made here if there is none. The reference in items_ lets a test still ask
    // IsMarkedDeleted after the cleanup has dealt with the item.
    const Ref<EntityAI> item(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
    item->SetTransform(At(x, 100.0f));
    if (animal) {
      world_->AddAnimal(*item);
    } else {
      world_->AddSlowVehicle(*item);
    }
    store_.EnsureLink(*item)->lifetime = lifetime;
    items_.push_back(item);
    return *item;
  }

  std::unique_ptr<World> world_;
  const Ref<NamedAIType> type_{new NamedAIType("Hammer")};
  std::vector<Ref<EntityAI>> items_;
  MissionEconomyWorld economyWorld_;
  WorldResScheduler scheduler_;
  WorldEconomyEntityStore store_;

 private:
  CentralEconomySettings savedSettings_;
  EconomySettings savedConfiguration_;
  IEconomyWorld* previousWorld_ = nullptr;
  WorldEconomy* previousEconomy_ = nullptr;
  IEconomyEntityStore* previousStore_ = nullptr;
};

TEST_F(EconomyWorldWalkTest, TheLifetimePassAgesTheWorldsEntitiesSliceBySliceAndLeavesItsAnimals) {
  CentralEconomy& economy = CentralEconomy::Create();
  // The slices below are shares of this width, 8 cells of 50 m, so the expected slices hold only
  // for 400.
  ASSERT_FLOAT_EQ(economy.WorldSize(), 400.0f);
  struct Case {
    float x;
    // The third of the pass that removes it: the outer ones take what
    // lies off the map.
    int slice;
  };
  // A third of 400 m is about 133.3, which puts the borders at 133.3 and 266.7: 10 falls in slice
  // 0, 200 in slice 1 and 399 in slice 2. The positions -30 and 450 are off the map and belong to
  // the nearest outer slice.
  const Case cases[] = {{-30.0f, 0}, {10.0f, 0}, {200.0f, 1}, {399.0f, 2}, {450.0f, 2}};
  std::vector<EntityAI*> ending;
  // A pass takes 10 off a lifetime, so 5 runs out in the first pass that reaches the item, while
  // the 100 of the lasting one does not.
  for (const Case& c : cases) ending.push_back(&Item(c.x, 5.0f));
  EntityAI& lasting = Item(200.0f, 100.0f);
  // Same place and lifetime as the item that slice 1 removes, so only its being in the World's
  // animal list can spare it.
  EntityAI& animal = Item(200.0f, 5.0f, true);

  CleanupQueue& queue = economy.Cleanup();
  for (int slice = 0; slice < 3; ++slice) {
    // The slice is set before the pass is queued and run. The three rounds cover 0 to 1/3, 1/3 to
    // 2/3 and 2/3 to 1, so together they go over the map once.
    queue.SetTimeSlice(static_cast<float>(slice) / 3.0f, static_cast<float>(slice + 1) / 3.0f);
    queue.PushPass(CleanupQueue::kLifetime, 10.0f);
    queue.Process();
    for (size_t i = 0; i < std::size(cases); ++i) {
      // Checked after each round, both that an item is gone from its own slice on and that it was
      // not removed early: the one at 200 must be unmarked after slice 0 and marked after slices 1
      // and 2.
      EXPECT_EQ(ending[i]->IsMarkedDeleted(), cases[i].slice <= slice) << "x " << cases[i].x << " slice " << slice;
    }
  }
  EXPECT_FALSE(lasting.IsMarkedDeleted());
  // 100 - 10 = 90. Had each of the three passes aged it, 70 would be left.
  EXPECT_FLOAT_EQ(store_.Link(lasting)->lifetime, 90.0f) << "aged once, in its own slice";
  EXPECT_FALSE(animal.IsMarkedDeleted());
  EXPECT_FLOAT_EQ(store_.Link(animal)->lifetime, 5.0f) << "the World's lifetime walk leaves its animals out";
}

TEST(MissionEconomyWorldTypes, AnEntityTypeIsFoundOnlyForAClassOfTheConfiguration) {
  MissionEconomyWorld world;
  // The test sets up no configuration of its own, so only the negative answer is checked: a name
  // without a class gives false.
  EXPECT_FALSE(world.HasEntityType("NoSuchClassAnywhere"));
  EXPECT_FALSE(world.HasEntityType(""));
}

}  // namespace
}  // namespace vorn::test

namespace economy_mission_world_contents_test {

// Keeps each content with its attached flag, in the order of the walk, so a test can check both
// the order and where the content was held.
class Collecting final : public EconomyContentVisitor {
 public:
  void Visit(Entity& content, bool attached) override { seen.emplace_back(&content, attached); }
  std::vector<std::pair<Entity*, bool>> seen;
};

// The contents walk of an inventory entity: its attachments, then the
// items of its cargo.
TEST(MissionEconomyWorldContents, AnInventoryEntitysAttachmentsAndCargoItemsAreItsContents) {
  // Declared outside the inner block because the types read their entries from it: it has to
  // outlive both them and the release of the type cache at the end.
  ParamFile config;
  const std::string text = R"(class CfgVehicles {
    class Bag { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 3}; };
    class Can { scope = 2; simulation = "scripted"; model = ""; }; };)";
  // The stream is given the text by pointer and length, so text has to stay in place until the
  // parse is done.
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(config.ParseStream(in), LSOK);
  // Makes a type from its class in the configuration and loads it. The entries found are used
  // without a check, so the name must be one of the classes in the text above.
  const auto typeOf = [&config](const char* name) {
    const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry(name);
    Ref<EntityAIType> type(new EntityAIType(entry));
    type->Load(entry, nullptr);
    return type;
  };
  {
    // The types are declared before the entities made from them, so at the end of the block they
    // are released after the entities.
    const Ref<EntityAIType> bagType = typeOf("Bag");
    const Ref<EntityAIType> canType = typeOf("Can");
    const Ref<EntityAI> bag(new EntityAI(nullptr, bagType.Get(), CreationRecord{}));
    std::vector<Ref<EntityAI>> cans;
    for (int i = 0; i < 3; ++i) {
      cans.emplace_back(new EntityAI(nullptr, canType.Get(), CreationRecord{}));
      // The test keeps its own reference to each can before it goes into the bag, and a can that
      // is refused stops the test here instead of giving a wrong count later.
      ASSERT_TRUE(bag->AddEntityInCargo(*cans.back()));
    }
    MissionEconomyWorld world;
    Collecting collected;
    world.VisitContents(*bag, collected);
    ASSERT_EQ(collected.seen.size(), 3u);
    for (size_t i = 0; i < cans.size(); ++i) {
      // The cargo is walked in the order in which the cans were added.
      EXPECT_EQ(collected.seen[i].first, cans[i].Get()) << i;
      EXPECT_FALSE(collected.seen[i].second) << "in the cargo, not attached";
    }
  }
  // Released types wait in the process's cache: they go before the
  // configuration they read.
  GVehicleTypeBank().ReleaseCache();
}

}  // namespace economy_mission_world_contents_test
