// Loot groups read out of hand-built models over a fake landscape.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "economy/loot_manager.h"
#include "economy/loot_models.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Flat terrain at height 0 with optional floors (a slab at a height over a
// square) and ceilings; a line hits the first slab it crosses.
class FakeSurface final : public IEconomySurface {
 public:
  // A slab covers minX to maxX, both ends included, at every z. The flagged value is handed on
  // unchanged in the hit.
  struct Slab {
    float y;
    float minX, maxX;
    bool flagged = false;
  };
  // Treats the line as vertical: x and z come from its start, and of the slabs between the two
  // heights the one nearest the start wins. The terrain is not a slab, so a line that meets none
  // returns a default hit even if it passes height 0.
  LootSurfaceHit CollisionLine(const Vector3& from, const Vector3& to) const override {
    // Counts misses too, so a test can prove that no line was cast at all.
    ++lines;
    LootSurfaceHit best;
    float bestDistance = 1e30f;
    for (const Slab& slab : slabs) {
      if (from.x < slab.minX || from.x > slab.maxX) continue;
      // Sorting the ends lets the same test serve lines cast downwards to a floor and upwards to a
      // ceiling.
      const float lo = std::min(from.y, to.y), hi = std::max(from.y, to.y);
      if (slab.y < lo || slab.y > hi) continue;
      const float distance = std::fabs(slab.y - from.y);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = {true, Vector3(from.x, slab.y, from.z), slab.flagged};
      }
    }
    return best;
  }
  float SurfaceY(float, float) const override { return 0.0f; }
  // Equals the terrain height until x reaches roadFrom. The default of 1e30 keeps the road out of
  // tests that don't set one.
  float RoadSurfaceY(float x, float) const override { return x >= roadFrom ? roadY : 0.0f; }

  std::vector<Slab> slabs;
  float roadFrom = 1e30f;
  float roadY = 0.0f;
  mutable int lines = 0;
};

// The report log's lines while it lives.
class CapturedLog {
 public:
  // Relies on the member order: report_ is built before previous_, so its address is ready to be
  // installed. On destruction the former functions go back before report_ is destroyed.
  CapturedLog() : previous_(InstallFrameFunctions(&report_)) {}
  ~CapturedLog() { InstallFrameFunctions(previous_); }
  // A copy would put the former functions back a second time, possibly while the first object is
  // still capturing.
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  const std::vector<std::string>& Lines() const { return report_.lines; }

 private:
  ReportLinesWhileSilenced force_;
  ReportLogLines report_;
  AppFrameFunctions* previous_;
};

Matrix4 At(const Vector3& position) {
  Matrix4 m = kIdentityMatrix4;
  m.position = position;
  return m;
}

Matrix4 Turned(const Vector3& position) {
  Matrix4 m = kIdentityMatrix4;
  // The angle is a quarter turn in radians.
  m.SetRotationY(1.5707964f);
  m.position = position;
  return m;
}

// Installs the fake surface for the length of one test and puts the former one back afterwards.
// "shelf" and "floor" are the location names registered here, and a model selection becomes a
// container only if its name is registered.
class LootPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSurface_ = InstallEconomySurface(&surface_);
    loot_.LocationNames().FindOrAdd("shelf");
    loot_.LocationNames().FindOrAdd("floor");
  }
  void TearDown() override { InstallEconomySurface(previousSurface_); }

  // An object at the position whose memory level has one vertex selection.
  LootObject Vertices(const Vector3& at, std::vector<Vector3> vertices,
                      const std::string& selection = "shelf") {
    auto level = std::make_shared<LootModelMemoryLevel>();
    level->vertices = std::move(vertices);
    LootModelSelection chosen{selection, {}, {}};
    // The selection lists every vertex index, so all vertices land in one container. They are
    // relative to the object, whose transform only shifts them.
    for (size_t i = 0; i < level->vertices.size(); ++i) chosen.vertices.push_back(static_cast<int32_t>(i));
    level->selections.push_back(chosen);
    return {level, At(at)};
  }

  FakeSurface surface_;
  const IEconomySurface* previousSurface_ = nullptr;
  WRLoot loot_{1000.0f};
};

