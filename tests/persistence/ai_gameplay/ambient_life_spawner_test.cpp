// The ambient-life spawner over a fake AI world: merged players, the zone
// split, filling near zones, emptying far ones, priority zones from the
// world's notices, and what a failed spawn costs.

#include "app/app_links.h"
#include "persistence/ai_gameplay/ambient_life_spawner.h"
#include "tests/persistence/ai_gameplay/ai_gameplay_fixture.h"

namespace ai_gameplay_test {
namespace {

using VXSpawner::AmbientZone;

// One ambient entry over the territory file "ai\zones.xml".
std::string Entry(int globalMax, int zoneCount, int nearRadius, int farRadius) {
  return R"(territoriesFiles[] = {"ai\zones.xml"};
    class AmbientTest
    {
      usableTerritories[] = {"zones"};
      globalCountMax = )" +
         std::to_string(globalMax) + ";\n zoneCountMin = " + std::to_string(zoneCount) +
         ";\n zoneCountMax = " + std::to_string(zoneCount) +
         ";\n playerSpawnRadiusNear = " + std::to_string(nearRadius) +
         ";\n playerSpawnRadiusFar = " + std::to_string(farRadius) + R"(;
      class AgentTypeHens { agentConfigName[] = {"Animal_Hen"}; };
    };)";
}

class AmbientLifeTest : public AiGameplayFixture {
 protected:
  VXSpawner::AmbientLifeSpawnerHelper& Make(const std::vector<ZoneAt>& zones, int globalMax,
                                            int zoneCount, int nearRadius = 20,
                                            int farRadius = 100) {
    AddFile("ai\\zones.xml", TerritoryXml({zones}));
    Configure(Entry(globalMax, zoneCount, nearRadius, farRadius));
    return OnlySpawner();
  }
  void AddMembers(AmbientZone& zone, int members, int departed = 0) {
    FakeGroup& group = zone.group != nullptr ? AsGroup(*zone.group) : NewGroup(zone);
    for (int i = 0; i < members; ++i) ai_.AddAgent(group);
    for (int i = 0; i < departed; ++i) ai_.AddAgent(group, true);
  }
};

TEST_F(AmbientLifeTest, PlayersWithin15MetresAreOnePointAtTheirMidpoint) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({}, 0, 0);
  // Two 10 m apart, a third 14 m from their midpoint, one 15 m from it, and
  // one high above.
  spawner.MergeNearbyPlayers({{0, 0, 0}, {10, 0, 0}, {19, 0, 0}, {27, 0, 0}, {12, 20, 0}});
  EXPECT_EQ(spawner.MergedPlayers(),
            (std::vector<Vector3>{{12.0f, 0.0f, 0.0f}, {27.0f, 0.0f, 0.0f}, {12.0f, 20.0f, 0.0f}}));

  // The update starts the points afresh from the living players.
  AddPlayer({100, 0, 100});
  AddPlayer({105, 0, 100});
  AddPlayer({500, 0, 500});
  players_.back().dead = true;
  world_.playerPersons.push_back(nullptr);
  Step();
  EXPECT_EQ(spawner.MergedPlayers(), (std::vector<Vector3>{{102.5f, 0.0f, 100.0f}}));
}

TEST_F(AmbientLifeTest, WithoutSpawnRadiiAZoneIsTouchedOrFarAndNeverFilled) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 10}, {300, 0, 10}}, 10, 3, 0, 0);
  AddPlayer({5, 0, 5});
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(world_.creations.empty());
  // The touched zone is locked for the period; the far one is not.
  EXPECT_EQ(spawner.Zones()[0].lockTimer, 30.0f);
  EXPECT_EQ(spawner.Zones()[1].lockTimer, 0.0f);
}

TEST_F(AmbientLifeTest, ANearZoneTakesFarAgentsThenOneNewAgentAndNoOtherNearZoneIsServed) {
  // Both near zones are 50 m from the player; the third is far.
  VXSpawner::AmbientLifeSpawnerHelper& spawner =
      Make({{0, 0, 5}, {2000, 2000, 5}, {100, 0, 5}}, 10, 4);
  AddPlayer({50, 0, 0});
  AmbientZone& nearZone = spawner.Zones()[0];
  AmbientZone& farZone = spawner.Zones()[1];
  AmbientZone& otherNear = spawner.Zones()[2];
  AddMembers(nearZone, 1);
  AddMembers(farZone, 2);
  const FakeAgent& moved = AsAgent(*AsGroup(*farZone.group).members[1]);
  Step();
  // Two moved in, one spawned: the zone holds its target of 4.
  EXPECT_EQ(MembersOf(nearZone), 4);
  EXPECT_EQ(MembersOf(farZone), 0);
  EXPECT_EQ(world_.creations, std::vector<std::string>{"Animal_Hen"});
  EXPECT_EQ(otherNear.group, nullptr);
  EXPECT_EQ(spawner.AliveCount(), 1);
  // A moved agent's character now stands in the zone.
  EXPECT_TRUE(moved.entity->transformSet);
  EXPECT_LE(std::fabs(moved.entity->position.x), 5.0f);
  EXPECT_LE(std::fabs(moved.entity->position.z), 5.0f);
  // The spawned animal went into the zone's group, marked as an animal.
  ASSERT_EQ(world_.created.size(), 1u);
  EXPECT_EQ(store_.groups, std::vector<void*>{nearZone.group});
  EXPECT_EQ(world_.created[0].link.sourceKind, EconomyLink::kAnimal);
  EXPECT_EQ(world_.created[0].link.event, nullptr);

  // The next update serves the other near zone.
  Step();
  EXPECT_NE(otherNear.group, nullptr);
  EXPECT_EQ(MembersOf(otherNear), 1);
}

