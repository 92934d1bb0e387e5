#include "ai/behaviours/wild_herbivores_group.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/agent/ai_group.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// The kind must be spelt like a zoneType in the templates below, since the herd's need is matched
// to zones by that name.
Ref<Territory::Zone> KindZone(const char* kind, const Vector3& centre, float radius) {
  Ref<Territory::Zone> zone(new Territory::Zone);
  zone->kindId = zrn::AINameId(kind);
  zone->centre = centre;
  zone->radius = radius;
  return zone;
}

// Three zones along x: rest at 0, graze at 100, water at -100.
Ref<Territory> ThreeZones() {
  // With centres 100 m apart and radii of 20 m, 60 m of open ground lies between neighbouring
  // zones, so no position counts as inside two of them.
  Ref<Territory> territory(new Territory);
  territory->zones.push_back(KindZone("Rest", {0.0f, 0.0f, 0.0f}, 20.0f));
  territory->zones.push_back(KindZone("Graze", {100.0f, 0.0f, 0.0f}, 20.0f));
  territory->zones.push_back(KindZone("Water", {-100.0f, 0.0f, 0.0f}, 20.0f));
  return territory;
}

class WildHerbivoresTest : public AmbientLifeTest {
 protected:
  WildHerbivoresTest() {
    // End times are hours of the day, and equal minimum and maximum leave no spread, so each
    // switch falls at a known hour. An activity ending at 24 covers the whole day, while Daily
    // rests until 12 and grazes after it. Aimless has no schedule on purpose, and Roamers differs
    // from Herd only by stayInZone = 0.
    LoadGroupTemplates(
        "class Herd { type = \"WildHerbivores\"; class LifeCycleDayTime {"
        " class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = \"Rest\"; }; }; };"
        "class Drinkers { type = \"WildHerbivores\"; class LifeCycleDayTime {"
        " class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = \"Water\"; }; }; };"
        "class Aimless { type = \"WildHerbivores\"; };"
        "class Daily { type = \"WildHerbivores\"; class LifeCycleDayTime {"
        " class Activity1 { endTimeMin = 12; endTimeMax = 12; zoneType = \"Rest\"; };"
        " class Activity2 { endTimeMin = 24; endTimeMax = 24; zoneType = \"Graze\"; }; }; };"
        "class Roamers { type = \"WildHerbivores\"; class LifeCycleDayTime {"
        " class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = \"Rest\"; stayInZone = 0; }; }; };");
  }
  // Hands back the group through the reference parameter and its behaviour as the result, because
  // tests step the first and inspect the second. The cast also checks that the template's type
  // produced this behaviour class.
  zrn::BehaviourGroupWildHerbivores& HerdOf(const char* templateName, zrn::AIGroup*& group) {
    group = &world_->CreateGroupOfTemplate(zrn::AINameId(templateName));
    auto* const herd = dynamic_cast<zrn::BehaviourGroupWildHerbivores*>(group->Behaviour());
    EXPECT_NE(herd, nullptr) << templateName;
    return *herd;
  }
  // A herd of three at the rest zone.
  std::vector<zrn::AIAgent*> ThreeAtRest(zrn::AIGroup& group, zrn::BehaviourGroupWildHerbivores& herd) {
    // The territory goes in before any animal joins, because a herd without one has a territory
    // made when its first valid animal arrives.
    herd.SetTerritory(ThreeZones());
    zrn::AIAgentTemplate& animal = HerbivoreTemplate();
    std::vector<zrn::AIAgent*> agents;
    // The animals stand at x = 0, 3 and 6, all inside the rest zone, and the first one added
    // becomes the leader.
    for (int i = 0; i < 3; ++i) agents.push_back(&Hen(animal, {static_cast<float>(i) * 3.0f, 0.0f, 0.0f}, &group));
    return agents;
  }
  // The cast is unchecked, so it holds only for agents whose template makes the herbivore
  // high-level behaviour. The result is const, which is why tests that raise an alert cast that
  // away.
  static const zrn::AIBehaviourHLWildHerbivore& HLOf(const zrn::AIAgent& agent) {
    return static_cast<const zrn::AIBehaviourHLWildHerbivore&>(*agent.HighLevelBehaviour());
  }
};

