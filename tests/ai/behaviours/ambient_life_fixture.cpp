/*
 * Builds a small AI world from test doubles and feeds it agent and group templates written as
 * config text. The constructor links the clock, mesh, day clock and perception into the world,
 * registers the class names that templates refer to, and loads a first group template. The
 * template helpers write their text to a file, parse it, keep the parsed tree in configs_ and hand
 * the class to the world; the counter parsed_, which they share, keeps names and files apart. A
 * test then makes agents from a template and drives them with Step and HeardThreat.
 */
#include "tests/ai/behaviours/ambient_life_fixture.h"

#include <cmath>

#include "ai/agent/ai_behaviour_hl.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/random/random_generator.h"

namespace ambient_life_test {

Matrix4 AnimalStandIn::Transform() const {
  Matrix4 transform = kIdentityMatrix4;
  transform.SetDirectionAndUpAt(forward, Vector3(0.0f, 1.0f, 0.0f));
  transform.position = position;
  return transform;
}

// Height and search radius are ignored, so a point just outside the square is refused, not pulled
// onto its edge. The edge itself counts as walkable: with a half size of 100, x = 100 is returned
// and x = 100.5 gives none.
std::optional<Vector3> ShapedMesh::NearestNavMeshPoint(const Vector3& point, float, uint16_t, uint16_t) const {
  if (std::fabs(point.x) > walkableHalfSize || std::fabs(point.z) > walkableHalfSize) return std::nullopt;
  return point;
}

// Neither end of the ray matters: every ray gets the same answer until the test changes wallAt.
// The count is mutable so that this const query can still record that it was asked.
std::optional<Vector3> ShapedMesh::RaycastNavMesh(const Vector3&, const Vector3&, uint16_t, uint16_t) const {
  ++rays;
  return wallAt;
}

// A function set by the test decides alone, and may itself answer that no path exists. Without one
// the length is the horizontal distance, height left out: from (0, 0) to (3, 4) in x and z it is
// 5.
std::optional<float> ShapedMesh::CompletePathLength(const Vector3& from, const Vector3& to, uint16_t,
                                                    uint16_t) const {
  if (pathLength) return pathLength(from, to);
  return std::hypot(from.x - to.x, from.z - to.z);
}

namespace {

// Levels at 10, 20 and 30 that fall slowly.
constexpr const char* kAlertSystem =
    " class AlertSystem { class Calm { maxAlertValue = 10; dropSpeed = 0.1; dropDelay = 100; };"
    " class NonSpecificThreat { maxAlertValue = 20; dropSpeed = 0.1; dropDelay = 100; };"
    " class Alerted { maxAlertValue = 30; dropSpeed = 0.1; dropDelay = 100; }; };\n";

}  // namespace

namespace {

// Levels at 10, 20, 30 and 40 that drop fast once nothing feeds them.
constexpr const char* kHerbivoreBody = R"(
  class BehaviourHLDeer {
    class SlotDrinking { class BehaviourCalm { drinkingWeight = 1; grazeOnSpotWeight = 0; grazeWalkingWeight = 0;
      restWeight = 0; }; };
    class SlotCalmResting { class BehaviourCalm {}; };
    class SlotCalmGrazing { class BehaviourGraze {}; };
    class SlotCalmTravelling { class BehaviourCalm { travelWeight = 1; }; };
    class SlotNonSpecificThreat { class BehaviourNonSpecificThreat {}; };
    class SlotSpecificThreat { class BehaviourSpecificThreat {}; };
    class SlotAlerted { class BehaviourFleeFromTargets {}; };
    class AlertSystem {
      class Calm { maxAlertValue = 10; dropSpeed = 100; dropDelay = 0; };
      class NonSpecificThreat { maxAlertValue = 20; dropSpeed = 100; dropDelay = 0; };
      class SpecificThreat { maxAlertValue = 30; dropSpeed = 100; dropDelay = 0; };
      class Alerted { maxAlertValue = 40; dropSpeed = 100; dropDelay = 0; };
    };
  };
  class TargetSystemSimple {};
)";

}  // namespace

zrn::AIAgentTemplate& AmbientLifeTest::HerbivoreTemplate(const std::string& team) {
  // The number is read here and raised only when the file is written, so class and file share it.
  // The constructor's group load uses 0, so a herbivore made first is "Herbivore1" in
  // "herbivore1.cpp".
  const std::string name = "Herbivore" + std::to_string(parsed_);
  const std::string text = "class " + name + "Type { class AIAgentTemplate { name = \"" + name + "\"; teamName = \"" +
                           team + "\"; HeadLookBoneName = \"\";" + kHerbivoreBody + "}; };\n";
  const std::string path = dir_.Write("herbivore" + std::to_string(parsed_++) + ".cpp", text).string();
  // The vector holds pointers, so this reference stays good when later templates make it grow, and
  // the parsed tree outlives the call.
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(path.c_str()), LSOK);
  zrn::AIAgentTemplate* const made =
      world_->Templates().FromConfig(*config.FindClassByPath((name + "Type/AIAgentTemplate").c_str()));
  EXPECT_TRUE(made != nullptr && made->valid) << (made != nullptr && !made->errors.empty() ? made->errors.front() : "");
  return *made;
}