TEST_F(AmbientLifeTest, AtTheGlobalLimitANearZoneTakesAgentsFromZonesAboveTheAverage) {
  // Three near zones 50 m and more from the player, none far.
  VXSpawner::AmbientLifeSpawnerHelper& spawner =
      Make({{0, 0, 5}, {0, 30, 5}, {0, 60, 5}}, 0, 4);
  AddPlayer({50, 0, 30});
  AddMembers(spawner.Zones()[0], 5);
  AddMembers(spawner.Zones()[2], 1);
  Step();
  // avg = 6 / 3 + 1 = 3: the second zone takes two from the first (down to
  // the average) and none from the third; the third then finds no zone
  // above the average.
  EXPECT_EQ(MembersOf(spawner.Zones()[0]), 3);
  EXPECT_EQ(MembersOf(spawner.Zones()[1]), 2);
  EXPECT_EQ(MembersOf(spawner.Zones()[2]), 1);
  EXPECT_TRUE(world_.creations.empty());
}

TEST_F(AmbientLifeTest, WithoutPlayersEveryZoneIsEmptiedAndItsDepartedMembersStayCounted) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 5}}, 10, 6);
  AmbientZone& zone = spawner.Zones()[0];
  AddMembers(zone, 2, 1);
  Step();
  ASSERT_EQ(ai_.ownEntities.size(), 3u);
  for (const FakeEntity& entity : ai_.ownEntities) EXPECT_TRUE(entity.deleted);
  EXPECT_EQ(MembersOf(zone), 0);
  EXPECT_EQ(zone.despawnTally, 1);
  EXPECT_EQ(spawner.Present(zone), 1);
  EXPECT_EQ(spawner.Missing(zone), 5);
  EXPECT_TRUE(world_.creations.empty());
}

TEST_F(AmbientLifeTest, AWorldNoticeNearAZoneFillsItOnTheNextUpdate) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 5}, {8, 0, 5}, {200, 0, 5}}, 10, 5);
  AddPlayer({3000, 0, 3000});
  Step();
  ASSERT_TRUE(world_.creations.empty());
  FakeEntity near = EntityAt(10.0f);
  FakeEntity far = EntityAt(900.0f);
  ASSERT_EQ(world_.notices.size(), 1u);
  ASSERT_EQ(world_.flagNotices.size(), 1u);
  world_.NotifyWithFlag(AsEntity(near), true);
  world_.Notify(AsEntity(far));
  EXPECT_TRUE(spawner.PriorityZones().empty());
  // Only the first zone within reach is marked, though the second is nearer.
  world_.Notify(AsEntity(near));
  ASSERT_EQ(spawner.PriorityZones().size(), 1u);
  EXPECT_EQ(spawner.PriorityZones()[0], &spawner.Zones()[0]);
  Step();
  EXPECT_EQ(world_.creations.size(), 5u);
  EXPECT_EQ(MembersOf(spawner.Zones()[0]), 5);
  EXPECT_EQ(spawner.Zones()[0].lockTimer, 30.0f);
  EXPECT_TRUE(spawner.PriorityZones().empty());

  // The second list's notice with the flag false marks too; a zone a player
  // is near is not marked.
  world_.NotifyWithFlag(AsEntity(far), false);
  EXPECT_TRUE(spawner.PriorityZones().empty());
  FakeEntity byThird = EntityAt(205.0f);
  world_.NotifyWithFlag(AsEntity(byThird), false);
  EXPECT_EQ(spawner.PriorityZones().size(), 1u);
  AddPlayer({200, 0, 0});
  Step();
  world_.Notify(AsEntity(byThird));
  EXPECT_TRUE(spawner.PriorityZones().empty());
}

TEST_F(AmbientLifeTest, APriorityZoneFillsOnlyWhileTheGlobalLimitAllows) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 5}}, 3, 5);
  FakeEntity near = EntityAt(1.0f);
  world_.Notify(AsEntity(near));
  Step();
  EXPECT_EQ(world_.creations.size(), 3u);
  EXPECT_EQ(spawner.AliveCount(), 3);
}

TEST_F(AmbientLifeTest, ASpawnTheEconomyRefusedDoesNotCountAsAlive) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 5}}, 1, 3);
  AddPlayer({50, 0, 0});
  world_.water = [](float, float) { return true; };
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(spawner.AliveCount(), 0);
  EXPECT_EQ(spawner.Zones()[0].target, 3);
  // Once the ground takes animals the entry's one agent is spawned.
  world_.water = nullptr;
  Step();
  Step();
  EXPECT_EQ(world_.creations.size(), 1u);
  EXPECT_EQ(spawner.AliveCount(), 1);
}

