// The proxy type census over a fake world of object grid cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "economy/loot_manager.h"
#include "economy/loot_models.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

// A world of object grid cells of 100 m.
class CensusWorld final : public IEconomyWorld {
 public:
  float TerrainWorldSize() const override { return worldSize; }
  std::string MissionName() const override { return "M"; }
  std::string WorldName() const override { return "W"; }
  // Turns a circle into an inclusive range of cells, clamped to the grid, and records the request.
  // For centre 200 and radius 282.8 the edges are -82.8 and 482.8, so cells -1 to 4 become 0 to 3.
  EconomyCellRange CellsCovering(const Vector3& centre, float radius) const override {
    asked.emplace_back(centre, radius);
    const auto cell = [](float at) { return static_cast<int32_t>(std::floor(at / 100.0f)); };
    return {std::max(cell(centre.x - radius), 0), std::min(cell(centre.x + radius), cells - 1),
            std::max(cell(centre.z - radius), 0), std::min(cell(centre.z + radius), cells - 1)};
  }
  // Goes through the full object list for each cell and passes on those whose position falls in
  // it, so an object is visited once, in its own cell.
  void VisitCellObjects(int32_t x, int32_t z, EconomyEntityVisitor& visitor) override {
    visited.emplace_back(x, z);
    for (FakeEntity& object : objects) {
      if (static_cast<int32_t>(object.position.x / 100.0f) == x &&
          static_cast<int32_t>(object.position.z / 100.0f) == z)
        visitor.Visit(AsEntity(object), object.position);
    }
  }
  void ReleaseCellObjects() override { ++releases; }
  bool HasEntityType(std::string_view name) const override { return types.count(std::string(name)) != 0; }
  // An empty name marks an object that is not an EntityAI. The view points into the fake's own
  // name, so the object has to stay in place while it is used.
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    return fake.entityAI ? std::string_view(fake.name) : std::string_view();
  }

  float worldSize = 400.0f;
  int32_t cells = 4;
  std::vector<FakeEntity> objects;
  std::set<std::string> types;
  // Mutable because CellsCovering is const but still has to record its calls.
  mutable std::vector<std::pair<Vector3, float>> asked;
  std::vector<std::pair<int32_t, int32_t>> visited;
  int releases = 0;
};

// Every object has one shelf vertex; a named one may have a flat transform.
class CensusModels final : public IEconomyModels {
 public:
  // Builds a new model on every call: vertex 0 at the origin, held by the selection "shelf", the
  // name the tests register as a location.
  LootObject Describe(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    auto level = std::make_shared<LootModelMemoryLevel>();
    level->vertices = {{0.0f, 0.0f, 0.0f}};
    level->selections = {{"shelf", {0}, {}}};
    LootObject object{level, kIdentityMatrix4};
    object.transform.position = fake.position;
    // A zero third column flattens the transform, which is what makes the census call the object
    // invalid.
    if (flat.count(&fake) != 0) object.transform.orientation.SetColumn(2, Vector3(0.0f, 0.0f, 0.0f));
    return object;
  }
  // Keyed by address, so an object must not move once it has been entered here.
  std::set<const FakeEntity*> flat;
};

class ProxyCensusTest : public StorageFolderFixture {
 protected:
  // Runs after the base so that the census world replaces the one the base works with. The export
  // settings are global and are saved for TearDown.
  void SetUp() override {
    StorageFolderFixture::SetUp();
    InstallEconomyWorld(&census_);
    previousModels_ = InstallEconomyModels(&models_);
    savedCentre_ = GetCentralEconomySettings().exportCentre;
    savedRadius_ = GetCentralEconomySettings().exportRadius;
  }
  // The fakes are members and die with the test, so the global pointers are turned away from them
  // here, before the base tears down.
  void TearDown() override {
    GetCentralEconomySettings().exportCentre = savedCentre_;
    GetCentralEconomySettings().exportRadius = savedRadius_;
    InstallEconomyModels(previousModels_);
    InstallEconomyWorld(&world_);
    StorageFolderFixture::TearDown();
  }
  FakeEntity Building(const char* name, float x, float z) {
    FakeEntity object;
    object.name = name;
    object.position = Vector3(x, 1.0f, z);
    return object;
  }
  bool Logged(const std::string& line) const {
    return std::find(report_.lines.begin(), report_.lines.end(), line) != report_.lines.end();
  }

  CensusWorld census_;
  CensusModels models_;
  Vector3 savedCentre_;
  float savedRadius_ = 0.0f;

 private:
  const IEconomyModels* previousModels_ = nullptr;
};