TEST_F(LootPositions, VerticesCloserThanATenthOfAMetreAreOneDuplicatedPoint) {
  surface_.slabs.push_back({1.0f, 0.0f, 500.0f});  // the floor the vertices lie on
  CapturedLog log;
  // The second vertex is 0.05 m from the first and is merged into it; in the next group the gap is
  // 0.15 m and both stay. The merged one is reported twice, once for the container and once for
  // the group.
  WRLoot_Group* const close =
      loot_.AddGroupForObject("House", Vertices({100.0f, 1.0f, 100.0f}, {{0, 0, 0}, {0.05f, 0, 0}}), true);
  WRLoot_Group* const apart =
      loot_.AddGroupForObject("House", Vertices({200.0f, 1.0f, 100.0f}, {{0, 0, 0}, {0.15f, 0, 0}}), true);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(close->PointCount(), 1);
  EXPECT_EQ(apart->PointCount(), 2);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                           "  !!! Container duplicate points: \"shelf\" contain 1 duplicate proxies.",
                           "!!! Group named: \"House\" contain 1 duplicate proxies."}));
  EXPECT_EQ(loot_.StaticGroups().size(), 2u);
  // The group stores its name as an index into GroupNames, and Entry turns it back into text.
  EXPECT_EQ(*WRLoot::Entry(loot_.GroupNames(), close->name), "House");
}

TEST_F(LootPositions, ThePlacementCheckDropsPointsOntoTheSurfaceBelowOrMarksThemFloating) {
  // This slab lies under the points at x 45 and 55, while the ceiling in the next line reaches
  // only the one at 55. The points at 10 and 20 have bare terrain below them.
  surface_.slabs.push_back({5.0f, 40.0f, 60.0f, true});   // a floor under x 40..60
  surface_.slabs.push_back({6.5f, 50.0f, 60.0f, false});  // a ceiling over x 50..60
  surface_.roadFrom = 70.0f;                              // a bridge deck at 4 m from x 70
  surface_.roadY = 4.0f;
  WRLoot_Group* const group = loot_.AddGroupForObject(
      "House",
      Vertices({0.0f, 0.0f, 10.0f},
               {{10.0f, 3.0f, 0.0f}, {20.0f, 2.9f, 0.0f}, {45.0f, 5.5f, 0.0f}, {55.0f, 5.5f, 0.0f},
                {75.0f, 5.0f, 0.0f}}),
      true);
  ASSERT_NE(group, nullptr);
  const auto& points = group->containers.at(0)->points;
  // Must stop the test on a mismatch, because the loop below indexes expected with the same
  // counter.
  ASSERT_EQ(points.size(), 5u);
  struct Expect {
    const char* what;
    float y;
    uint32_t flags;
    float headroom;
  };
  // The headroom values fit one sum: the ceiling, or 2 m above the original point where there is
  // none, minus the height of the surface found. So 2.9 + 2 - 0 = 4.9, 5.5 + 2 - 5 = 2.5, 6.5 - 5
  // = 1.5 under the ceiling, and 5 + 2 - 4 = 3 over the deck. The terrain flag is missing only at
  // the deck, where road height 4 differs from terrain height 0.
  const Expect expected[] = {
      {"3 m above the terrain: floating", 3.0f, kLootPointMemory | kLootPointNoSurface | kLootPointOnTerrain, 5.0f},
      {"2.9 m above the terrain: dropped onto it", 0.0f, kLootPointMemory | kLootPointOnTerrain, 4.9f},
      {"over a flagged floor", 5.0f, kLootPointMemory | kLootPointFlaggedSurface | kLootPointOnTerrain, 2.5f},
      {"under a ceiling", 5.0f, kLootPointMemory | kLootPointFlaggedSurface | kLootPointOnTerrain, 1.5f},
      {"over a deck, not the terrain", 4.0f, kLootPointMemory, 3.0f},
  };
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_FLOAT_EQ(points[i]->position.y, expected[i].y) << expected[i].what;
    EXPECT_EQ(points[i]->flags, expected[i].flags) << expected[i].what;
    // The headroom comes from float sums such as 2.9 + 2, so it is compared with a tolerance.
    EXPECT_NEAR(points[i]->headroom, expected[i].headroom, 1e-5f) << expected[i].what;
    EXPECT_EQ(points[i]->reserved, 0.0f);
  }
}

