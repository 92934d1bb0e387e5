/*
 * Exercises the path and idle-stand activities against a path agent that has no mesh behind it.
 * Each test places an agent and builds its activities on the stack, and in most cases plays the
 * part of the mesh itself: it hands over a straight path, moves the character and its mesh place
 * by hand, or fires the path agent's events. Results are read from the activity's state, the path
 * agent's motion and handler counts, the test character's records and the shared call log. The
 * path world has to be linked before an agent is placed, because that decides whether the agent
 * has a path agent.
 */
#include "ai/agent/ai_activities.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/agent/ai_names.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/path_result.h"
#include "tests/ai/agent/ai_agent_fixture.h"

namespace ai_agent_test {
namespace {

// Stand-alone path agents: no mesh, the test gives them their paths.
class StandAlonePaths final : public zrn::AIPathGraphWorld {
 public:
  class Handle final : public zrn::AIPathAgent {
   public:
    // The sizes are fixed here, so the parameters passed to CreateAgent have no effect on these
    // tests.
    explicit Handle(const Vector3& at) { agent.Init(0.3f, 1.0f, 1.8f, at); }
    void SetLevelOfDetail(int32_t level) override { agent.SetLevelOfDetail(level); }
    int32_t LevelOfDetail() const override { return agent.LevelOfDetail(); }
    zrn::PathGraphAgent* NavAgent() const override { return &agent; }
    // Mutable because NavAgent is const yet hands out a pointer through which the agent is
    // changed.
    mutable zrn::PathGraphAgent agent;
  };
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3& at) override {
    return std::make_unique<Handle>(at);
  }
  // The handle arrives by value, so it is destroyed when the call ends even though the body is
  // empty.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  std::optional<Vector3> NearestNavMeshPoint(const Vector3&, float, uint16_t, uint16_t) const override {
    return std::nullopt;
  }
};

class AIActivitiesTest : public AiAgentFixture {
 protected:
  AIActivitiesTest() { world_->SetPathGraphWorld(&paths_); }
  // The world belongs to the base class and outlives paths_, so the link is cleared before paths_
  // is destroyed.
  ~AIActivitiesTest() override { world_->SetPathGraphWorld(nullptr); }

  // Templates are shared by name, so the name takes the count of parsed configurations: "T0"
  // first, then "T1", because Template parses one more each time. The log is cleared last, so a
  // test sees just the calls that follow placing.
  zrn::AIAgent& Placed() {
    zrn::AIAgent& agent = Agent(Template("T" + std::to_string(parsed_)));
    agent.OnPlaced(agent.Character().Transform());
    Calls().clear();
    return agent;
  }
  // Needs an agent placed while a path world was linked, since the path agent is used without a
  // check.
  static zrn::PathGraphAgent& Nav(zrn::AIAgent& agent) { return *agent.PathAgent()->NavAgent(); }
  // A found straight path from the agent's place that far along +z.
  static void GivePath(zrn::PathGraphAgent& nav, float length) {
    Ref<zrn::PathResult> result(new zrn::PathResult(nullptr));
    result->SetPoints({zrn::PathPoint{nav.Position(), 0}, zrn::PathPoint{nav.Position() + Vector3(0, 0, length), 0}});
    result->SetStatus(0);
    // Adopting the path is what takes a waiting activity from kRequested to kMoving.
    nav.AdoptPath(result.Get());
  }
  static zrn::AIMovementParams Speeds(float maxSpeed, float optimalSpeed, float maxRange, float optimalRange) {
    zrn::AIMovementParams params;
    params.maxSpeed = maxSpeed;
    params.optimalSpeed = optimalSpeed;
    params.maxSpeedRange = maxRange;
    params.optimalSpeedRange = optimalRange;
    return params;
  }

  StandAlonePaths paths_;
};

TEST_F(AIActivitiesTest, ThePathSpeedFollowsTheDistanceLeftBetweenTheTwoRanges) {
  struct Case {
    float distanceLeft;
    float speedLimit;
  };
  // With speeds 2 to 4 and ranges 10 to 20, a distance of 15 lies half way: 2 + (15 - 10) / (20 -
  // 10) * (4 - 2) = 3. At 5 the lower speed holds, and from 20 on the higher one.
  for (const Case c : {Case{15.0f, 3.0f}, Case{25.0f, 4.0f}, Case{5.0f, 2.0f}, Case{20.0f, 4.0f}}) {
    zrn::AIAgent& agent = Placed();
    zrn::AIActivityPath path;
    path.Attach(agent);
    path.SetMovementParams(Speeds(4.0f, 2.0f, 20.0f, 10.0f));
    path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, c.distanceLeft));
    // Nothing answers the request without a mesh, so the state stays here until the test gives a
    // path.
    EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kRequested);
    GivePath(Nav(agent), c.distanceLeft);
    ASSERT_EQ(path.GetState(), zrn::AIActivityPath::kMoving);
    path.Simulate(0.1f);
    EXPECT_NEAR(Nav(agent).Motion().maxSpeed, c.speedLimit, 1e-4f) << c.distanceLeft;
  }
}