TEST_F(ProxyCensusTest, TheWholeWorldSquareIsCountedAndTheFileLoadsBack) {
  census_.types = {"Land_House", "Land_Shed"};
  // Each name covers one case: Land_House is counted, Land_Barn has a group name but no entity
  // type, and Land_Mill has neither.
  census_.objects = {Building("Land_House", 50, 50), Building("Land_House", 390, 390),
                     Building("Land_Shed", 150, 250), Building("Land_Barn", 250, 150),
                     Building("Land_Mill", 350, 50)};
  census_.objects[2].entityAI = false;  // not an EntityAI: not looked at
  // Added last because the next line keeps its address; a later push_back could move the vector's
  // elements and leave that pointer dangling.
  census_.objects.push_back(Building("Land_House", 200, 200));
  models_.flat.insert(&census_.objects.back());
  // A zero centre and radius ask for the whole world: the centre becomes half of 400 on both axes,
  // and the radius reaches the corners, the root of 2 * 200 * 200, about 282.8.
  GetCentralEconomySettings().exportCentre = Vector3(0, 0, 0);
  GetCentralEconomySettings().exportRadius = 0.0f;
  CentralEconomy& economy = Economy();
  WRLoot& loot = economy.Loot();
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  // Names are registered before the export, which lists its types by their index in GroupNames.
  loot.LocationNames().FindOrAdd("shelf");
  for (const char* name : {"Land_House", "Land_Shed", "Land_Barn"}) loot.GroupNames().FindOrAdd(name);

  ASSERT_TRUE(economy.ExportTypes());
  ASSERT_EQ(census_.asked.size(), 1u);
  EXPECT_EQ(census_.asked[0].first, Vector3(200, 0, 200));
  EXPECT_FLOAT_EQ(census_.asked[0].second, std::sqrt(2.0f * 200.0f * 200.0f));
  // Column by column, every row of each, each column released.
  ASSERT_EQ(census_.visited.size(), 16u);
  // The row changes fastest: entry 1 is still in column 0, and entry 4 is the first of column 1.
  // Four columns give four releases.
  EXPECT_EQ(census_.visited[1], std::make_pair(0, 1));
  EXPECT_EQ(census_.visited[4], std::make_pair(1, 0));
  EXPECT_EQ(census_.releases, 4);

  EXPECT_TRUE(Logged("[&] Exporting types (3):"));
  EXPECT_TRUE(Logged("  Exporting 0.0 %"));
  EXPECT_TRUE(Logged("  Exporting 100.0 %"));
  // Three houses stand in the world, but the flat one at 200, 200 is reported as invalid and not
  // counted.
  EXPECT_TRUE(Logged("  000 Land_House instances:2"));
  EXPECT_TRUE(Logged("  001 Land_Shed instances:0"));
  EXPECT_TRUE(Logged("  002 *w/o instance* instances:0"));
  EXPECT_TRUE(Logged("  !!! Object Land_House at 200.000000, 200.000000 is not valid..."));
  EXPECT_TRUE(Logged("  1 invalid instances found !!!"));
  EXPECT_EQ(loot.StaticGroups().size(), 2u);

  ASSERT_TRUE(WRLoot::ExportProxies());
  // A second, empty WRLoot reads the exported file, so its two groups can have come only from
  // there.
  WRLoot again(400.0f);
  again.SetDataMode(EconomyDataMode::kAreaFlags);
  ASSERT_TRUE(again.LoadProxyFile());
  EXPECT_EQ(again.StaticGroups().size(), 2u);
}

// The edges 80 and 140 touch cells 0 and 1 on both axes. Both houses lie in cell 1, 1, but one is
// about 14 m from the centre and the other about 71 m, so with a radius of 30 one is counted:
// distance decides, not the cell.
TEST_F(ProxyCensusTest, ASmallCircleAroundAGivenCentreCountsOnlyWhatItCovers) {
  census_.types = {"Land_House"};
  census_.objects = {Building("Land_House", 120, 120), Building("Land_House", 180, 120)};
  GetCentralEconomySettings().exportCentre = Vector3(110, 0, 110);
  GetCentralEconomySettings().exportRadius = 30.0f;
  CentralEconomy& economy = Economy();
  economy.Loot().LocationNames().FindOrAdd("shelf");
  economy.Loot().GroupNames().FindOrAdd("Land_House");
  ASSERT_TRUE(economy.ExportTypes());
  EXPECT_EQ(census_.visited, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_TRUE(Logged("  000 Land_House instances:1"));
}

// With centre and radius at zero the range comes from the world size, so a size of 0 stops the
// export. A given centre needs no world size, but its radius of 0 is then refused. Both end before
// cells are asked for.
TEST_F(ProxyCensusTest, ACensusWithoutWorldOrRangeIsSkipped) {
  census_.worldSize = 0.0f;
  GetCentralEconomySettings().exportCentre = Vector3(0, 0, 0);
  GetCentralEconomySettings().exportRadius = 0.0f;
  EXPECT_FALSE(Economy().ExportTypes());
  EXPECT_EQ(report_.lines, std::vector<std::string>{"!!! Export skipped. Invalid world size..."});
  // Cleared so that the second comparison sees the second message alone.
  report_.lines.clear();
  GetCentralEconomySettings().exportCentre = Vector3(10, 0, 10);
  EXPECT_FALSE(Economy().ExportTypes());
  EXPECT_EQ(report_.lines, std::vector<std::string>{"!!! Export skipped. Range for export is to zero..."});
  EXPECT_TRUE(census_.asked.empty());
}

}  // namespace
