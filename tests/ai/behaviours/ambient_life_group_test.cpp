/*
 * Checks where an ambient-life group puts its animals and which zone they share. GetSpawnPosition
 * gives one point per call around a cluster centre drawn for the zone, and a failed call drops
 * that centre so that a later one starts around another. The tests load a group template, create a
 * group from it, hand it a territory of one zone and call many times, checking bounds because the
 * points are random. The later tests follow the zone from the group to its animals, and the group
 * from the world's side.
 */
#include "ai/behaviours/ambient_life_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ai/agent/ai_group.h"
#include "ai/behaviours/ambient_life_behaviour_hl.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// The kind "Zone" is also the one a group gives to a zone it makes for itself, as a later test
// checks.
Ref<Territory> OneZone(const Vector3& centre, float radius) {
  Ref<Territory> territory(new Territory);
  Ref<Territory::Zone> zone(new Territory::Zone);
  zone->centre = centre;
  zone->radius = radius;
  zone->kindId = zrn::AINameId("Zone");
  territory->zones.push_back(zone);
  return territory;
}

class AmbientLifeGroupTest : public AmbientLifeTest {
 protected:
  // Each call creates another group, so a test must keep what it gets. The cast proves that the
  // template's type led to the ambient-life behaviour; made hands out the group itself, which is
  // needed to put animals into it.
  zrn::BehaviourGroupAmbientLife& GroupOf(const char* templateName, zrn::AIGroup** made = nullptr) {
    zrn::AIGroup& group = world_->CreateGroupOfTemplate(zrn::AINameId(templateName));
    if (made != nullptr) *made = &group;
    auto* const behaviour = dynamic_cast<zrn::BehaviourGroupAmbientLife*>(group.Behaviour());
    EXPECT_NE(behaviour, nullptr) << templateName;
    return *behaviour;
  }
};

// The size of each cluster is read from the first point of the cluster: the
// points still to place, plus that one.
TEST_F(AmbientLifeGroupTest, ClusterSizesAreDrawnBelowTheUpperBound) {
  struct Case {
    const char* bounds;
    std::set<int> sizes;
  };
  // The upper bound is left out when it lies above the lower one, so 2 and 4 give 2 or 3. Equal
  // bounds give that number, and without bounds a cluster is a single point.
  const Case cases[] = {
      {"groupMinCount = 2; groupMaxCount = 4;", {2, 3}},
      {"groupMinCount = 3; groupMaxCount = 3;", {3}},
      {"", {1}},
      // Beyond the groups' masks: brought to 32.
      {"groupMinCount = 40; groupMaxCount = 40;", {32}},
  };
  int index = 0;
  for (const Case& row : cases) {
    const std::string name = "Cluster" + std::to_string(index++);
    LoadGroupTemplates("class " + name + " { type = \"AmbientLifeGroup\"; groupRadius = 5; " +
                       "spawnMinDistanceBetweenAgents = 0; " + row.bounds + " };");
    zrn::BehaviourGroupAmbientLife& group = GroupOf(name.c_str());
    group.SetTerritory(OneZone({0.0f, 0.0f, 0.0f}, 50.0f));
    std::set<int> sizes;
    // A cluster centre near the zone's edge may fail its points: the
    // cluster goes on around a new centre.
    const auto place = [&group] {
      // The limit turns a group that can no longer place anything into a failed test instead of an
      // endless loop.
      for (int call = 0; call < 50; ++call) {
        if (group.GetSpawnPosition()) return true;
      }
      return false;
    };
    for (int cluster = 0; cluster < 100; ++cluster) {
      ASSERT_TRUE(place()) << row.bounds;
      // A cluster of 3 has 2 points left after its first, so 3 is noted. The loop below then uses
      // up the rest, which makes the next place() open a new cluster.
      sizes.insert(group.ClusterLeft() + 1);
      while (group.ClusterLeft() > 0) ASSERT_TRUE(place());
    }
    EXPECT_EQ(sizes, row.sizes) << row.bounds;
  }
}

TEST_F(AmbientLifeGroupTest, PointsLieInTheZoneAroundTheClusterCentreAndApartFromTheGroup) {
  // With a zone radius of 20 and a cluster radius of 6, centres may lie up to 20 - 6 = 14 m from
  // the middle along an axis, the bound checked at the end of the loop.
  LoadGroupTemplates(
      "class Spread { type = \"AmbientLifeGroup\"; groupMinCount = 4; groupMaxCount = 4; groupRadius = 6; "
      "spawnMinDistanceBetweenAgents = 3; };");
  zrn::AIGroup* made = nullptr;
  zrn::BehaviourGroupAmbientLife& group = GroupOf("Spread", &made);
  const Vector3 centre(200.0f, 0.0f, 300.0f);
  group.SetTerritory(OneZone(centre, 20.0f));
  // Standing in the middle of the zone, the hen makes the 3 m spacing matter. She is the one
  // animal in the group, so hers is the only distance to check.
  zrn::AIAgent& hen = Hen(HenTemplate(), centre, made);
  int found = 0;
  for (int call = 0; call < 200; ++call) {
    const std::optional<Vector3> point = group.GetSpawnPosition();
    if (!point) {
      EXPECT_FALSE(group.ClusterCentreChosen()) << "a failed call starts a new cluster centre";
      continue;
    }
    ++found;
    EXPECT_LE(HorizontalDistance(*point, centre), 20.0f);
    EXPECT_GE(HorizontalDistance(*point, hen.GetPosition()), 3.0f);
    // Checked per axis because the points fill a square around the centre: a corner point, 6 m off
    // in both x and z, is about 8.5 m away and still allowed.
    EXPECT_LE(std::fabs(point->x - group.ClusterCentre().x), 6.0f);
    EXPECT_LE(std::fabs(point->z - group.ClusterCentre().z), 6.0f);
    // The centre is drawn within the zone's radius less the cluster's.
    EXPECT_LE(std::fabs(group.ClusterCentre().x - centre.x), 14.0f);
  }
  // Failed calls skip the checks above, so without this count the test would pass even if no point
  // were ever given.
  EXPECT_GT(found, 100);
}