TEST_F(WildHerbivoresTest, ATemplateWithoutAScheduleIsRefused) {
  // Both classes come from the same config text, so this also shows that one refused class does
  // not stop the others from loading.
  EXPECT_TRUE(world_->HasGroupBehaviourTemplate(zrn::AINameId("Herd")));
  EXPECT_FALSE(world_->HasGroupBehaviourTemplate(zrn::AINameId("Aimless")));
}

TEST_F(WildHerbivoresTest, TheHerdFollowsItsScheduleByTheWorldsTimeOfDay) {
  // Time of day is a fraction of a day, so six o'clock is 0.25. It is set before the herd exists
  // because the need is checked below before any step has run.
  day_.time = 6.0f / 24.0f;
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Daily", group);
  const std::vector<zrn::AIAgent*> agents = ThreeAtRest(*group, herd);
  EXPECT_EQ(herd.Need(), zrn::kNeedRest);
  group->Simulate(0.01f);
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kAtZone) << "the leader stands in the rest zone";
  day_.time = 13.0f / 24.0f;
  // At 13 hours the first activity, ending at 12, is over. The graze zone begins at x = 80 and the
  // leader stands at 0, so the same step that changes the need also has to start the journey.
  group->Simulate(0.01f);
  EXPECT_EQ(herd.Need(), zrn::kNeedGraze);
  EXPECT_EQ(herd.CurrentZone()->kindId, zrn::AINameId("Graze"));
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kTravelling);
  for (const zrn::AIAgent* agent : agents) EXPECT_EQ(HLOf(*agent).CalmMode(), 2) << "told to travel";
}

TEST_F(WildHerbivoresTest, AnActivityThatDoesNotStayInItsZoneSendsTheHerdOnToAnotherZoneOfItsNeed) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Roamers", group);
  Ref<Territory> territory = ThreeZones();
  territory->zones.push_back(KindZone("Rest", {0.0f, 0.0f, 200.0f}, 20.0f));
  herd.SetTerritory(territory);
  // Either rest zone would be a valid first choice, so the animals are placed around whichever the
  // herd picked instead of a fixed one.
  const Ref<Territory::Zone> reached = herd.CurrentZone();
  ASSERT_NE(reached, nullptr);
  for (int i = 0; i < 3; ++i) Hen(HerbivoreTemplate(), reached->centre + Vector3(3.0f * i, 0.0f, 0.0f), group);
  group->Simulate(0.01f);
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kTravelling);
  ASSERT_NE(herd.CurrentZone(), nullptr);
  // Both zones have the kind Rest, so only comparing the zone objects shows that the herd moved
  // on.
  EXPECT_NE(herd.CurrentZone(), reached);
  EXPECT_EQ(herd.CurrentZone()->kindId, zrn::AINameId("Rest"));
}

