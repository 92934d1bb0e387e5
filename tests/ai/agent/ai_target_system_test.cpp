/*
 * Drives an agent's target system through a fake perception world and reads back the records it
 * keeps of other entities. Bodies come from the fixture, and a step then scans for them, rereads
 * known entities and ages out noises, while noises and damage are fed in directly between steps.
 * The tests share the fixture's clock, walls and log of sight lines, so a body or noise affects a
 * result only if it is added before the step or query that should notice it.
 */
#include "ai/agent/ai_target_system.h"

#include <gtest/gtest.h>

#include "ai/agent/ai_noise_event.h"
#include "tests/ai/agent/ai_perception_fixture.h"

namespace {

using ai_perception_test::FakeBody;

// The scan test treats a body of team 0 as the agent's friend, so players need another number to
// become targets at all.
constexpr int32_t kPlayersTeam = 2;

class AITargetSystemTest : public ai_perception_test::PerceptionFixture {
 protected:
  // The extra text becomes part of the agent's template config; the hearing test uses it to set
  // its own noise ranges.
  zrn::AIAgent& Simple(const std::string& extra = "") {
    return Agent(TemplateWith("Walker", "Simple", "", extra));
  }
  // The pointer is dereferenced unchecked, so the agent's template must name a target system, as
  // "Simple" does.
  static zrn::AITargetSystem& Targets(zrn::AIAgent& agent) { return *agent.TargetSystem(); }
  ::Entity& Player(const Vector3& at) {
    // Both flags are needed: a person who is not a player is passed over by the scan.
    return perception_.Make({.position = at, .team = kPlayersTeam, .person = true, .player = true});
  }
  // The age is counted back from the clock at the moment of the call, so a noise built before a
  // step is older by that step when the system looks at it.
  zrn::AINoiseEvent Noise(float strength, float ageSeconds, const Vector3& at = {}) const {
    zrn::AINoiseEvent event;
    event.position = at;
    event.strength = strength;
    event.team = kPlayersTeam;
    // Event times are in milliseconds: an age of 4 s gives now - 4000.
    event.time = clock_.now - static_cast<int64_t>(ageSeconds * 1000.0f);
    return event;
  }
};

TEST_F(AITargetSystemTest, AScannedPlayerIsSeenAndGoesTheStepAfterClimbingIntoAVehicle) {
  zrn::AIAgent& agent = Simple();
  ::Entity& player = Player({0, 0, 20});
  Step(agent, 0.1f);
  ASSERT_EQ(Targets(agent).Targets().size(), 1u);
  EXPECT_EQ(Targets(agent).Targets()[0].dynamic, 0);
  EXPECT_EQ(Targets(agent).BestSeen(10.0f), &Targets(agent).Targets()[0]);
  // The second step comes 0.1 s after the scan, well inside the two-second scan interval, so the
  // record must go because its entity is reread and not because a new scan missed it.
  perception_.Body(player).inVehicle = true;
  Step(agent, 0.1f);
  EXPECT_TRUE(Targets(agent).Targets().empty());
}

// An agent without targets passes over its target system's step between
// the step's intervals; what arrives meanwhile must still reach it.
TEST_F(AITargetSystemTest, AnAgentWithoutTargetsStillScansOnTimeAndStepsARecordAddedBetweenSteps) {
  // A noise between steps makes a record whose entity the next step reads
  // again: climbed into a vehicle, it goes.
  zrn::AIAgent& listener = Simple();
  // This step uses up the listener's first scan, so the next one is not due when the noise
  // arrives.
  Step(listener, 0.1f);
  ::Entity& far = Player({1000, 0, 0});
  Targets(listener).AddNoise(Noise(50.0f, 0.0f), &far);
  ASSERT_EQ(Targets(listener).Targets().size(), 1u);
  perception_.Body(far).inVehicle = true;
  Step(listener, 0.1f);
  EXPECT_TRUE(Targets(listener).Targets().empty());

  // A player walking up to an agent that has had nothing in view for a
  // while is found by the next scan, two seconds after the last.
  zrn::AIAgent& watcher = Simple();
  // 25 steps of 0.1 s make 2.5 s, enough for the first scan and a repeat, both of which find
  // nothing.
  for (int i = 0; i < 25; ++i) Step(watcher, 0.1f);
  ASSERT_TRUE(Targets(watcher).Targets().empty());
  Player({0, 0, 20});
  // 23 steps cover 2.3 s, just over one scan interval, so a scan must fall inside the loop
  // wherever the last one fell. It stops early when the player is found.
  for (int i = 0; i < 23 && Targets(watcher).Targets().empty(); ++i) Step(watcher, 0.1f);
  EXPECT_EQ(Targets(watcher).Targets().size(), 1u);
}

// Each of the first four bodies is made to fail the scan, and all stand nearer than the crate. One
// wrongly accepted would show up as a second record.
TEST_F(AITargetSystemTest, ScanSkipsFriendsTheDeadAndPersonsThatAreNotPlayingPlayers) {
  zrn::AIAgent& agent = Simple();
  perception_.Make({.position = {0, 0, 5}, .team = 0});
  perception_.Make({.position = {0, 0, 6}, .team = kPlayersTeam, .dead = true, .player = true});
  perception_.Make({.position = {0, 0, 7}, .team = kPlayersTeam, .person = true});
  perception_.Make({.position = {0, 0, 8}, .team = kPlayersTeam, .free = false});
  ::Entity& crate = perception_.Make({.position = {0, 0, 9}, .team = 1});
  Step(agent, 0.1f);
  ASSERT_EQ(Targets(agent).Targets().size(), 1u);
  EXPECT_EQ(Targets(agent).Targets()[0].entity, &crate);
}

// No step runs between the destruction and the check, so the world's call itself has to drop the
// record, and only that one.
TEST_F(AITargetSystemTest, ADestroyedEntitysRecordGoesAtOnce) {
  zrn::AIAgent& agent = Simple();
  ::Entity& player = Player({0, 0, 20});
  ::Entity& other = Player({0, 0, 30});
  Step(agent, 0.1f);
  ASSERT_EQ(Targets(agent).Targets().size(), 2u);
  world_->OnEntityDestroyed(player);
  ASSERT_EQ(Targets(agent).Targets().size(), 1u);
  EXPECT_EQ(Targets(agent).Targets()[0].entity, &other);
}

TEST_F(AITargetSystemTest, SightIsTestedAtMostEveryTwoSecondsPerRecordAndWallsHide) {
  zrn::AIAgent& agent = Simple();
  Player({0, 0, 20});
  // Four steps of 0.5 s make 2 s, in which the record gets a single line test.
  for (int i = 0; i < 4; ++i) Step(agent, 0.5f);
  EXPECT_EQ(perception_.lines.size(), 1u);
  // Out of the scan's reach, it blocks every line all the same.
  ::Entity& wall = perception_.Make({.position = {500, 0, 0}});
  perception_.walls.push_back(&wall);
  // Copied before the wall takes effect, to show that a blocked line leaves the time of the last
  // sighting alone.
  const int64_t seen = Targets(agent).Targets()[0].lastSeenTime;
  for (int i = 0; i < 6; ++i) Step(agent, 0.5f);
  // The log of lines is never cleared here, so 2 means one more test in the following 3 s.
  EXPECT_EQ(perception_.lines.size(), 2u);
  EXPECT_EQ(Targets(agent).Targets()[0].lastSeenTime, seen);
}

// The two ages lie on either side of the limit. After the 0.1 s step they are 29.1 s and 31.1 s,
// and only the second noise takes its record with it.
TEST_F(AITargetSystemTest, ANoiseOnlyTargetIsForgottenOnceAllItsNoisesAreOlderThanTheRetention) {
  const struct {
    float age;
    bool kept;
  } cases[] = {{29.0f, true}, {31.0f, false}};
  for (const auto& c : cases) {
    zrn::AIAgent& agent = Simple();
    ::Entity& far = Player({1000, 0, 0});
    // An already outdated noise is still taken into a record; the step is what drops it. At 1000 m
    // the scan does not find the player, so the noise alone keeps the record.
    Targets(agent).AddNoise(Noise(50.0f, c.age), &far);
    ASSERT_EQ(Targets(agent).Targets().size(), 1u);
    // A record made by a noise is marked 1 here, whereas a scanned one has 0.
    EXPECT_EQ(Targets(agent).Targets()[0].dynamic, 1);
    Step(agent, 0.1f);
    EXPECT_EQ(Targets(agent).Targets().size(), c.kept ? 1u : 0u) << "age " << c.age;
  }
}

TEST_F(AITargetSystemTest, NoisesOlderThanTheMaximumAgeGoOneByOneAsEachAgesOut) {
  zrn::AIAgent& aging = Agent(TemplateWith("Listener", "Simple", "maxTargetNoiseAge = 10;"));
  ::Entity& player = Player({0, 0, 20});
  Step(aging, 0.1f);
  ASSERT_EQ(Targets(aging).Targets().size(), 1u);
  // The reference stays good only while the record does. The player remains in view at 20 m, so
  // the list can run empty without the record going.
  const auto& noises = Targets(aging).Targets()[0].noises;
  // Heard now, 4 s ago and, told late, 9 s ago.
  Targets(aging).AddNoise(Noise(50.0f, 0.0f), &player);
  Targets(aging).AddNoise(Noise(40.0f, 4.0f), &player);
  Targets(aging).AddNoise(Noise(30.0f, 9.0f), &player);
  // Ages after each step, with a limit of 10 s: at 0.6 s they are 0.6, 4.6 and 9.6, so three stay;
  // at 1.6 s the last is 10.6 and goes. At 6.6 s the second reaches 10.6, and at 11.6 s the first
  // is too old as well.
  const struct {
    float advance;
    size_t left;
  } steps[] = {{0.6f, 3u}, {1.0f, 2u}, {3.0f, 2u}, {2.0f, 1u}, {3.0f, 1u}, {2.0f, 0u}};
  float elapsed = 0.0f;
  for (const auto& step : steps) {
    Step(aging, step.advance);
    elapsed += step.advance;
    EXPECT_EQ(noises.size(), step.left) << "after " << elapsed << " s";
  }
}

TEST_F(AITargetSystemTest, EachCandidateKeepsOneRecordWhateverOrderTheScansMeetThemIn) {
  zrn::AIAgent& agent = Simple();
  ::Entity& first = Player({0, 0, 10});
  ::Entity& second = Player({0, 0, 20});
  ::Entity& third = Player({0, 0, 30});
  // Heard before it is seen: its record comes first, out of the players'
  // order.
  Targets(agent).AddNoise(Noise(50.0f, 0.0f), &third);
  const auto recordsOf = [&](const ::Entity& entity) {
    int found = 0;
    for (const zrn::AITargetRecord& record : Targets(agent).Targets()) {
      if (record.entity == &entity) {
        ++found;
        // A record that began with a noise must lose its mark once the scan has seen the entity,
        // so third has to pass this too.
        EXPECT_EQ(record.dynamic, 0);
      }
    }
    return found;
  };
  // Each 2.5 s step is longer than the scan interval, so every round scans the same players again
  // and could add duplicates.
  for (int round = 0; round < 3; ++round) {
    Step(agent, 2.5f);
    ASSERT_EQ(Targets(agent).Targets().size(), 3u) << "round " << round;
    // The scan reuses the heard record in its place instead of making a new one or reordering the
    // list.
    EXPECT_EQ(Targets(agent).Targets()[0].entity, &third);
    for (const ::Entity* entity : {&first, &second, &third}) EXPECT_EQ(recordsOf(*entity), 1) << "round " << round;
  }
  // The first climbs into a vehicle and out again: its record goes and a
  // new one comes last.
  perception_.Body(first).inVehicle = true;
  Step(agent, 2.5f);
  ASSERT_EQ(Targets(agent).Targets().size(), 2u);
  perception_.Body(first).inVehicle = false;
  // The first round adds the record again; the second proves that a further scan recognises it in
  // its new place.
  for (int round = 0; round < 2; ++round) {
    Step(agent, 2.5f);
    ASSERT_EQ(Targets(agent).Targets().size(), 3u) << "round " << round;
    for (const ::Entity* entity : {&first, &second, &third}) EXPECT_EQ(recordsOf(*entity), 1) << "round " << round;
  }
}

TEST_F(AITargetSystemTest, AFullRecordIgnoresANoiseWeakerThanHalfItsWeakestAndReplacesItOtherwise) {
  zrn::AIAgent& agent = Simple();
  ::Entity& source = Player({1000, 0, 0});
  // Fills the record to its limit of 11 with strengths 10 to 20, so the weakest is 10 and half of
  // it is 5.
  for (int i = 0; i < 11; ++i) Targets(agent).AddNoise(Noise(10.0f + static_cast<float>(i), 0.0f), &source);
  const auto& noises = Targets(agent).Targets()[0].noises;
  ASSERT_EQ(noises.size(), 11u);
  // 4.9 is below 5 and is dropped.
  Targets(agent).AddNoise(Noise(4.9f, 0.0f), &source);
  ASSERT_EQ(noises.size(), 11u);
  for (const zrn::AINoiseEvent& noise : noises) EXPECT_NE(noise.strength, 4.9f);
  // 6 is weaker than every noise held but not below 5, so it takes the place of the 10 and the
  // count stays 11.
  Targets(agent).AddNoise(Noise(6.0f, 0.0f), &source);
  ASSERT_EQ(noises.size(), 11u);
  bool weakestGone = true;
  bool newKept = false;
  for (const zrn::AINoiseEvent& noise : noises) {
    weakestGone = weakestGone && noise.strength != 10.0f;
    newKept = newKept || noise.strength == 6.0f;
  }
  EXPECT_TRUE(weakestGone);
  EXPECT_TRUE(newKept);
}

TEST_F(AITargetSystemTest, HearingFadesBetweenTheRangesAndEqualShotRangesFadeOverOneMetre) {
  zrn::AIAgent& agent = Simple("class NoiseSystemParams { rangeMin = 50; rangeMax = 100; rangeShotMin = 80; "
                               "rangeShotMax = 80; };");
  // The agent is at the origin, so x is the distance. Ordinary noise fades linearly from 50 to 100
  // m: at 75 m, (100 - 75) / 50 leaves half. Shots have both ranges at 80, which would give a fade
  // of zero width, so one metre is used and 80.5 m leaves half.
  const struct {
    bool shot;
    float distance;
    float expected;
  } cases[] = {
      {false, 40.0f, 100.0f}, {false, 75.0f, 50.0f}, {false, 101.0f, 0.0f},
      {true, 80.0f, 100.0f},  {true, 80.5f, 50.0f},  {true, 81.5f, 0.0f},
  };
  for (const auto& c : cases) {
    zrn::AINoiseEvent event = Noise(100.0f, 0.0f, {c.distance, 0, 0});
    event.params.shot = c.shot;
    EXPECT_NEAR(Targets(agent).AttenuateNoise(event), c.expected, 1e-3f) << c.shot << " " << c.distance;
  }
}

TEST_F(AITargetSystemTest, ATargetsOwnLastingNoiseMasksOtherNoises) {
  zrn::AIAgent& agent = Simple();
  ::Entity& generator = perception_.Make({.position = {0, 0, 5}, .team = 1, .continuousNoise = 40.0f});
  // The step has to come first: the generator masks other noises only once it is a target.
  Step(agent, 0.1f);
  ASSERT_EQ(Targets(agent).Targets().size(), 1u);
  EXPECT_EQ(Targets(agent).Targets()[0].entity, &generator);
  // 100 - 40 x 0.5 at full strength range.
  EXPECT_NEAR(Targets(agent).AttenuateNoise(Noise(100.0f, 0.0f, {10, 0, 0})), 80.0f, 1e-3f);
}

TEST_F(AITargetSystemTest, DamageAddsToAnExistingRecordOnly) {
  zrn::AIAgent& agent = Simple();
  ::Entity& player = Player({0, 0, 20});
  ::Entity& stranger = Player({1000, 0, 0});
  Step(agent, 0.1f);
  agent.OnDamage(0.25f, &player);
  // The stranger is out of the scan's reach and has no record, so this damage must neither create
  // one nor be added to the player's.
  agent.OnDamage(0.5f, &stranger);
  ASSERT_EQ(Targets(agent).Targets().size(), 1u);
  EXPECT_FLOAT_EQ(Targets(agent).Targets()[0].damage, 0.25f);
}

TEST_F(AITargetSystemTest, QueriesPreferTheStrongerOfSightAndSound) {
  zrn::AIAgent& agent = Simple();
  ::Entity& seen = Player({0, 0, 20});
  ::Entity& heard = Player({1000, 0, 0});
  Step(agent, 0.1f);
  // The noise is placed at 900 m while its source stands at 1000 m, so the position checks can
  // tell the two apart.
  Targets(agent).AddNoise(Noise(0.5f, 0.0f, {900, 0, 0}), &heard);
  const zrn::AITargetRecord* best = Targets(agent).BestTarget(10.0f, 10.0f);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->entity, &seen);
  EXPECT_EQ(Targets(agent).LoudestHeard(10.0f)->entity, &heard);
  EXPECT_EQ(Targets(agent).BestPerceivedPosition(10.0f, 10.0f), (Vector3{0, 0, 20}));
  // Raising the noise from 0.5 to 5 makes sound outweigh the sight of the other player, and the
  // best position becomes where the noise was, not where its source stands.
  Targets(agent).AddNoise(Noise(5.0f, 0.0f, {900, 0, 0}), &heard);
  EXPECT_EQ(Targets(agent).BestTarget(10.0f, 10.0f)->entity, &heard);
  EXPECT_EQ(Targets(agent).BestPerceivedPosition(10.0f, 10.0f), (Vector3{900, 0, 0}));
  // These two go by distance, so the louder but farther target does not win them.
  EXPECT_EQ(Targets(agent).Nearest()->entity, &seen);
  EXPECT_EQ(Targets(agent).NearestThreatPosition(10.0f, 10.0f), (Vector3{0, 0, 20}));
}

}  // namespace
