/*
 * Sends noises into the AI world's noise system and reads back what the listeners' target systems
 * remember. A noise goes in directly through AddNoise, or through the installed global sink as
 * AddNoise or a recorded Propagate; strength times multiplier is then reduced by weather,
 * obstacles and team multipliers before a listener stores it. Rain, sea, walls and the source's
 * own noise live in the fixture's fake perception, so tests set them there before the call. Noises
 * too weak, friendly, out of range or not finite leave no trace in the listener, and the
 * non-finite ones are counted. The last test shows that damage shares that counter.
 */
#include "ai/agent/ai_noise_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/ai_world.h"
#include "tests/ai/agent/ai_perception_fixture.h"

namespace {

using ai_perception_test::FakeBody;

class AINoiseSystemTest : public ai_perception_test::PerceptionFixture {
 protected:
  // The running number gives each listener a template of its own, so the extra lines of one do not
  // affect another.
  zrn::AIAgent& Listener(const Vector3& at, const std::string& extra = "") {
    return Agent(TemplateWith("Ear" + std::to_string(++made_), "Simple", "", extra), at);
  }
  ::Entity& Source(const Vector3& at, int32_t team = 2) { return perception_.Make({.position = at, .team = team}); }
  // The strength of the last noise the listener's targets remember; -1
  // when it heard none.
  static float Heard(const zrn::AIAgent& agent) {
    // Looks only at the first target, so a listener should have heard a single source, or its
    // latest noise must belong to that target.
    const auto& targets = agent.TargetSystem()->Targets();
    if (targets.empty() || targets[0].noises.empty()) return -1.0f;
    return targets[0].noises.back().strength;
  }
  zrn::AINoiseSystem& Noise() { return world_->NoiseSystem(); }
  AINoiseParams Params(float strength) const {
    AINoiseParams params;
    params.strength = strength;
    return params;
  }
  int made_ = 0;
};

TEST_F(AINoiseSystemTest, ANoiseSentThroughTheInstalledSinkReachesTheListeners) {
  zrn::AIAgent& near = Listener({10, 0, 0});
  zrn::AIAgent& far = Listener({450, 0, 0});
  ::Entity& source = Source({});
  // The sink is built without a world and works on the installed one, so both must be installed
  // before the call. Both are process-wide and are put back afterwards; otherwise later code would
  // reach a sink that has gone out of scope.
  IAiWorld* const previousWorld = InstallAiWorld(world_.get());
  zrn::AIWorldNoiseSink sink;
  AINoiseSink* const previousSink = InstallAINoiseSink(&sink);
  TheAINoiseSink().AddNoise(&source, {}, Params(40.0f), 1.0f);
  InstallAINoiseSink(previousSink);
  InstallAiWorld(previousWorld);
  EXPECT_NEAR(Heard(near), 40.0f, 1e-4f);
  EXPECT_EQ(Heard(far), -1.0f);
  // The source is charged with its own noise as well, at the same strength.
  EXPECT_NEAR(perception_.Body(source).own, 40.0f, 1e-4f);
}

TEST_F(AINoiseSystemTest, AnEffectsRecordedNoiseReachesTheListenersInRangeWithoutASource) {
  Listener({10, 0, 0});
  Listener({450, 0, 0});
  IAiWorld* const previousWorld = InstallAiWorld(world_.get());
  zrn::AIWorldNoiseSink sink;
  AINoiseSink* const previousSink = InstallAINoiseSink(&sink);
  AINoiseRecord noise;
  noise.position = {5, 0, 0};
  noise.sourceId = 41;
  noise.strength = 60.0f;
  noise.params = Params(60.0f);
  // The counters are compared with their value before the call. With no source entity passed, the
  // obstacle count shows how far the noise got: the near listener is 5 m away and the far one 445
  // m.
  const uint64_t tested = Noise().ObstacleTests();
  TheAINoiseSink().Propagate(noise, nullptr, 1.0f);
  // The near listener weighs the noise against what stands between; the
  // far one is out of range.
  EXPECT_EQ(Noise().ObstacleTests(), tested + 1);
  noise.position.x = std::numeric_limits<float>::quiet_NaN();
  const uint64_t dropped = Noise().DroppedNonFinite();
  TheAINoiseSink().Propagate(noise, nullptr, 1.0f);
  EXPECT_EQ(Noise().DroppedNonFinite(), dropped + 1);
  InstallAINoiseSink(previousSink);
  InstallAiWorld(previousWorld);
}

TEST_F(AINoiseSystemTest, ANoiseIsHeardWhereItsMakerSaysItIsEvenWithoutTheWorldsSenses) {
  zrn::AIAgent& listener = Listener({1000, 0, 1000});
  ::Entity& source = Source({});
  // With no perception there is no position to ask for and no weather or obstacle to weigh, so the
  // noise arrives at its full 30.
  world_->SetPerception(nullptr, nullptr);
  Noise().AddNoise(&source, {1005, 0, 1000}, Params(30.0f), 1.0f);
  world_->SetPerception(&perception_, &perception_);
  EXPECT_NEAR(Heard(listener), 30.0f, 1e-4f);
  // The remembered place is the one passed in, 5 m from the listener, and not the source's own
  // place at the origin, some 1414 m away.
  EXPECT_EQ(listener.TargetSystem()->Targets()[0].noises.back().position, (Vector3{1005, 0, 1000}));
}

TEST_F(AINoiseSystemTest, RainTakesFifteenFromEveryListenerAndFromTheSource) {
  zrn::AIAgent& listener = Listener({20, 0, 0});
  ::Entity& source = Source({});
  perception_.rain = 1.0f;
  Noise().AddNoise(&source, {}, Params(100.0f), 1.0f);
  EXPECT_NEAR(Heard(listener), 85.0f, 1e-4f);
  EXPECT_NEAR(perception_.Body(source).own, 85.0f, 1e-4f);
  perception_.rain = 0.0f;
  perception_.sea = 1.0f;
  // The multiplier comes before the weather: 100 x 0.5 = 50, less 15 for the sea, is 35.
  // Subtracting first would give 42.5.
  Noise().AddNoise(&source, {}, Params(100.0f), 0.5f);
  EXPECT_NEAR(Heard(listener), 35.0f, 1e-4f);
}

TEST_F(AINoiseSystemTest, ANoiseBelowATenthReachesNobodyAndLeavesTheSourceAlone) {
  zrn::AIAgent& listener = Listener({5, 0, 0});
  ::Entity& source = Source({});
  // 1 x 0.09 = 0.09 lies under the limit of 0.1, so the noise ends before the source is charged or
  // a behaviour is told.
  Noise().AddNoise(&source, {}, Params(1.0f), 0.09f);
  EXPECT_EQ(Heard(listener), -1.0f);
  EXPECT_EQ(perception_.Body(source).own, 0.0f);
  const ai_agent_test::CallLog& calls = ai_agent_test::Calls();
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "hl.noise"), calls.end());
}