TEST_F(WildHerbivoresTest, AnAlertedAnimalStartsTheEscapeToTheZoneFarthestFromTheThreat) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
  const std::vector<zrn::AIAgent*> agents = ThreeAtRest(*group, herd);
  EXPECT_EQ(herd.CurrentZone()->kindId, zrn::AINameId("Rest"));
  // Heard west of the herd: the graze zone east is the farthest.
  HeardThreat(*agents[1], {-60.0f, 0.0f, 0.0f});
  // Only the second animal is alerted. That all three end up with a held alert and a target shows
  // that the group passes the escape on.
  const_cast<zrn::AIAlertSystem&>(HLOf(*agents[1]).AlertSystem()).AddAlert(35.0f);
  for (zrn::AIAgent* agent : agents) Step(*agent, 0.01f);
  group->Simulate(0.01f);
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kEscaping);
  EXPECT_TRUE(herd.AlertLocked());
  ASSERT_NE(herd.CurrentZone(), nullptr);
  // From the threat at x = -60 the water zone is 40 m away, the rest zone 60 m and the graze zone
  // 160 m, so graze wins.
  EXPECT_EQ(herd.CurrentZone()->kindId, zrn::AINameId("Graze"));
  // The group's target is the zone's centre, while each animal gets its own point, checked below
  // to lie within 10 m of it along x.
  EXPECT_NEAR(herd.GroupTarget().x, 100.0f, 1e-3f);
  for (const zrn::AIAgent* agent : agents) {
    EXPECT_EQ(HLOf(*agent).AlertSystem().MinLevel(), 3) << "every animal's alert is held";
    EXPECT_EQ(HLOf(*agent).CalmMode(), 0);
    ASSERT_TRUE(HLOf(*agent).HasTarget());
    EXPECT_LE(std::fabs(HLOf(*agent).Target().x - 100.0f), 10.0f) << "a target in the escape zone";
  }
}

TEST_F(WildHerbivoresTest, TheEscapeEndsOnlyWhenNoAnimalIsAlertedAndTheLockGoesOnceAllAreInside) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
  const std::vector<zrn::AIAgent*> agents = ThreeAtRest(*group, herd);
  const_cast<zrn::AIAlertSystem&>(HLOf(*agents[0]).AlertSystem()).AddAlert(35.0f);
  for (zrn::AIAgent* agent : agents) Step(*agent, 0.01f);
  group->Simulate(0.01f);
  ASSERT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kEscaping);
  // No threat position was given here, so the test reads the chosen zone instead of naming it.
  const Vector3 escape = herd.CurrentZone()->centre;
  // All inside the escape zone: the lock goes, the escape goes on while
  // the first animal is still alerted.
  for (size_t i = 0; i < agents.size(); ++i) {
    // The animals are put 0, 1 and 2 m from the centre without being stepped, so their positions
    // change but the first one's alert does not. That separates the two conditions: the lock
    // depends on place, the escape on alert.
    StandInOf(*agents[i]).position = escape + Vector3(static_cast<float>(i), 0.0f, 0.0f);
  }
  group->Simulate(0.01f);
  EXPECT_FALSE(herd.AlertLocked());
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kEscaping);
  for (const zrn::AIAgent* agent : agents) EXPECT_EQ(HLOf(*agent).AlertSystem().MinLevel(), -1);
  // The alert falls fast without a lock: once no one is alerted, the herd
  // travels on.
  for (int i = 0; i < 10 && herd.HerdState() == zrn::BehaviourGroupWildHerbivores::kEscaping; ++i) {
    for (zrn::AIAgent* agent : agents) Step(*agent, 0.1f);
    group->Simulate(0.1f);
  }
  EXPECT_EQ(herd.HerdState(), zrn::BehaviourGroupWildHerbivores::kTravelling);
}