AmbientLifeTest::AmbientLifeTest() {
  // A fixed seed makes draws from the global generator repeat from run to run.
  GlobalRandomGenerator().SetSeed(20270101);
  zrn::AIWorldLinks links;
  // The links point at members of the fixture, which are declared before world_ and so exist by
  // the time the world is made.
  links.clock = &clock_;
  links.paths = &mesh_;
  links.dayClock = &day_;
  links.perception = &perception_;
  links.looks = &perception_;
  world_ = std::make_unique<zrn::AIWorld>(links);
  // Types are registered before any config text that names them is loaded, the group templates
  // below included.
  for (const char* activity : {"IdleStand", "Path"}) world_->RegisterType(AiRegistry::kActivity, activity);
  for (const char* behaviour :
       {"AmbientLifeCalm", "GoToTarget", "Idle", "Calm", "Graze", "FleeFromTargets", "NonSpecificThreat", "SpecificThreat"})
    world_->RegisterType(AiRegistry::kBehaviour, behaviour);
  world_->RegisterType(AiRegistry::kHighLevelBehaviour, "AmbientLife");
  world_->RegisterType(AiRegistry::kHighLevelBehaviour, "Deer");
  world_->RegisterType(AiRegistry::kGroupBehaviour, "AmbientLifeGroup");
  world_->RegisterType(AiRegistry::kGroupBehaviour, "WildHerbivores");
  world_->RegisterType(AiRegistry::kTargetSystem, "Simple");
  world_->ResetForWorld(2048.0f);
  LoadGroupTemplates("class Hens { type = \"AmbientLifeGroup\"; };");
}

AmbientLifeTest::~AmbientLifeTest() { world_.reset(); }

// Returns nothing because ASSERT_EQ leaves the function on failure, so text that doesn't parse
// never reaches the world. The team list is written again with every load, so each file is
// complete in itself.
void AmbientLifeTest::LoadGroupTemplates(const std::string& templates) {
  const std::string text = std::string("class AIParams { class AgentTeams { TeamList[] = {\"Animals\", \"Players\"}; "
                           "class Animals { friends[] = {\"Animals\"}; }; }; };\n") +
                           "class GroupBehaviourTemplates {\n" + templates + "\n};\n";
  const std::string path = dir_.Write("groups" + std::to_string(parsed_++) + ".cpp", text).string();
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  ASSERT_EQ(config.Parse(path.c_str()), LSOK);
  world_->LoadAIParams(config);
}

// The strings in HenLines are pasted in as class bodies, and class names get the prefix
// "Behaviour": the default calmClass becomes "class BehaviourAmbientLifeCalm" in the calm slot.
zrn::AIAgentTemplate& AmbientLifeTest::HenTemplate(const HenLines& lines) {
  const std::string name = "Hen" + std::to_string(parsed_);
  const std::string text = "class " + name + "Type { class AIAgentTemplate {\n name = \"" + name +
                           "\"; teamName = \"Animals\"; HeadLookBoneName = \"\";\n class BehaviourHLAmbientLife {\n" +
                           lines.hl + "\n class SlotCalm { class Behaviour" + lines.calmClass + " { " + lines.calm +
                           " }; };\n class SlotNonSpecificThreat { class BehaviourAmbientLifeCalm { }; };\n"
                           " class SlotAlerted { class Behaviour" + lines.alertedClass + " { }; };\n" +
                           (lines.alertSystem ? kAlertSystem : "") + " };\n class TargetSystemSimple {};\n}; };\n";
  const std::string path = dir_.Write("config" + std::to_string(parsed_++) + ".cpp", text).string();
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(path.c_str()), LSOK);
  const ParamEntryPtr templateClass = config.FindClassByPath((name + "Type/AIAgentTemplate").c_str());
  EXPECT_TRUE(templateClass);
  zrn::AIAgentTemplate* const made = world_->Templates().FromConfig(*templateClass);
  EXPECT_NE(made, nullptr);
  // Leaving out the alert system is the way to get a template that loads but is marked invalid, so
  // the flag must match in both cases.
  EXPECT_EQ(made->valid, lines.alertSystem) << (made->errors.empty() ? "" : made->errors.front());
  return *made;
}

zrn::AIAgent& AmbientLifeTest::Hen(zrn::AIAgentTemplate& agentTemplate, const Vector3& position, zrn::AIGroup* group) {
  AnimalStandIn& standIn = *standIns_.emplace_back(std::make_unique<AnimalStandIn>());
  // Set before the agent is created, so whatever reads the transform during creation already finds
  // the animal in its place.
  standIn.position = position;
  zrn::AIAgent& agent = group != nullptr ? *world_->CreateAgentInGroup(*group, agentTemplate, standIn)
                                         : *world_->CreateAgent(agentTemplate, standIn);
  agent.OnPlaced(standIn.Transform());
  return agent;
}

// The cast holds because Hen gives each agent it makes an AnimalStandIn as its character.
AnimalStandIn& AmbientLifeTest::StandInOf(const zrn::AIAgent& agent) {
  return static_cast<AnimalStandIn&>(agent.Character());
}

// The clock moves first, so the agent simulates at the new time. The product is cut to a whole
// number: a dt of 0.5 adds 500, and 0.0015 adds 1.
void AmbientLifeTest::Step(zrn::AIAgent& agent, float dt) {
  clock_.now += static_cast<int64_t>(dt * 1000.0f);
  agent.Simulate(dt);
}

// Source and noise carry the same team, 1, which is "Players" when TeamList is counted from zero;
// "Animals" lists only itself as a friend. The agent's template must have given it a target
// system, as both template helpers do.
void AmbientLifeTest::HeardThreat(zrn::AIAgent& agent, const Vector3& position) {
  ::Entity& source = perception_.Make({.position = position, .team = 1, .person = true, .player = true});
  zrn::AINoiseEvent noise;
  noise.position = position;
  noise.team = 1;
  noise.time = clock_.now;
  noise.strength = 1.0f;
  agent.TargetSystem()->AddNoise(noise, &source);
}

zrn::PathGraphAgent* AmbientLifeTest::NavOf(const zrn::AIAgent& agent) {
  return agent.PathAgent() != nullptr ? agent.PathAgent()->NavAgent() : nullptr;
}

}  // namespace ambient_life_test
