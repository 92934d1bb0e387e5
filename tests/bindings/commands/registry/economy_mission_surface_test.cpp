#include "bindings/commands/handlers/economy_mission_surface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "economy/loot_manager.h"
#include "bindings/commands/handlers/economy_mission_models.h"
#include "bindings/commands/handlers/economy_mission_world.h"
#include "world/world.h"
#include "src/base_world/landscape.h"
#include "tests/support/source_tree.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace {

class EconomySurfaceTest : public WorldQueriesTest {
 protected:
  // A deck whose top and roadway lie 5 m above the ground at (150, 300).
  void PlaceDeck() {
    deck_ = Model(
        R"({"levels": [{"resolution": 1, "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5]}]},
                       {"resolution": "geometry", "boxes": [{"min": [-5, 4, -5], "max": [5, 5, 5], "selection": "component01"}]},
                       {"resolution": "roadway", "quads": [{"corners": [[-5, 5, -5], [-5, 5, 5], [5, 5, 5], [5, 5, -5]]}]}]})",
        "structures\\deck.p3d");
    PlaceObject("deck", OnGround(150, 300, 4.5f), deck_.Get());
  }
  Ref<LODShape> deck_;
};

// A loot point is dropped onto the floor below it, and its walkable
// surface and the terrain tell whether it rests on the ground.
TEST_F(EconomySurfaceTest, LinesMeetObjectsAndHeightsAreTheTerrainsAndTheWalkableSurfaces) {
  PlaceDeck();
  const MissionEconomySurface surface;
  const float ground = landscape_->SurfaceY(150, 300);

  const LootSurfaceHit onDeck = surface.CollisionLine({150, ground + 7, 300}, {150, ground + 4, 300});
  ASSERT_TRUE(onDeck.hit);
  EXPECT_NEAR(onDeck.position.y, ground + 5, 0.01f);
  EXPECT_FALSE(onDeck.flagged);
  EXPECT_FALSE(surface.CollisionLine({100, ground + 7, 100}, {100, ground + 4, 100}).hit);
  // A line that ends above the deck meets nothing.
  EXPECT_FALSE(surface.CollisionLine({150, ground + 9, 300}, {150, ground + 6, 300}).hit);

  EXPECT_FLOAT_EQ(surface.SurfaceY(150, 300), ground);
  EXPECT_NEAR(surface.RoadSurfaceY(150, 300), ground + 5, 0.01f);
  EXPECT_FLOAT_EQ(surface.RoadSurfaceY(100, 100), landscape_->SurfaceY(100, 100));
}

// Where the economy puts a character or an animal: never on water (the
// sea over the low ramp at the west edge), and on the higher of the terrain
// and a walkable deck.
TEST_F(EconomySurfaceTest, TheEconomysGroundIsTheWalkableSurfaceAndTheSeaIsWater) {
  PlaceDeck();
  const MissionEconomyWorld world;
  const float ground = landscape_->SurfaceY(150, 300);
  struct Case {
    float x;
    float z;
    bool water;
  };
  for (const Case& c : {Case{5, 100, true}, Case{2, 300, true}, Case{150, 300, false}, Case{200, 100, false}}) {
    EXPECT_EQ(world.IsWater(c.x, c.z), c.water) << c.x << ", " << c.z << " at " << landscape_->SurfaceY(c.x, c.z);
  }
  EXPECT_NEAR(world.GroundHeight(150, 300), ground + 5, 0.01f) << "the deck's roadway";
  EXPECT_FLOAT_EQ(world.GroundHeight(200, 100), landscape_->SurfaceY(200, 100));
}

// The base file stores the World's date clock as it runs.
TEST_F(EconomySurfaceTest, TheEconomysDateIsTheWorldsDateClock) {
  world_->SetDate(2008, 7, 1, 12, 5);
  const EconomyWorldDate date = MissionEconomyWorld().WorldDate();
  EXPECT_EQ(date.year, 2008);
  EXPECT_EQ(date.month, 7);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.hour, 12);
  EXPECT_EQ(date.minute, 5);
}

// The sample's small house, as the census registers it once it stands in
// the landscape as an entity: its floor's memory points rest on the floor
// and its shelf's proxies are found on the shelf's faces.
TEST_F(EconomySurfaceTest, TheSampleHouseGivesItsFloorPointsAndShelfProxies) {
  std::ifstream file(SourceTree() / "data/sample/models/house_small.json");
  ASSERT_TRUE(file) << "house_small.json";
  std::stringstream json;
  json << file.rdbuf();
  const Ref<LODShape> house =
      Model(json.str(), "structures\\house_small.p3d", (SourceTree() / "data/sample/models").string());
  ASSERT_TRUE(house);
  // The floor's top half a metre above the ground.
  const float ground = landscape_->SurfaceY(200, 100);
  const Ref<QueryEntity> placed =
      PlaceEntity(nullptr, "House", Vector3(200, ground + 0.5f + house->boundingCenter.y, 100), false, house.Get());

  const MissionEconomySurface surface;
  const IEconomySurface* const previous = InstallEconomySurface(&surface);
  WRLoot loot(400.0f);
  loot.LocationNames().FindOrAdd("loot_floor");
  loot.LocationNames().FindOrAdd("loot_shelf");
  const WRLoot_Group* const group =
      loot.AddGroupForObject("Land_house_small", MissionEconomyModels().Describe(*placed), true);
  InstallEconomySurface(previous);

  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->containers.size(), 2u);
  EXPECT_EQ(group->MemoryPointCount(), 3);
  EXPECT_EQ(group->PointCount() - group->MemoryPointCount(), 2);
  for (const auto& container : group->containers) {
    for (const auto& point : container->points) {
      if (!point->IsMemoryPoint()) continue;
      EXPECT_TRUE(point->IsValid()) << point->flags;
      EXPECT_GE(point->position.y, ground - 0.01f);
      EXPECT_LE(point->position.y, ground + 0.51f);
      EXPECT_NEAR(point->position.x, 200.0f, 5.0f);
    }
  }
}

TEST(MissionEconomySurface, WithoutALandscapeNothingIsMetAndHeightsAreZero) {
  zrn::SetLandscape(nullptr);
  const MissionEconomySurface surface;
  EXPECT_FALSE(surface.CollisionLine({10, 5, 10}, {10, 0, 10}).hit);
  EXPECT_EQ(surface.SurfaceY(10, 10), 0.0f);
  EXPECT_EQ(surface.RoadSurfaceY(10, 10), 0.0f);
}

}  // namespace
}  // namespace vorn::test