TEST_F(WildHerbivoresTest, ADrinkingAnimalIsSentToAWaterEdgeFacingItAndNowhereWithoutOne) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Drinkers", group);
  herd.SetTerritory(ThreeZones());
  ASSERT_EQ(herd.CurrentZone()->kindId, zrn::AINameId("Water"));
  // The edge runs north along x = -90; the water lies east of it.
  mesh_.waterEdges = {{{-90.0f, 0.0f, -5.0f}, {-90.0f, 0.0f, 5.0f}}};
  zrn::AIAgent& animal = Hen(HerbivoreTemplate(), {-100.0f, 0.0f, 0.0f}, group);
  // Mode 3 is the drinking mode, as the assertion after the two steps confirms before the test
  // relies on it.
  animal.SendToHL(zrn::AIMsgHerbivoreSetCalmMode(3));
  Step(animal, 0.01f);
  Step(animal, 0.01f);
  const auto& calm = static_cast<const zrn::AIBehaviourGrazeRest&>(*animal.CurrentBehaviour());
  ASSERT_EQ(calm.Mode(), zrn::AIBehaviourGrazeRest::kDrinking);
  // The request is handed straight to the group's behaviour in the animal's name, and the answer
  // shows up as a target on its high-level behaviour.
  group->Behaviour()->HandleMessage(zrn::AIMsgHlNeedsTarget(&animal));
  ASSERT_TRUE(HLOf(animal).HasTarget());
  // A target at x = -91 or x = -89 passes, as the absolute value accepts both sides of the edge.
  // The edge runs along z, so facing across it means a direction of 1 or -1 in x.
  EXPECT_NEAR(std::fabs(HLOf(animal).Target().x + 90.0f), 1.0f, 1e-3f) << "a metre from the edge";
  EXPECT_NEAR(std::fabs(calm.DrinkDirection().x), 1.0f, 1e-4f) << "facing across the edge";

  zrn::AIAgent& dry = Hen(HerbivoreTemplate(), {-100.0f, 0.0f, 0.0f}, group);
  dry.SendToHL(zrn::AIMsgHerbivoreSetCalmMode(3));
  Step(dry, 0.01f);
  Step(dry, 0.01f);
  mesh_.waterEdges.clear();
  // The animal may already hold a target from its earlier steps, so the check is that the request
  // changes nothing, not that there is no target.
  const Vector3 before = HLOf(dry).Target();
  const bool had = HLOf(dry).HasTarget();
  group->Behaviour()->HandleMessage(zrn::AIMsgHlNeedsTarget(&dry));
  EXPECT_EQ(HLOf(dry).HasTarget(), had);
  EXPECT_EQ(HLOf(dry).Target().x, before.x) << "no edge, no target";
}

// The group itself stops running once such an animal joins; the herd,
// told of it, takes nothing from it either.
TEST_F(WildHerbivoresTest, AnAnimalWhoseTemplateFailedNeverLeads) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
  zrn::AIAgent& broken = Hen(HenTemplate({.alertSystem = false}), {});
  // The animal was created outside the group, so the herd is told of it by hand.
  herd.OnAgentAdded(broken);
  EXPECT_EQ(herd.Leader(), nullptr);
  EXPECT_EQ(herd.TerritoryHeld(), nullptr) << "it is given no territory";
  zrn::AIAgent& valid = Hen(HerbivoreTemplate(), {5.0f, 0.0f, 0.0f}, group);
  EXPECT_EQ(herd.Leader(), &valid);
  EXPECT_NE(herd.TerritoryHeld(), nullptr) << "the first valid animal's territory is made";
}

TEST_F(WildHerbivoresTest, FarFromPlayersAnEnemyGroupWithin30MetresStartsTheEscape) {
  struct Case {
    float distance;
    bool escapes;
  };
  float apart = 0.0f;
  for (const Case row : {Case{25.0f, true}, Case{35.0f, false}}) {
    zrn::AIGroup* group = nullptr;
    zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
    const std::vector<zrn::AIAgent*> agents = ThreeAtRest(*group, herd);
    // Each case far from the last one's groups.
    apart += 1000.0f;
    // ThreeAtRest puts the animals at z = 0, so they are shifted afterwards: to z = 1000 in the
    // first case and 2000 in the second. The group's position is set separately to match.
    for (zrn::AIAgent* agent : agents) StandInOf(*agent).position.z += apart;
    group->SetPosition(agents.front()->GetPosition());
    zrn::AIGroup& enemies = world_->CreateGroupOfTemplate(-1);
    // The distance is laid along x from the first animal, so 25 m falls inside the 30 m limit and
    // 35 m outside it.
    const Vector3 at(agents.front()->GetPosition().x + row.distance, 0.0f, apart);
    Hen(HerbivoreTemplate("Players"), at, &enemies);
    enemies.SetPosition(at);
    // The world's step files the groups at their places.
    world_->Simulate(0.01f);
    herd.SimulateSimple(0.1f);
    EXPECT_EQ(herd.HerdState() == zrn::BehaviourGroupWildHerbivores::kEscaping, row.escapes) << row.distance;
  }
}