// A proxy becomes a point of a container when its own selection has exactly one face and the
// container's selection holds that face. Here only face 9 of "proxy:single" qualifies:
// "proxy:double" has two faces, and face 12 of "proxy:other" is not among the floor's 4 and 9.
TEST_F(LootPositions, ProxiesAreTakenOnlyWhenTheirOwnSelectionHasThatSingleFace) {
  auto level = std::make_shared<LootModelMemoryLevel>();
  level->selections = {
      {"floor", {}, {4, 9}},           // the container's faces
      {"proxy:single", {}, {9}},       // holds one face, 9
      {"proxy:double", {}, {4, 9}},    // two faces: never taken
      {"proxy:other", {}, {12}},
  };
  Matrix4 turned = kIdentityMatrix4;
  turned.SetRotationY(1.5707964f);
  turned.position = {1.0f, 0.0f, 0.0f};
  // The leading number of each proxy equals the position of its selection in the list above, so
  // reordering the selections means renumbering these.
  level->proxies = {{1, "dz\\props\\crate.p3d", turned},
                    {2, "dz\\props\\double.p3d", kIdentityMatrix4},
                    {3, "dz\\props\\other.p3d", kIdentityMatrix4}};
  WRLoot_Group* const group = loot_.AddGroupForObject("Shed", LootObject{level, Turned({50.0f, 2.0f, 50.0f})}, true);
  ASSERT_NE(group, nullptr);
  // The "proxy:" selections name no registered location, so "floor" is the only one to give a
  // container.
  ASSERT_EQ(group->containers.size(), 1u);
  const auto& points = group->containers[0]->points;
  ASSERT_EQ(points.size(), 1u);
  const WRLoot_Point& proxy = *points[0];
  EXPECT_EQ(proxy.flags, 0u);
  EXPECT_FALSE(proxy.IsMemoryPoint());
  EXPECT_NEAR(proxy.position.x, 50.0f, 1e-5f);
  // The object's quarter turn swings the proxy's 1 m offset from x onto z. Taking the absolute
  // value leaves open which way a positive angle turns.
  EXPECT_NEAR(std::fabs(proxy.position.z - 50.0f), 1.0f, 1e-5f);
  // The object's transform turns too: a quarter turn each gives a half turn.
  EXPECT_NEAR(proxy.GetDirection().z, -1.0f, 1e-5f);
  EXPECT_NEAR(proxy.GetUp().y, 1.0f, 1e-5f);
  // The model is stored by file name alone, without its folder.
  EXPECT_EQ(*WRLoot::Entry(loot_.ProxyModelNames(), proxy.proxyModel), "crate.p3d");
  EXPECT_EQ(surface_.lines, 0);  // proxies get no placement check
}

TEST_F(LootPositions, ObjectsWithoutLootPlacesGiveNoGroup) {
  CapturedLog log;
  EXPECT_EQ(loot_.AddGroupForObject("House", LootObject{}, true), nullptr);
  auto bare = std::make_shared<LootModelMemoryLevel>();
  EXPECT_EQ(loot_.AddGroupForObject("House", LootObject{bare, At({1, 1, 1})}, true), nullptr);
  // An object with no memory level and one whose level is empty are both passed over silently.
  // This has to be checked before the refusals below, which do log a line each.
  EXPECT_TRUE(log.Lines().empty());
  // Selections that name no location make no container: refused.
  EXPECT_EQ(loot_.AddGroupForObject("House", Vertices({5, 0, 5}, {{0, 0, 0}}, "attic"), true), nullptr);
  // A group left at the origin is refused too.
  EXPECT_EQ(loot_.AddGroupForObject("Hut", LootObject{Vertices({0, 0, 0}, {}).memoryLevel, At({0, 0, 0})}, true),
            nullptr);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"!!! Failed to parse group \"House\" ...",
                                                 "!!! Failed to parse group \"Hut\" ..."}));
  EXPECT_TRUE(loot_.StaticGroups().empty());
}

TEST_F(LootPositions, ADynamicGroupIsBoundAtOnceAndKeptApart) {
  // The definition must exist before the object is added. The test never calls BindDefinitions
  // itself, so the 9 slots show that adding a dynamic group binds it.
  loot_.AddGroupDef("Crate", 9);
  WRLoot_Group* const group = loot_.AddGroupForObject("Crate", Vertices({30, 1, 30}, {{0, 0, 0}}), false);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->dynamic);
  EXPECT_EQ(group->slots, 9);
  EXPECT_EQ(loot_.DynamicGroups().size(), 1u);
  EXPECT_TRUE(loot_.StaticGroups().empty());
}