TEST_F(AmbientLifeTest, AZoneWithoutNavigationMeshLosesATargetPerFailedSpawn) {
  VXSpawner::AmbientLifeSpawnerHelper& spawner = Make({{0, 0, 5}}, 10, 3);
  AddPlayer({50, 0, 0});
  ai_.navMesh = [](const Vector3&) { return std::optional<Vector3>(); };
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(spawner.Zones()[0].target, 0);
  EXPECT_EQ(spawner.Missing(spawner.Zones()[0]), 0);
  EXPECT_TRUE(world_.creations.empty());
  // Ten tries of 10 m each per failed spawn, three spawns.
  EXPECT_EQ(ai_.navQueries, std::vector<float>(30, 10.0f));
}

TEST_F(AmbientLifeTest, AnAmbientLifeGroupPlacesItsOwnAgentsInItsOwnTerritory) {
  ai_.AddTemplate("BirdGroup", GroupKind::kAmbientLife);
  ai_.groupSpawnPosition = Vector3(1.0f, 2.0f, 3.0f);
  AddFile("ai\\zones.xml", TerritoryXml({{{0, 0, 5}, {40, 0, 5}}}));
  Configure(R"(territoriesFiles[] = {"ai\zones.xml"};
    class AmbientBirds
    {
      usableTerritories[] = {"zones"};
      globalCountMax = 5; zoneCountMin = 2; zoneCountMax = 2;
      playerSpawnRadiusNear = 10; playerSpawnRadiusFar = 200;
      groupBehaviourTemplateName = "BirdGroup";
      class AgentTypeCrows { agentConfigName[] = {"Animal_Crow"}; };
    };)");
  VXSpawner::AmbientLifeSpawnerHelper& spawner = OnlySpawner();
  AddPlayer({20, 0, 40});
  // The first animal finds its place on the mesh and brings the group; the
  // group places the second.
  Step();
  Step();
  AmbientZone& zone = spawner.Zones()[0];
  ASSERT_NE(zone.group, nullptr);
  const FakeGroup& group = AsGroup(*zone.group);
  EXPECT_EQ(group.templateHash, CalcNameHash("BirdGroup"));
  ASSERT_TRUE(group.behaviour.territory);
  ASSERT_EQ(group.behaviour.territory->zones.size(), 1u);
  EXPECT_EQ(group.behaviour.territory->zones[0], zone.zone);
  ASSERT_EQ(world_.created.size(), 2u);
  EXPECT_EQ(world_.created[1].creation.position, Vector3(1.0f, 0.0f, 3.0f));
  EXPECT_EQ(ai_.navQueries.size(), 1u);
  // The group's home is its first animal's place.
  EXPECT_EQ(group.home, world_.created[0].position);

  // A deleted group's zone forgets it.
  ai_.DeleteGroup(*zone.group);
  EXPECT_EQ(zone.group, nullptr);
}

TEST_F(AmbientLifeTest, NothingHappensWhileTheAnimalsHaveNoInitialSpawn) {
  Make({{0, 0, 5}}, 10, 3);
  AddPlayer({50, 0, 0});
  GetCentralEconomySettings().backend.kinds[3].flags &= ~EconomyCategoryEntry::kInitialSpawn;
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(world_.creations.empty());
}

TEST_F(AmbientLifeTest, ASpawnerLeavesTheNoticeListsWhenItGoes) {
  Make({{0, 0, 5}}, 10, 3);
  EXPECT_EQ(world_.notices.size(), 1u);
  EXPECT_EQ(ai_.listeners.size(), 1u);
  Configure("");
  EXPECT_TRUE(world_.notices.empty());
  EXPECT_TRUE(world_.flagNotices.empty());
  EXPECT_TRUE(ai_.listeners.empty());
}

TEST_F(AmbientLifeTest, WithTheStandInAiWorldNothingIsSpawnedAndOneLineSaysSo) {
  InstallAiWorld(nullptr);
  ForgetAiWorldReport();
  CapturedReportLog log;
  {
    VXSpawner::AISpawner standIn;
    standIn.SetAiWorld(TheAiWorld());
    AddFile("ai\\zones.xml", TerritoryXml({{{0, 0, 5}}}));
    const std::string text = "class S { class AISpawnerParams {" +
                             Entry(10, 3, 20, 100) + "}; };\n";
    const std::string path = dir_.Write("standin.cpp", text).string();
    ParamFile config;
    ASSERT_EQ(config.Parse(path.c_str()), LSOK);
    standIn.Configure(*config.FindEntry("S"));
    AddPlayer({50, 0, 0});
    for (int i = 0; i < 5; ++i) standIn.Simulate(0.1f);
  }
  EXPECT_TRUE(world_.creations.empty());
  const auto lines = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.find("Agent AI world") != std::string::npos;
  });
  EXPECT_EQ(lines, 1);
  InstallAiWorld(&ai_);
}

}  // namespace
}  // namespace ai_gameplay_test