TEST_F(AINoiseSystemTest, OnlyListenersWithinFiftyMetresAreTestedForAnObstacleOverTheirNearestTenMetres) {
  Listener({60, 0, 0});
  Listener({0, 0, 30});
  ::Entity& source = Source({});
  Noise().AddNoise(&source, {}, Params(100.0f), 1.0f);
  ASSERT_EQ(perception_.lines.size(), 1u);
  // The line starts at the listener and runs 10 m towards the noise, from z = 30 to z = 20. The
  // listener at 60 m adds no line.
  EXPECT_EQ(perception_.lines[0][0], (Vector3{0, 0, 30}));
  EXPECT_NEAR(perception_.lines[0][1].z, 20.0f, 1e-4f);
  EXPECT_NEAR(perception_.lines[0][1].x, 0.0f, 1e-4f);
}

TEST_F(AINoiseSystemTest, AnObstacleMutesTheNoiseToAFifth) {
  zrn::AIAgent& listener = Listener({0, 0, 30});
  ::Entity& source = Source({});
  ::Entity& wall = perception_.Make({.position = {0, 0, 25}});
  // The fake reports a wall on any line wherever it stands, so being listed here is what blocks;
  // 100 then becomes 20.
  perception_.walls.push_back(&wall);
  Noise().AddNoise(&source, {}, Params(100.0f), 1.0f);
  EXPECT_NEAR(Heard(listener), 20.0f, 1e-4f);
}

