// The AI world: agents with their groups and the listeners, teams and the
// AI parameters, the group grid and radius queries, the frame step with the
// gameplay module, and what the game's AI layer sees through IAiWorld.

#include "ai/agent/ai_world.h"

#include "ai/agent/ai_gameplay_module_base.h"
#include "ai/agent/ai_group_grid.h"
#include "ai/agent/ai_path_agent.h"
#include "tests/ai/agent/ai_agent_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace ai_agent_test {
namespace {

// Writes to the same call log as the listeners and the group behaviour, so one comparison can
// check the order between them. Spawner names go to a list of their own.
class RecordingModule final : public zrn::AIGameplayModuleBase {
 public:
  void Simulate(float) override { Calls().push_back("module.simulate"); }
  void ConfigureSpawner(const ParamEntry& spawner) override { configured.push_back(spawner.GetName().CStr()); }
  void ResetForMissionRestart() override { Calls().push_back("module.reset"); }
  std::vector<std::string> configured;
};

class AiWorldTest : public AiAgentFixture {
 protected:
  // Logs only what happens after it is called, so tests choose the moment to leave setup out of
  // the log. The callbacks capture nothing and ignore the user pointer.
  void Listen() {
    world_->AgentRemovedListeners().Add(this, [](void*, zrn::AIAgent&) { Calls().push_back("agent removed"); });
    world_->GroupRemovedListeners().Add(this, [](void*, zrn::AIGroup&) { Calls().push_back("group removed"); });
    world_->AgentCreatedListeners().Add(this, [](void*, zrn::AIAgent&) { Calls().push_back("agent created"); });
    world_->GroupCreatedListeners().Add(this, [](void*, zrn::AIGroup&) { Calls().push_back("group created"); });
  }
};

TEST_F(AiWorldTest, EachCreatedAgentGetsAGroupAndTheLastAgentsRemovalRemovesIt) {
  zrn::AIAgentTemplate& zed = Template("Zed");
  Listen();
  zrn::AIAgent& first = Agent(zed);
  zrn::AIAgent& second = Agent(zed);
  // The group is announced before its agent, so a listener told of a new agent can rely on the
  // group having been announced.
  EXPECT_EQ(Calls(), (CallLog{"group created", "agent created", "group created", "agent created"}));
  EXPECT_NE(first.Group(), second.Group());
  EXPECT_EQ(world_->GroupList().size(), 2u);
  // The fixture's list owns the character, which keeps it alive for as long as the agent refers to
  // it.
  TestCharacter& character = *characters_.emplace_back(std::make_unique<TestCharacter>());
  // Joining an existing group creates none, so the first group now holds two agents and the world
  // still has two groups.
  zrn::AIAgent& third = *world_->CreateAgentInGroup(*first.Group(), zed, character);
  Calls().clear();
  world_->RemoveAgent(first);
  EXPECT_EQ(Calls(), CallLog{"agent removed"});
  // The third agent is still in the first group, which therefore stays.
  EXPECT_EQ(world_->GroupList().size(), 2u);
  Calls().clear();
  world_->RemoveAgent(third);
  // The agent's removal is told first, then that of the group it leaves empty.
  EXPECT_EQ(Calls(), (CallLog{"agent removed", "group removed"}));
  EXPECT_EQ(world_->GroupList().size(), 1u);
  EXPECT_EQ(world_->AgentList().size(), 1u);
}

TEST_F(AiWorldTest, TeamNamesAreOneTeamWhateverTheirCaseAndFriendsAreListedPerTeam) {
  world_->LoadAIParams(Parse(R"(
class AIParams
{
  groupLODDistance = 250;
  class AgentTeams
  {
    TeamList[] = {"Infected", "Animals", "INFECTED", "Players"};
    class Infected { friends[] = {"infected", "Nobody"}; };
    class Players { friends[] = {"Animals"}; };
  };
};
class AIParamsDebug { showViewCones = 0; showLifeCycle = 1; };
)"));
  // The repeated "INFECTED" keeps its place in the list. The count is 4 and "Players" has index 3,
  // while every spelling of the repeated name finds the first entry, 0.
  EXPECT_EQ(world_->Teams().Count(), 4u);
  EXPECT_EQ(world_->TeamIndex("infected"), 0);
  EXPECT_EQ(world_->TeamIndex("INFECTED"), 0);
  EXPECT_EQ(world_->TeamIndex("players"), 3);
  EXPECT_EQ(world_->TeamIndex("Nobody"), -1);
  // Friendship comes only from the lists. Infected name themselves, so 0 is a friend of 0; Animals
  // have no list and are not even friends with their own team.
  EXPECT_TRUE(world_->IsFriend(0, 0));
  EXPECT_FALSE(world_->IsFriend(1, 1));
  // The relation runs one way: Players list Animals, but Animals do not list Players.
  EXPECT_TRUE(world_->IsFriend(3, 1));
  EXPECT_FALSE(world_->IsFriend(1, 3));
  // An unknown team's index of -1 is a valid argument and is nobody's friend.
  EXPECT_FALSE(world_->IsFriend(-1, 0));
  EXPECT_FLOAT_EQ(world_->GroupLODDistance(), 250.0f);
  EXPECT_FALSE(world_->ShowViewCones());
  EXPECT_TRUE(world_->ShowLifeCycle());
}

TEST_F(AiWorldTest, WithoutAIParamsNothingIsReadAndTheDistanceIs500) {
  // Sets a distance other than 500 first, so that the second load has to put the 500 back and
  // cannot pass by leaving the value alone.
  world_->LoadAIParams(Parse("class AIParams { groupLODDistance = 90; };"));
  EXPECT_FLOAT_EQ(world_->GroupLODDistance(), 90.0f);
  world_->LoadAIParams(Parse("class AIParamsDebug { showViewCones = 0; };\n"
                             "class GroupBehaviourTemplates { class Herd { type = \"WildHerbivores\"; }; };"));
  EXPECT_FLOAT_EQ(world_->GroupLODDistance(), 500.0f);
  // The config says 0, but without AIParams the debug class is not read either, and the flag is
  // true. The group template below is skipped in the same way.
  EXPECT_TRUE(world_->ShowViewCones());
  EXPECT_EQ(world_->FindGroupTemplate(zrn::AINameId("Herd")), nullptr);
}

TEST_F(AiWorldTest, TeamListIsCappedAt256) {
  // Both helpers must exist before the load, since the message about the long list is written
  // during it.
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  std::string list;
  // Builds "T0" to "T299", with a comma before each name but the first.
  for (int i = 0; i < 300; ++i) list += (i == 0 ? "\"T" : ", \"T") + std::to_string(i) + "\"";
  world_->LoadAIParams(Parse("class AIParams { class AgentTeams { TeamList[] = {" + list + "}; }; };"));
  EXPECT_EQ(world_->Teams().Count(), 256u);
  // The first 256 names are kept, so T255 is the last with an index; T256 is looked up like a name
  // that was never listed.
  EXPECT_EQ(world_->TeamIndex("T255"), 255);
  EXPECT_EQ(world_->TeamIndex("T256"), -1);
  EXPECT_TRUE(frames.Contains(vorn::test::Slot::LstF, "300 teams listed"));
}

TEST_F(AiWorldTest, TheGridFilesGroupsByPositionClampedToTheLandscape) {
  world_->ResetForWorld(2000.0f);
  // Fetched after the reset, because the grid is laid out for the size of the world just loaded.
  const zrn::AIGroupGrid& grid = *world_->GroupGrid();
  struct Case {
    Vector3 position;
    int32_t cell;
  };
  // 2000 m over 200 cells a side makes cells of 10 m, numbered z + x * 200. For (1000, 10) that is
  // 1 + 100 * 200. Positions outside, and the far edge itself at 2000 / 10 = 200, are clamped to
  // the range 0 to 199.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, 0},
      {{2500.0f, 0.0f, 9000.0f}, 199 + 199 * 200},
      {{-50.0f, 0.0f, 2000.0f}, 199},
      {{1000.0f, 0.0f, 10.0f}, 1 + 100 * 200},
  };
  for (const Case& c : cases) {
    zrn::AIGroup& group = world_->CreateGroupOfTemplate(-1);
    group.SetPosition(c.position);
    // CellOf only computes a cell from a position; CellOfGroup tells where the group is filed,
    // which lags behind until the frames below have run.
    EXPECT_EQ(grid.CellOf(c.position), c.cell);
    // Filed at its creation position (0, 0, 0), it is moved within 16 frames.
    for (int frame = 0; frame < 16; ++frame) world_->Simulate(0.01f);
    EXPECT_EQ(grid.CellOfGroup(group), c.cell);
  }
}

TEST_F(AiWorldTest, GroupsAreRefiledAsTheyMoveBetweenSharedEmptiedAndRefilledCells) {
  world_->ResetForWorld(2000.0f);
  const zrn::AIGroupGrid& grid = *world_->GroupGrid();
  // Refiling is spread over frames, so a moved group needs up to 16 of them before its cell can be
  // checked.
  const auto settle = [&] {
    for (int frame = 0; frame < 16; ++frame) world_->Simulate(0.01f);
  };
  zrn::AIGroup& stays = world_->CreateGroupOfTemplate(-1);
  zrn::AIGroup& moves = world_->CreateGroupOfTemplate(-1);
  // Both start in cell 0; one leaves it, comes back to share it, then goes
  // to the last cell and to one in the middle of a bit word.
  const Vector3 places[] = {{1000.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {2000.0f, 0.0f, 2000.0f}, {10.0f, 0.0f, 330.0f}};
  for (const Vector3& place : places) {
    moves.SetPosition(place);
    settle();
    EXPECT_EQ(grid.CellOfGroup(moves), grid.CellOf(place)) << place.x << ", " << place.z;
    // The group that never moves must stay filed while the other leaves its cell and joins it
    // again.
    EXPECT_EQ(grid.CellOfGroup(stays), 0);
  }
  // A cell emptied by a removal is looked at again once a group is filed
  // in it.
  world_->RemoveGroup(stays);
  // A new group starts in cell 0. If the emptied cell were no longer visited, the group would stay
  // filed there after moving away.
  zrn::AIGroup& later = world_->CreateGroupOfTemplate(-1);
  const Vector3 away(500.0f, 0.0f, 500.0f);
  later.SetPosition(away);
  settle();
  EXPECT_EQ(grid.CellOfGroup(later), grid.CellOf(away));
  std::vector<zrn::AIGroup*> found;
  // The remaining groups are far from the origin, so a hit here would be an entry left behind in
  // cell 0.
  grid.GroupsInRadius({0.0f, 0.0f, 0.0f}, 5.0f, found);
  EXPECT_TRUE(found.empty());
}

TEST_F(AiWorldTest, RadiusQueriesFindGroupsStrictlyInsideTheRadius) {
  // Both rounds ask the same questions, first without a grid and then with one, and must get the
  // same answers.
  for (const bool withGrid : {false, true}) {
    SCOPED_TRACE(withGrid);
    if (withGrid) world_->ResetForWorld(4000.0f);
    zrn::AIGroup& a = world_->CreateGroupOfTemplate(-1);
    a.SetPosition({1000.0f, 0.0f, 1000.0f});
    // The offset of 30 and 40 m puts this group exactly 50 m from the first, so a radius of 50
    // tells "inside" from "on the edge".
    zrn::AIGroup& b = world_->CreateGroupOfTemplate(-1);
    b.SetPosition({1030.0f, 0.0f, 1040.0f});
    if (withGrid) {
      // The grid finds groups through their cells, so they have to be refiled from the origin
      // before the queries.
      for (int frame = 0; frame < 16; ++frame) world_->Simulate(0.01f);
    }
    std::vector<zrn::AIGroup*> found;
    // With radius 0 even the group at the very centre is out, as its distance of 0 is not less
    // than 0.
    world_->GroupsInRadius(a.Position(), 0.0f, found);
    EXPECT_TRUE(found.empty());
    world_->GroupsInRadius(a.Position(), 50.0f, found);
    EXPECT_EQ(found, std::vector<zrn::AIGroup*>{&a});
    // Emptied so that the next count comes from the wider query alone.
    found.clear();
    world_->GroupsInRadius(a.Position(), 50.01f, found);
    EXPECT_EQ(found.size(), 2u);
    // Leaves no group of this round to be found in the next.
    world_->RemoveGroup(a);
    world_->RemoveGroup(b);
  }
}

TEST_F(AiWorldTest, AFrameStepsTheModuleThenGroupsWithAgentsAndForgetsItsFrameAgent) {
  world_->LoadAIParams(Parse(kTeamsConfig));
  RecordingModule module;
  int installed = 0;
  // The counter travels as the user pointer, which keeps the callback free of captures.
  world_->ModuleInstalledListeners().Add(&installed, [](void* user, zrn::AIGameplayModuleBase&) {
    ++*static_cast<int*>(user);
  });
  world_->SetGameplayModule(&module);
  EXPECT_EQ(installed, 1);
  Agent(Template("Grazer", "defaultGroupTemplateName = \"Herd\";"));
  // Has a behaviour that could log a call but no agents, so the single "group.simulate" below
  // shows that groups without agents are passed over.
  zrn::AIGroup& empty = world_->CreateGroupOfTemplate(zrn::AINameId("Herd"));
  ASSERT_NE(empty.Behaviour(), nullptr);
  Calls().clear();
  world_->Simulate(0.1f);
  EXPECT_EQ(Calls(), (CallLog{"module.simulate", "group.simulate"}));
  Calls().clear();
  world_->OnRestartMission();
  EXPECT_EQ(Calls(), CallLog{"module.reset"});

  const ParamEntry& config = Parse("class SampleIslandSpawner {};");
  // The world's name with "Spawner" added gives the class looked up. SampleIslandSpawner exists
  // and reaches the module; OtherIslandSpawner does not, and the module is not called.
  world_->SetSpawnerConfig(config, "SampleIsland");
  world_->SetSpawnerConfig(config, "OtherIsland");
  EXPECT_EQ(module.configured, std::vector<std::string>{"SampleIslandSpawner"});
  // The module is a local of this test, so the world has to let go of it before it is destroyed.
  world_->SetGameplayModule(nullptr);
}

TEST_F(AiWorldTest, AWorldLoadRemovesEveryGroupTellingTheListenersAndTheCharacters) {
  zrn::AIAgent& agent = Agent(Template("Zed"));
  // Fetched before the reset, which removes the agent used for the lookup. The character itself
  // outlives it.
  TestCharacter& character = CharacterOf(agent);
  Listen();
  world_->ResetForWorld(1000.0f);
  // A world load reports groups only: agents go with their group and the listeners get no call for
  // them.
  EXPECT_EQ(Calls(), CallLog{"group removed"});
  EXPECT_TRUE(world_->GroupList().empty());
  EXPECT_TRUE(world_->AgentList().empty());
  EXPECT_TRUE(character.forgotten);
  ASSERT_NE(world_->GroupGrid(), nullptr);
  EXPECT_FLOAT_EQ(world_->GroupGrid()->WorldSize(), 1000.0f);
}

TEST_F(AiWorldTest, TheGameplayLayerSeesGroupsTheirListsAndTemplatesThroughIAiWorld) {
  world_->LoadAIParams(Parse(kTeamsConfig));
  IAiWorld& seam = *world_;
  EXPECT_TRUE(seam.HasGroupBehaviourTemplate(CalcNameHash("Herd")));
  EXPECT_FALSE(seam.HasGroupBehaviourTemplate(CalcNameHash("Pack")));
  zrn::AIGroup* const herd = seam.CreateGroup(CalcNameHash("Herd"));
  // Without a template name the group is still created, but has no behaviour.
  zrn::AIGroup* const plain = seam.CreateGroup(std::nullopt);
  ASSERT_NE(herd, nullptr);
  ASSERT_NE(herd->Behaviour(), nullptr);
  EXPECT_EQ(plain->Behaviour(), nullptr);
  EXPECT_FALSE(seam.IsAmbientLifeGroup(*herd));
  EXPECT_EQ(seam.Spawnable(*herd), nullptr);
  seam.SetHomePosition(*herd, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(seam.HomePosition(*herd), Vector3(1.0f, 2.0f, 3.0f));
  seam.SetEventMark(*herd, 7);
  seam.SetEventMark(*plain, 7);
  // Both groups carry mark 7, so the count covers groups with and without a behaviour.
  EXPECT_EQ(seam.CountGroupsWithEventMark(7), 2);

  zrn::AIAgentTemplate& zed = Template("Zed");
  TestCharacter& character = *characters_.emplace_back(std::make_unique<TestCharacter>());
  zrn::AIAgent& agent = *world_->CreateAgentInGroup(*herd, zed, character);
  // Moving the last member out leaves the old group empty but does not remove it, unlike removing
  // the agent; it is deleted explicitly further down.
  seam.MoveAgentToGroup(agent, *plain);
  EXPECT_TRUE(seam.Members(*herd).empty());
  ASSERT_EQ(seam.Members(*plain).size(), 1u);
  EXPECT_EQ(seam.Members(*plain)[0], &agent);
  agent.OnDeath();
  // A dead agent is listed among its group's departed members.
  EXPECT_EQ(seam.DepartedMembers(*plain).size(), 1u);

  int deleted = 0;
  seam.AddGroupDeletedListener(&deleted, [](void* user, zrn::AIGroup&) { ++*static_cast<int*>(user); });
  seam.DeleteGroup(*herd);
  EXPECT_EQ(deleted, 1);
  // The user pointer is the key for taking the listener off again. The next group to go, with its
  // last agent, must therefore leave the count at 1.
  seam.RemoveGroupDeletedListener(&deleted);
  world_->RemoveAgent(agent);
  EXPECT_EQ(deleted, 1);
  EXPECT_TRUE(world_->GroupList().empty());
}

TEST_F(AiWorldTest, TheGamesClassesMissingFromThisBuildAreNamedOnOneLine) {
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  // A separate world, so the report covers just the three classes registered here.
  zrn::AIWorld world;
  world.RegisterType(AiRegistry::kTargetSystem, "Simple");
  // Names no build has: whatever is built later, these stay missing.
  world.RegisterType(AiRegistry::kHighLevelBehaviour, "UnbuiltBird");
  world.RegisterType(AiRegistry::kBehaviour, "UnbuiltPerch");
  world.ReportUnbuiltClasses();
  // A second call must add nothing, which the single line expected below checks.
  world.ReportUnbuiltClasses();
  EXPECT_NE(world.TargetSystems().Find(zrn::AINameId("Simple")), nullptr);
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  // Three classes were registered, but "Simple" is built, so two are missing.
  EXPECT_NE(lines[0].find("2 of the game's AI classes"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("UnbuiltBird (high-level behaviour), UnbuiltPerch (behaviour)"), std::string::npos) << lines[0];
}

// Records the filters the AI world asks the navigation with.
class RecordingPathGraphWorld final : public zrn::AIPathGraphWorld {
 public:
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3&) override {
    return nullptr;
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  // Answers with the point raised by one metre, so a test can tell that the navigation's answer
  // was passed on and not the position asked for.
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius, uint16_t include,
                                             uint16_t exclude) const override {
    asked.push_back({radius, include, exclude});
    return point + Vector3(0, 1, 0);
  }
  struct Ask {
    float radius;
    uint16_t include, exclude;
  };
  // Mutable because the query that fills it is const.
  mutable std::vector<Ask> asked;
};

TEST_F(AiWorldTest, SpawnersFindMeshPointsWithTheFilterOfTheirRadius) {
  RecordingPathGraphWorld paths;
  world_->SetPathGraphWorld(&paths);
  const std::optional<Vector3> spawn = world_->NearestNavMeshPoint(Vector3(5, 0, 5), 1.5f);
  ASSERT_TRUE(spawn.has_value());
  EXPECT_FLOAT_EQ(spawn->y, 1.0f);
  world_->NearestNavMeshPoint(Vector3(5, 0, 5), 0.5f);
  ASSERT_EQ(paths.asked.size(), 2u);
  // The two radii differ in one bit, 0x0008: at 1.5 it is in the include mask, at 0.5 it moves to
  // the exclude mask, turning 0x01B0 into 0x01B8. The other bits are the same for both.
  EXPECT_EQ(paths.asked[0].include, 0x0009);
  EXPECT_EQ(paths.asked[0].exclude, 0x01B0);
  EXPECT_FLOAT_EQ(paths.asked[1].radius, 0.5f);
  EXPECT_EQ(paths.asked[1].include, 0x0001);
  EXPECT_EQ(paths.asked[1].exclude, 0x01B8);
  // Detaches the local path world before it goes out of scope. Without one the lookup returns no
  // point instead of failing.
  world_->SetPathGraphWorld(nullptr);
  EXPECT_FALSE(world_->NearestNavMeshPoint(Vector3(5, 0, 5), 1.5f).has_value());
}

}  // namespace
}  // namespace ai_agent_test
