// The World's AI side as the gameplay module sees it: the module made once,
// configured with the world's spawner class, run every frame, reached by
// the economy, and reset by the mission's restart on the network server.

#include "economy/dynamic_events.h"
#include "economy/name_hash.h"
#include "persistence/ai_gameplay/ai_gameplay_world.h"
#include "tests/config/readers/global_config_scope.h"
#include "tests/persistence/ai_gameplay/ai_gameplay_fixture.h"
#include "ai/agent/ai_group_grid.h"
#include "ai/agent/ai_world.h"
#include "world/world_network.h"

namespace ai_gameplay_test {
namespace {

// Answers the server question from a plain field, so one test can restart the mission first as a
// client and then as a server without installing another network.
class ServerNetwork final : public WorldNetwork {
 public:
  bool HasServer() override { return server; }
  bool server = false;
};

class AiGameplayWorldTest : public AiGameplayFixture {};

// Follows one module through its whole life: created, flagged, configured, used by the economy to
// spawn a herd, reset and destroyed. The steps build on each other, so their order matters.
TEST_F(AiGameplayWorldTest, TheModuleIsMadeOnceConfiguredByTheWorldsSpawnerClassAndResetOnRestart) {
  vorn::test::GlobalConfigScope global;
  const std::string path = dir_.Write("config.cpp", R"(
class CfgWorlds { class SampleIsland {}; class OtherIsland {}; };
class SampleIslandSpawner
{
  class AISpawnerParams
  {
    territoriesFiles[] = {"ai\deer.xml"};
    class HerdRedDeer { usableTerritories[] = {"deer"}; groupBehaviourTemplateName = "Herbivores"; };
  };
};
)").string();
  ASSERT_EQ(global.Config().Parse(path.c_str()), LSOK);
  const ParamEntryPtr worlds = global.Config().FindEntry("CfgWorlds");
  const ParamEntryPtr sample = worlds->FindEntry("SampleIsland");
  const ParamEntryPtr other = worlds->FindEntry("OtherIsland");
  ai_.AddTemplate("Herbivores", GroupKind::kHerd);
  ai_.groupSpawnPosition = Vector3(1.0f, 0.0f, 1.0f);
  // The file is registered under the path that territoriesFiles names, and the single zone in it
  // is what the herd will occupy later.
  AddFile("ai\\deer.xml", TerritoryXml({{{0, 0, 10}}}));
  AddPublicClass("Animal_Stag");
  ServerNetwork network;
  WorldNetwork* const previousNetwork = InstallWorldNetwork(&network);
  // The address is taken before the World's AI side exists, so that later comparisons can tell
  // when the accessor answers with the module's spawner and when it is back.
  IEconomyAiSpawner* const standIn = &TheEconomyAiSpawner();
  {
    AiGameplayWorldAI worldAI;
    EXPECT_FALSE(worldAI.HasAIWorld());
    // No module exists yet at this point. The herd entry is still absent after CreateGameplay, so
    // this early call does not reach the spawner and the call has to be repeated once the module
    // is made.
    worldAI.SetSpawnerConfig(*sample);
    worldAI.CreateGameplay(false);
    VXAIGameplay* const module = worldAI.Module();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->GameplayFlag());
    // The start-up options' flag clears the module's, on the one module.
    worldAI.CreateGameplay(true);
    EXPECT_EQ(worldAI.Module(), module);
    EXPECT_FALSE(module->GameplayFlag());
    EXPECT_TRUE(worldAI.HasAIWorld());
    EXPECT_FALSE(ai_.registered.empty());
    IEconomyAiSpawner& economySide = TheEconomyAiSpawner();
    EXPECT_NE(&economySide, standIn);
    EXPECT_FALSE(economySide.HasHerdEntry("RedDeer"));

    // A world without a spawner class keeps the configuration as it is.
    worldAI.SetSpawnerConfig(*sample);
    worldAI.SetSpawnerConfig(*other);
    EXPECT_TRUE(economySide.HasHerdEntry("RedDeer"));
    EXPECT_NE(economySide.FindTerritoryFile(CalcNameHash("deer")), nullptr);

    DynamicEventType event;
    event.SetName("AnimalRedDeer");
    DynamicEventChild stag;
    stag.type = EconomyNameHash("Animal_Stag");
    // Equal bounds leave no room for chance, so the herd is exactly one animal and SpawnHerd must
    // return 1.
    stag.minimum = stag.maximum = 1;
    event.children.push_back(stag);
    ASSERT_EQ(economySide.SpawnHerd("RedDeer", event), 1);
    // Held by reference on purpose: the same territory is read before and after each restart, so a
    // changed count shows a reset in place.
    const Territory& territory = *module->Spawner().TerritoryFiles()[0].territories[0];
    // The network still reports no server here, so the restart must leave the occupied territory
    // at 1. Only after the flag is raised does the same call bring it to 0.
    worldAI.OnRestartMission();
    EXPECT_EQ(territory.occupied, 1);
    network.server = true;
    worldAI.OnRestartMission();
    EXPECT_EQ(territory.occupied, 0);
    worldAI.SimulateAIWorld(0.1f);
  }
  // Gone with the World's AI side: the economy is back on the stand-in.
  EXPECT_EQ(&TheEconomyAiSpawner(), standIn);
  // The installed network is a local of this test, so the earlier one has to be put back before
  // the pointer to it dangles.
  InstallWorldNetwork(previousNetwork);
}

TEST_F(AiGameplayWorldTest, WhereTheGameIsOwnedTheAIWorldHoldsTheModuleTheTeamsAndTheGroups) {
  vorn::test::GlobalConfigScope global;
  const std::string path = dir_.Write("config.cpp", R"(
class CfgWorlds { class SampleIsland {}; };
class AIParams { class AgentTeams { TeamList[] = {"Infected", "Animals"}; }; };
class SampleIslandSpawner { class AISpawnerParams { territoriesFiles[] = {}; }; };
)").string();
  ASSERT_EQ(global.Config().Parse(path.c_str()), LSOK);
  IAiWorld* const fake = &TheAiWorld();
  {
    AiGameplayWorldAI worldAI;
    AiTeamTypeServices teams(worldAI);
    // The team services are built on an AI side that has no AI world yet, and must answer -1
    // rather than fail.
    EXPECT_EQ(teams.FindTeamIndex(CalcNameHash("animals")), -1);
    // The AI world is made before the gameplay module, since the module registers its classes with
    // whatever AI world is in place when it is created.
    worldAI.CreateAIWorld();
    zrn::AIWorld* const world = worldAI.AIWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(&TheAiWorld(), world);
    worldAI.CreateGameplay(false);
    EXPECT_EQ(world->GameplayModule(), worldAI.Module());
    // The module registered the game's classes with the AI world, not the fake.
    EXPECT_TRUE(ai_.registered.empty());
    EXPECT_NE(world->TargetSystems().Find(zrn::AINameId("Simple")), nullptr);
    worldAI.LoadParameters(nullptr);
    EXPECT_EQ(world->Teams().Count(), 2u);
    // The index is the place in TeamList, where "Animals" is second and so 1. The lower-case name
    // finds it, so case does not matter, and a name outside the list gives -1.
    EXPECT_EQ(teams.FindTeamIndex(CalcNameHash("animals")), 1);
    EXPECT_EQ(teams.FindTeamIndex(CalcNameHash("players")), -1);

    worldAI.RebuildSpatialMap(50.0f, 3000.0f);
    ASSERT_NE(world->GroupGrid(), nullptr);
    EXPECT_FLOAT_EQ(world->GroupGrid()->WorldSize(), 3000.0f);
    // Creates a group without a template, which gives the second RebuildSpatialMap something to
    // remove.
    EXPECT_NE(TheAiWorld().CreateGroup(std::nullopt), nullptr);
    worldAI.SimulateAIWorld(0.1f);
    // A second world load takes the groups away.
    worldAI.RebuildSpatialMap(50.0f, 3000.0f);
    EXPECT_TRUE(world->GroupList().empty());
    // Called while the AI side is still in scope, so its destructor then runs with nothing left to
    // delete. The fake must stay installed after both.
    worldAI.DeleteAll();
    EXPECT_EQ(worldAI.AIWorld(), nullptr);
    EXPECT_EQ(&TheAiWorld(), fake);
    EXPECT_FALSE(worldAI.HasAIWorld());
  }
  EXPECT_EQ(&TheAiWorld(), fake);
}

}  // namespace
}  // namespace ai_gameplay_test