TEST_F(AINoiseSystemTest, FriendsAreSkippedAndOnlyATeamedNoiseIsMultiplied) {
  const std::string multipliers = "class NoiseSystemParams { class NoiseStrengthTeamMultipliers { Players = 0.5; }; };";
  zrn::AIAgent& listener = Listener({10, 0, 0}, multipliers);
  // Team 0 is friendly to the listener, so even a noise of 100 at 10 m is not stored.
  Noise().AddNoise(&Source({}, 0), {}, Params(100.0f), 1.0f);
  EXPECT_EQ(Heard(listener), -1.0f);
  Noise().AddNoise(&Source({}, 2), {}, Params(100.0f), 1.0f);
  EXPECT_NEAR(Heard(listener), 50.0f, 1e-4f);
  // Made only now, so that its first target is the source without a team; the multiplier finds no
  // team to apply to and the full 100 arrives.
  zrn::AIAgent& other = Listener({-10, 0, 0}, multipliers);
  Noise().AddNoise(&Source({}, -1), {}, Params(100.0f), 1.0f);
  EXPECT_NEAR(Heard(other), 100.0f, 1e-4f);
}

TEST_F(AINoiseSystemTest, NonFiniteNoisesAreDroppedAndCounted) {
  zrn::AIAgent& listener = Listener({5, 0, 0});
  ::Entity& source = Source({});
  // One bad value at a time: the strength, the multiplier, then the position. The source must stay
  // at 0, because a NaN added to its own noise would never leave the sum.
  Noise().AddNoise(&source, {}, Params(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  Noise().AddNoise(&source, {}, Params(10.0f), std::numeric_limits<float>::infinity());
  Noise().AddNoise(nullptr, {std::numeric_limits<float>::quiet_NaN(), 0, 0}, Params(10.0f), 1.0f);
  EXPECT_EQ(Noise().DroppedNonFinite(), 3u);
  EXPECT_EQ(Heard(listener), -1.0f);
  EXPECT_EQ(perception_.Body(source).own, 0.0f);
}

TEST_F(AINoiseSystemTest, ConfiguredRangesAreReadAndClamped) {
  // Ranges are held within 0 to 2000 m, both in the world's parameters and in a template's, so 1e9
  // becomes 2000 and -5 becomes 0.
  world_->LoadAIParams(Parse("class AIParams { maxNoiseRange = 1e9; noiseDampeningMiltiplier = 0.25; };"));
  EXPECT_EQ(Noise().MaxNoiseRange(), 2000.0f);
  EXPECT_EQ(Noise().DampeningMultiplier(), 0.25f);
  world_->LoadAIParams(Parse("class AIParams { maxNoiseRange = -5; };"));
  EXPECT_EQ(Noise().MaxNoiseRange(), 0.0f);
  zrn::AIAgent& listener =
      Listener({}, "class NoiseSystemParams { rangeMax = 1e12; rangeShotMin = -3; };");
  EXPECT_EQ(listener.Template().noise.rangeMax, 2000.0f);
  EXPECT_EQ(listener.Template().noise.rangeShotMin, 0.0f);
}

TEST_F(AINoiseSystemTest, OnlyALowerCaseShotTypeMarksAShot) {
  const struct {
    const char* type;
    bool shot;
  } cases[] = {{"shot", true}, {"Shot", false}, {"SHOT", false}, {"step", false}};
  for (const auto& c : cases) {
    // A new record per case, so a shot flag set by one type cannot carry over to the next.
    AINoiseParams params;
    params.Load(Parse(std::string("type = \"") + c.type + "\";"));
    EXPECT_EQ(params.shot, c.shot) << c.type;
  }
}

}  // namespace

namespace {

class AINonFiniteDamageTest : public ai_perception_test::PerceptionFixture {};

TEST_F(AINonFiniteDamageTest, NonFiniteDamageIsDroppedAndCounted) {
  zrn::AIAgent& agent = Agent(TemplateWith("Hurt", "Simple"));
  ::Entity& player = perception_.Make({.position = {0, 0, 20}, .team = 2, .person = true, .player = true});
  // The agent needs a step to take the player as a target, since the damage is read from that
  // target's entry.
  Step(agent, 0.1f);
  ASSERT_EQ(agent.TargetSystem()->Targets().size(), 1u);
  agent.OnDamage(std::numeric_limits<float>::quiet_NaN(), &player);
  // A good hit after the bad one shows that the sum was not spoilt: NaN + 0.5 would still be NaN.
  agent.OnDamage(0.5f, &player);
  EXPECT_EQ(world_->NoiseSystem().DroppedNonFinite(), 1u);
  EXPECT_FLOAT_EQ(agent.TargetSystem()->Targets()[0].damage, 0.5f);
}

}  // namespace