// Uses the economy fixture because looking up a hash needs registered classes as well as the loot
// manager.
class LootPositionsByHash : public EconomyFixture {};

TEST_F(LootPositionsByHash, AClassHashFindsTheTableEntryOrTheEconomyClass) {
  AddPublicClass("Land_Barn");
  WRLoot& loot = Economy().Loot();
  loot.LocationNames().FindOrAdd("shelf");
  auto level = std::make_shared<LootModelMemoryLevel>();
  level->vertices = {{0, 0, 0}};
  level->selections = {{"shelf", {0}, {}}};
  const LootObject object{level, At({10, 0, 10})};
  // The hash is made from the lower-case spelling, yet it finds the class, and the group takes the
  // name as the class spells it. A hash that matches nothing gives null, not an unnamed group.
  WRLoot_Group* const group = loot.AddGroupForObject(EconomyNameHash("land_barn"), object, true);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(*WRLoot::Entry(loot.GroupNames(), group->name), "Land_Barn");
  EXPECT_EQ(loot.AddGroupForObject(EconomyNameHash("nothing"), object, true), nullptr);
}

// Groups of a synthetic map, built in a fixed order from a seed.
void FillSyntheticMap(WRLoot& loot, uint32_t seed, int count) {
  // The same seed gives the same groups in every WRLoot filled this way, which is what lets two
  // separately filled ones be compared.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> place(0.0f, 15000.0f);
  std::uniform_real_distribution<float> height(0.0f, 60.0f);
  std::uniform_real_distribution<float> size(0.5f, 20.0f);
  for (int i = 0; i < count; ++i) {
    // The index doubles as the name, giving each group an identity that holds across two WRLoot
    // objects whose pointers differ.
    auto group = std::make_unique<WRLoot_Group>(i);
    // Clusters of houses around village centres, so that many overlap.
    const float villageX = std::floor(place(random) / 600.0f) * 600.0f;
    const float villageZ = std::floor(place(random) / 600.0f) * 600.0f;
    group->position = {villageX + size(random) * 10.0f, height(random), villageZ + size(random) * 10.0f};
    // Applies to every 997th index, starting with 0. A radius of 900 m makes a group reach well
    // past its own village, so a lookup that searched only near the group's centre would miss it.
    group->radius = i % 997 == 0 ? 900.0f : size(random);  // a few huge ones
    // Close to the largest float, and far too big to convert to an integer cell number without
    // care.
    if (i == 5000) group->position.x = 3e38f;                // one far off any map
    // Comparisons with NaN are false, so the grid has to treat this group just as the plain scan
    // does.
    if (i == 7000) group->radius = std::nanf("");
    group->height = size(random);
    loot.AddStaticGroup(std::move(group));
  }
}

TEST(LootGroupGrid, TheGridGivesTheLinearScansAnswersOnASyntheticMap) {
  // Two equal maps are needed because linking stores its result inside the groups: one is linked
  // through the grid, the other by the scan.
  WRLoot gridLoot(15000.0f);
  WRLoot linearLoot(15000.0f);
  FillSyntheticMap(gridLoot, 1234, 20000);
  FillSyntheticMap(linearLoot, 1234, 20000);

  std::mt19937 random(99);
  // Runs past both ends of the range the villages are drawn from, so positions outside the map are
  // looked up as well.
  std::uniform_real_distribution<float> place(-100.0f, 15200.0f);
  std::uniform_real_distribution<float> height(-5.0f, 70.0f);
  for (int i = 0; i < 20000; ++i) {
    const Vector3 at(place(random), height(random), place(random));
    const WRLoot_Group* const byGrid = gridLoot.FindGroupAt(at);
    const WRLoot_Group* const byScan = gridLoot.FindGroupAtLinear(at);
    // Both lookups run on the same WRLoot, so equal pointers mean the same group, and two nulls
    // agree that there is none. Where groups overlap, both must pick the same one.
    ASSERT_EQ(byGrid, byScan) << at.x << "," << at.y << "," << at.z;
  }
  // Every group's own centre, and points on its rim and top.
  for (const auto& group : gridLoot.StaticGroups()) {
    for (const Vector3& at : {group->position,
                              Vector3(group->position.x + group->radius, group->Top(), group->position.z)}) {
      ASSERT_EQ(gridLoot.FindGroupAt(at), gridLoot.FindGroupAtLinear(at));
    }
  }

  const int32_t links = gridLoot.LinkGroups();
  EXPECT_EQ(links, linearLoot.LinkGroupsLinear());
  // Without this, two link passes that both found nothing would count as agreeing.
  EXPECT_GT(links, 0);
  for (size_t i = 0; i < gridLoot.StaticGroups().size(); ++i) {
    const auto& byGrid = gridLoot.StaticGroups()[i]->links;
    const auto& byScan = linearLoot.StaticGroups()[i]->links;
    ASSERT_EQ(byGrid.size(), byScan.size()) << i;
    // Compares names, as the groups belong to different maps, and position by position, so the
    // order of the links has to match too.
    for (size_t k = 0; k < byGrid.size(); ++k) ASSERT_EQ(byGrid[k]->name, byScan[k]->name) << i;
  }
}