TEST_F(WildHerbivoresTest, TheLeadPassesOverAnAnimalWhoseTemplateFailed) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
  zrn::AIAgent& first = Hen(HerbivoreTemplate(), {}, group);
  Hen(HenTemplate({.alertSystem = false}), {3.0f, 0.0f, 0.0f}, group);
  zrn::AIAgent& third = Hen(HerbivoreTemplate(), {6.0f, 0.0f, 0.0f}, group);
  ASSERT_EQ(herd.Leader(), &first);
  // The second animal is next in order but its template failed, so the lead must go to the third.
  // No step follows: the removal itself passes the lead on.
  group->RemoveAgent(first);
  EXPECT_EQ(herd.Leader(), &third);
}

// Far from every player the herd is one point going toward its target at
// its grazing speed and stopping there; every five seconds each living
// animal is put at that point, at its offset from the leader.
TEST_F(WildHerbivoresTest, FarFromPlayersTheHerdMovesAsOnePointAndPlacesItsLivingAnimals) {
  zrn::AIGroup* group = nullptr;
  zrn::BehaviourGroupWildHerbivores& herd = HerdOf("Herd", group);
  herd.SetTerritory(ThreeZones());
  // Far from the rest zone, so the herd travels there.
  const Vector3 start(0.0f, 0.0f, 500.0f);
  std::vector<zrn::AIAgent*> agents;
  for (int i = 0; i < 3; ++i) agents.push_back(&Hen(HerbivoreTemplate(), start + Vector3(3.0f * i, 0.0f, 0.0f), group));
  StandInOf(*agents[2]).dead = true;
  group->SetPosition(start);
  herd.SetSimpleMode(true);
  herd.OnSimulationModeChanged();
  // Clears whatever placements were recorded so far, so that the lists hold only those made by the
  // steps below.
  for (zrn::AIAgent* agent : agents) StandInOf(*agent).placedAt.clear();

  herd.SimulateSimple(1.0f);
  ASSERT_TRUE(herd.HasGroupTarget());
  const Vector3 target = herd.GroupTarget();
  EXPECT_LE(HorizontalDistance(target, {}), 20.0f) << "a point of the rest zone";
  // One second moves the point 1 m, and the next check finds it exactly 1 m nearer its target, so
  // it went in a straight line.
  EXPECT_NEAR(HorizontalDistance(group->Position(), start), 1.0f, 1e-3f);
  EXPECT_NEAR(HorizontalDistance(group->Position(), target),
              HorizontalDistance(start, target) - 1.0f, 1e-3f);
  for (int step = 0; step < 3; ++step) herd.SimulateSimple(1.0f);
  for (zrn::AIAgent* agent : agents) EXPECT_TRUE(StandInOf(*agent).placedAt.empty()) << "not before five seconds";

  // Read before the fifth step, because that step places the animals at the point where the herd
  // stood before moving its next metre.
  const Vector3 at = group->Position();
  herd.SimulateSimple(1.0f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::vector<Vector3>& placed = StandInOf(*agents[static_cast<size_t>(i)]).placedAt;
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].x, at.x + 3.0f * static_cast<float>(i), 1e-3f);
    EXPECT_NEAR(placed[0].z, at.z, 1e-3f);
  }
  EXPECT_TRUE(StandInOf(*agents[2]).placedAt.empty()) << "the dead stay where they fell";

  // At 1 m/s this step could cover 1000 m, but the target is only about 500 m away, so the herd
  // has to stop on it and not run past.
  herd.SimulateSimple(1000.0f);
  EXPECT_NEAR(group->Position().x, target.x, 1e-3f);
  EXPECT_NEAR(group->Position().z, target.z, 1e-3f);
}

}  // namespace
}  // namespace ambient_life_test