TEST_F(AIActivitiesTest, APathWithoutMovementParametersHasSpeedLimitZero) {
  zrn::AIAgent& agent = Placed();
  zrn::AIActivityPath path;
  path.Attach(agent);
  path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, 30));
  GivePath(Nav(agent), 30.0f);
  path.Simulate(0.1f);
  // The path itself was accepted as in the test before; the zero comes from the missing parameters
  // alone.
  EXPECT_EQ(Nav(agent).Motion().maxSpeed, 0.0f);
}

TEST_F(AIActivitiesTest, AStuckCharacterIsMovedOnFifteenSecondsAfterItsLastProgress) {
  struct Case {
    const char* name;
    // How far the character and its place on the mesh move back and forth
    // along +z at each step once stuck.
    float bodyJitter;
    float meshJitter;
  };
  // Neither case may count as progress. In the first, body and mesh place both move less than a
  // centimetre; in the second the mesh place moves further, but the body stays where it is.
  const Case cases[] = {
      {"5 mm back and forth", 0.005f, 0.005f},
      // A body held against a wall's corner bobs up and down, and its place
      // snapped onto the mesh moves by centimetres while the body does not.
      {"held while its mesh place moves 3 cm", 0.0f, 0.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zrn::AIAgent& agent = Placed();
    TestCharacter& character = CharacterOf(agent);
    character.surfaceHeight = 2.0f;
    zrn::AIActivityPath path;
    path.Attach(agent);
    // Equal speeds keep the limit at 1 m/s whatever distance is left, so seconds stuck equal
    // metres moved on.
    path.SetMovementParams(Speeds(1.0f, 1.0f, 100.0f, 100.0f));
    path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, 40));
    zrn::PathGraphAgent& nav = Nav(agent);
    GivePath(nav, 40.0f);
    // The character walks and its place on the mesh follows it.
    const auto standAt = [&](float bodyZ, float meshZ) {
      character.position = Vector3(0, 0, bodyZ);
      nav.SetPosition(Vector3(0, 0, meshZ));
    };
    // Real progress for three steps, then back and forth each step.
    for (int i = 1; i <= 3; ++i) {
      standAt(static_cast<float>(i), static_cast<float>(i));
      path.Simulate(0.5f);
    }
    int steps = 0;
    // The cap of 100 steps ends the loop if the character is never moved on.
    while (character.placedAt.empty() && steps < 100) {
      // The 31st step has index 30, which is even, so the character is moved on from its outer
      // place. In the second case that is 3.03 + 15.5 = 18.53, hence the jitter in the tolerance
      // below.
      const bool out = steps % 2 == 0;
      standAt(3.0f + (out ? c.bodyJitter : 0.0f), 3.0f + (out ? c.meshJitter : 0.0f));
      path.Simulate(0.5f);
      ++steps;
    }
    // 30 steps make 15 s, which is not beyond it: the 31st unsticks.
    EXPECT_EQ(steps, 31);
    ASSERT_EQ(character.placedAt.size(), 1u);
    // From where it stands on the mesh, 15.5 s at 1 m/s along the path.
    EXPECT_NEAR(character.placedAt[0].z, 3.0f + 15.5f, c.meshJitter + 0.001f);
    // The surface height of 2 set above, plus 0.1.
    EXPECT_NEAR(character.placedAt[0].y, 2.1f, 1e-5f);
    EXPECT_EQ(path.Timer(), 0.0f);
  }
}

// Progress must be measured from the last place that counted, not from the previous step: one step
// of 6 mm is too short, but two make 12 mm. Compared step by step, the character would seem stuck
// for 40 s and be moved on.
TEST_F(AIActivitiesTest, ACharacterWalkingSlowlyIsNeverMovedOn) {
  zrn::AIAgent& agent = Placed();
  TestCharacter& character = CharacterOf(agent);
  zrn::AIActivityPath path;
  path.Attach(agent);
  path.SetMovementParams(Speeds(1.0f, 1.0f, 100.0f, 100.0f));
  path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, 40));
  zrn::PathGraphAgent& nav = Nav(agent);
  GivePath(nav, 40.0f);
  // 6 mm a step, 40 s long: every second step passes the centimetre.
  for (int step = 1; step <= 80; ++step) {
    const Vector3 at(0, 0, 0.006f * static_cast<float>(step));
    character.position = at;
    nav.SetPosition(at);
    path.Simulate(0.5f);
  }
  EXPECT_TRUE(character.placedAt.empty());
}