TEST(LootGroupLinks, LinksAreSymmetricNeverToItselfAndNeverToDynamicGroups) {
  CapturedLog log;
  WRLoot loot(1000.0f);
  // Returns a reference into the manager, which takes ownership of the group. The last argument
  // decides which of the two lists it joins.
  const auto add = [&](const Vector3& at, float radius, float height, bool isStatic) -> WRLoot_Group& {
    auto group = std::make_unique<WRLoot_Group>();
    group->position = at;
    group->radius = radius;
    group->height = height;
    return isStatic ? loot.AddStaticGroup(std::move(group)) : loot.AddDynamicGroup(std::move(group));
  };
  // Groups a and b are 4 m apart with radii 2 + 2, so rims that just touch still link, and b's
  // base at 1 m lies within a's height of 2. Group c shares a's centre but starts at 10 m. Group d
  // is 0.5 m from b and stays unlinked only because it is dynamic.
  WRLoot_Group& a = add({0, 0, 0}, 2, 2, true);
  WRLoot_Group& b = add({4, 1, 0}, 2, 2, true);     // touching rims, overlapping heights
  WRLoot_Group& c = add({0, 10, 0}, 2, 2, true);    // above a
  WRLoot_Group& d = add({4.5f, 0, 0}, 2, 2, false);  // dynamic
  // Each direction counts, so the one linked pair gives 2. The "of 3" in the log line counts the
  // static groups and leaves out d.
  EXPECT_EQ(loot.LinkGroups(), 2);
  EXPECT_EQ(a.links, (std::vector<WRLoot_Group*>{&b}));
  EXPECT_EQ(b.links, (std::vector<WRLoot_Group*>{&a}));
  EXPECT_TRUE(c.links.empty());
  EXPECT_TRUE(d.links.empty());
  // The economy's stand-in notices say their line once a process, whichever
  // test comes first; the links' own line is what this test reads.
  std::vector<std::string> lines = log.Lines();
  std::erase_if(lines, [](const std::string& line) {
    return line.find("nothing behind this step yet") != std::string::npos;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"  found 2 total links between groups, of 3"}));
}

// Runs the point passes on hand-made points with chosen flags, so no model or surface is involved.
class LootPointPasses : public ::testing::Test {
 protected:
  WRLoot_Container& Container() {
    // The first call creates the group with its two containers, and later calls return the same
    // first container. A test must call this before it reaches for containers[1].
    if (loot_.StaticGroups().empty()) {
      auto group = std::make_unique<WRLoot_Group>();
      group->AddContainer(0);
      group->AddContainer(1);
      loot_.AddStaticGroup(std::move(group));
    }
    return *loot_.StaticGroups()[0]->containers[0];
  }
  // Points are memory points by default; passing flags without the memory bit makes a proxy.
  WRLoot_Point& Add(WRLoot_Container& container, const Vector3& at, uint32_t flags = kLootPointMemory) {
    auto point = std::make_unique<WRLoot_Point>();
    point->position = at;
    point->flags = flags;
    return container.AddPoint(std::move(point));
  }
  WRLoot loot_{1000.0f};
};