// A zone narrower than a cluster draws the centre from the mirrored square
// (half size 3 - 10 = -7): the centres stay within 7 m, and only points
// inside the zone are given.
TEST_F(AmbientLifeGroupTest, AZoneNarrowerThanAClusterStillGivesPointsInsideIt) {
  LoadGroupTemplates(
      "class Narrow { type = \"AmbientLifeGroup\"; groupRadius = 10; spawnMinDistanceBetweenAgents = 0; };");
  zrn::BehaviourGroupAmbientLife& group = GroupOf("Narrow");
  const Vector3 centre(50.0f, 0.0f, 50.0f);
  group.SetTerritory(OneZone(centre, 3.0f));
  int found = 0;
  float widest = 0.0f;
  for (int call = 0; call < 300; ++call) {
    const std::optional<Vector3> point = group.GetSpawnPosition();
    // A failed call leaves no centre to measure. A centre outside the zone can still succeed: 6 m
    // out along x, an offset of -4 m brings the point to 2 m from the middle.
    if (group.ClusterCentreChosen()) {
      widest = std::max(widest, std::fabs(group.ClusterCentre().x - centre.x));
      EXPECT_LE(std::fabs(group.ClusterCentre().x - centre.x), 7.0f);
      EXPECT_LE(std::fabs(group.ClusterCentre().z - centre.z), 7.0f);
    }
    if (!point) continue;
    ++found;
    EXPECT_LE(HorizontalDistance(*point, centre), 3.0f);
  }
  EXPECT_GT(found, 0);
  EXPECT_GT(widest, 3.0f) << "the centre square is the mirrored one, wider than the zone";
}

TEST_F(AmbientLifeGroupTest, WithoutAMeshNoPointIsGiven) {
  zrn::BehaviourGroupAmbientLife& group = GroupOf("Hens");
  group.SetTerritory(OneZone({5000.0f, 0.0f, 5000.0f}, 20.0f));
  // The zone begins at 4980 on both axes and the mesh now ends at 100, so no point of the zone is
  // walkable.
  mesh_.walkableHalfSize = 100.0f;
  for (int call = 0; call < 5; ++call) EXPECT_FALSE(group.GetSpawnPosition().has_value());
}

TEST_F(AmbientLifeGroupTest, EveryAnimalGetsTheGroupZoneAndOneWithoutAZoneGetsOneMadeAroundIt) {
  zrn::AIGroup* made = nullptr;
  zrn::BehaviourGroupAmbientLife& zoned = GroupOf("Hens", &made);
  const Ref<Territory> territory = OneZone({10.0f, 0.0f, 10.0f}, 15.0f);
  zoned.SetTerritory(territory);
  // The territory is set before the animal joins. Comparing pointers below shows that the animal
  // shares the group's zone object and doesn't hold an equal copy.
  zrn::AIAgent& inZone = Hen(HenTemplate(), {12.0f, 0.0f, 10.0f}, made);
  const auto& hl = static_cast<const zrn::AIBehaviourHLAmbientLife&>(*inZone.HighLevelBehaviour());
  EXPECT_EQ(hl.Zone().Get(), territory->zones.front().Get());

  // A territory without zones changes nothing.
  zoned.SetTerritory(Ref<Territory>(new Territory));
  EXPECT_EQ(zoned.Zone().Get(), territory->zones.front().Get());

  zrn::AIGroup* bare = nullptr;
  zrn::BehaviourGroupAmbientLife& generated = GroupOf("Hens", &bare);
  const Vector3 at(400.0f, 0.0f, -300.0f);
  // Nothing but the arrival of this animal happens between creating the group and finding its
  // zone, so joining is what makes the zone.
  zrn::AIAgent& alone = Hen(HenTemplate(), at, bare);
  ASSERT_NE(generated.Zone(), nullptr);
  EXPECT_EQ(generated.Zone()->kindId, zrn::AINameId("Zone"));
  EXPECT_GE(generated.Zone()->radius, 20.0f);
  EXPECT_LE(generated.Zone()->radius, 70.0f);
  EXPECT_LE(HorizontalDistance(generated.Zone()->centre, at), 500.0f);
  const auto& aloneHl = static_cast<const zrn::AIBehaviourHLAmbientLife&>(*alone.HighLevelBehaviour());
  EXPECT_EQ(aloneHl.Zone().Get(), generated.Zone().Get());
}

TEST_F(AmbientLifeGroupTest, TheGroupIsTheAmbientLifeGroupAndPlacesItsOwnAnimals) {
  zrn::AIGroup* made = nullptr;
  zrn::BehaviourGroupAmbientLife& group = GroupOf("Hens", &made);
  EXPECT_TRUE(world_->IsAmbientLifeGroup(*made));
  // The world hands back the very behaviour object, so spawn points asked for through the world
  // come from the same cluster state.
  EXPECT_EQ(world_->Spawnable(*made), &group);
}

}  // namespace
}  // namespace ambient_life_test