TEST_F(AIActivitiesTest, AnEmptyWaypointListIsReachedWithoutAskingThePathAgent) {
  zrn::AIAgent& agent = Placed();
  zrn::AIActivityPath path;
  path.Attach(agent);
  path.SetWaypoints({});
  EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kTargetReached);
  EXPECT_EQ(Nav(agent).TargetMode(), zrn::PathGraphAgent::kTargetNone);
  // A target that is not finite is refused, and the state turns to failed even from target
  // reached.
  path.SetTargetPosition(Vector3(0, std::numeric_limits<float>::infinity(), 0));
  EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kFailed);
}

TEST_F(AIActivitiesTest, ReachingTheTargetTellsTheCurrentBehaviourOnce) {
  zrn::AIAgent& agent = Placed();
  zrn::AIActivityPath path;
  path.Attach(agent);
  path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, 5));
  Calls().clear();
  // The agent never walks here, so its arrival event is fired by hand.
  Nav(agent).OnArrived().Fire(Nav(agent));
  EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kTargetReached);
  EXPECT_EQ(Calls(), CallLog{"behaviour.message"});
}

TEST_F(AIActivitiesTest, HandlersAreRegisteredOnceAndGoWithTheActivity) {
  zrn::AIAgent& agent = Placed();
  zrn::PathGraphAgent& nav = Nav(agent);
  {
    zrn::AIActivityPath path;
    path.Attach(agent);
    EXPECT_EQ(nav.OnPathFound().Count(), 1u);
    EXPECT_EQ(nav.OnOffMeshLink().Count(), 1u);
    path.SetTargetPosition(agent.GetPosition() + Vector3(0, 0, 5));
    path.End();
    EXPECT_EQ(nav.OnPathFound().Count(), 0u);
    // Ending stops the path agent.
    EXPECT_EQ(nav.TargetMode(), zrn::PathGraphAgent::kTargetNone);
  }
  {
    // No End call this time: the destructor has to take the handlers away, because the path agent
    // outlives the activity and would otherwise call into a destroyed object.
    zrn::AIActivityPath path;
    path.Attach(agent);
  }
  EXPECT_EQ(nav.OnArrived().Count(), 0u);

  // A request while the same activity is still pending gets the pending one.
  zrn::AIActivity* const first = agent.RequestActivity(zrn::AINameId("Path"));
  EXPECT_EQ(agent.RequestActivity(zrn::AINameId("Path")), first);
  // The agent creates the fixture's logging activity under this name, so a second start would show
  // up as a second line.
  EXPECT_EQ(Calls(), CallLog{"Path.start"});
}

TEST_F(AIActivitiesTest, WithoutAPathAgentAPathFailsAndMayAlwaysBeInterrupted) {
  // This must come before Placed, so that the agent is made without a path agent.
  world_->SetPathGraphWorld(nullptr);
  zrn::AIAgent& agent = Placed();
  zrn::AIActivityPath path;
  path.Attach(agent);
  path.SetTargetPosition(Vector3(1, 0, 1));
  EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kFailed);
  path.SetWaypoints({Vector3(1, 0, 1)});
  EXPECT_EQ(path.GetState(), zrn::AIActivityPath::kFailed);
  EXPECT_TRUE(path.CanBeInterrupted(nullptr));
}

TEST_F(AIActivitiesTest, IdleStandFacesItsPointThroughThePathAgentsSteering) {
  zrn::AIAgent& agent = Placed();
  zrn::PathGraphAgent& nav = Nav(agent);
  {
    zrn::AIActivityIdleStand idle;
    idle.Attach(agent);
    idle.SetLookAtPoint(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_FALSE(idle.LookAtEnabled());
    // The point is also 5 m up, but the heading expected below is flat along +x: the height plays
    // no part.
    idle.SetLookAtPoint(agent.GetPosition() + Vector3(3, 5, 0));
    nav.OnUpdated().Fire(nav);
    EXPECT_NEAR(nav.Heading().x, 1.0f, 1e-5f);
    EXPECT_NEAR(nav.Heading().z, 0.0f, 1e-5f);
  }
  EXPECT_EQ(nav.OnUpdated().Count(), 0u);
}

}  // namespace
}  // namespace ai_agent_test