TEST_F(LootPointPasses, ClosePointsOfOneContainerOrOfOtherContainersAreInvalidated) {
  WRLoot_Container& shelf = Container();
  WRLoot_Container& floor = *loot_.StaticGroups()[0]->containers[1];
  Add(shelf, {0, 0, 0});
  WRLoot_Point& close = Add(shelf, {0.3f, 0, 0});
  WRLoot_Point& closeProxy = Add(shelf, {0.2f, 0, 0}, 0);
  WRLoot_Point& across = Add(floor, {0.1f, 0, 0});
  // Only the point at 0.3 counts. The first point of a close pair stays valid, the proxy at 0.2 is
  // spared though it is in range, and the point at 0.1 belongs to the other container.
  EXPECT_EQ(loot_.InvalidateClosePoints(0.5f, false), 1);
  EXPECT_TRUE(close.flags & kLootPointTooClose);
  EXPECT_FALSE(closeProxy.flags & kLootPointTooClose);
  EXPECT_FALSE(across.flags & kLootPointTooClose);
  // Now other containers are compared as well, which catches the point at 0.1. The result is 1 and
  // not 2, because a point invalidated earlier isn't counted again.
  EXPECT_EQ(loot_.InvalidateClosePoints(0.5f, true), 1);
  EXPECT_TRUE(across.flags & kLootPointTooClose);
}

TEST_F(LootPointPasses, TotalsAndTheBoundsCoverEveryStaticPoint) {
  WRLoot_Container& shelf = Container();
  Add(shelf, {-3, 0, 8});
  // The occupied flag alone does not make it a memory point, so the totals split into 2 memory
  // points and 1 proxy.
  Add(shelf, {5, 1, -2}, kLootPointOccupied);  // a proxy
  Add(*loot_.StaticGroups()[0]->containers[1], {1, 0, 20});
  auto dynamic = std::make_unique<WRLoot_Group>();
  Add(dynamic->AddContainer(0), {900, 0, 900});
  loot_.AddDynamicGroup(std::move(dynamic));
  const LootTotals totals = loot_.Totals();
  EXPECT_EQ(totals.containers, 2);
  EXPECT_EQ(totals.points, 3);
  EXPECT_EQ(totals.memoryPoints, 2);
  EXPECT_EQ(totals.proxies, 1);
  // No definition was bound to this group, so it counts with the default number of slots.
  EXPECT_EQ(totals.slots, WRLoot_Group::kDefaultSlots);
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  // The bounds passed in are only ever widened: x grows from 0..0 to -3..5 and z to -2..20. The
  // dynamic point at 900 would show at once in both maxima.
  loot_.WidenBounds(minX, minZ, maxX, maxZ);
  EXPECT_EQ(minX, -3.0f);
  EXPECT_EQ(minZ, -2.0f);
  EXPECT_EQ(maxX, 5.0f);
  EXPECT_EQ(maxZ, 20.0f);  // dynamic groups are not counted
}

TEST_F(LootPointPasses, EachPassLogsWhatItTouched) {
  WRLoot_Container& shelf = Container();
  Add(shelf, {0, 0, 0});
  Add(shelf, {0.1f, 0, 0});
  CapturedLog log;
  loot_.InvalidateClosePoints(0.5f, false);
  loot_.InvalidateByElevation(50, 0.25f);
  // Deleting comes last because it removes what the earlier passes marked. Its "of 2" is the
  // number of points before the deletion.
  loot_.DeleteInvalidPoints();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "  invalidated 1 points, close than 0.50m, selections:Same Only",
                             "  invalidated 0 points, limit 50, elevation diff: 0.25",
                             "  deleted 1 points of 2"}));
}

TEST_F(LootPointPasses, ElevationLimitZeroLeavesNoLaterPointAtTheSameHeight) {
  WRLoot_Container& shelf = Container();
  // The points are 1 m apart in x but level, so height alone decides. With limit 0 the first is
  // kept and the three after it are invalidated, while the point at 2 m differs by more than 0.005
  // and is judged apart from them.
  for (int i = 0; i < 4; ++i) Add(shelf, {static_cast<float>(i), 1.0f, 0});
  Add(shelf, {9, 2.0f, 0});
  EXPECT_EQ(loot_.InvalidateByElevation(0, 0.005f), 3);
  int valid = 0;
  for (const auto& point : shelf.points) valid += point->IsValid() ? 1 : 0;
  EXPECT_EQ(valid, 2);  // the first at 1 m and the one at 2 m
  // Invalidating only sets a mark and the points stay in the container until this call. The
  // repeated call below finds nothing left to remove.
  EXPECT_EQ(loot_.DeleteInvalidPoints(), 3);
  EXPECT_EQ(shelf.points.size(), 2u);
  EXPECT_EQ(loot_.DeleteInvalidPoints(), 0);
}

}  // namespace
