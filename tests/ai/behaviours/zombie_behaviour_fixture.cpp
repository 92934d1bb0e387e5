#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

#include <algorithm>

#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_target_system.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/random/random_generator.h"

namespace zombie_behaviour_test {

// Built from the current fields at each call, so a test that changes position or forward sees it
// in the next transform.
Matrix4 InfectedStandIn::Transform() const {
  Matrix4 transform = kIdentityMatrix4;
  transform.SetDirectionAndUpAt(forward, Vector3(0.0f, 1.0f, 0.0f));
  transform.position = position;
  return transform;
}

namespace {

// An infected class whose template this world loads.
constexpr const char* kHuntingInfected = R"(
  class Hunting : ManBase { simulation = "zombie"; class AIAgentTemplate { name = "Hunting"; teamName = "Infected";
    HeadLookBoneName = ""; class BehaviourHLZombie {
      class SlotCalm { class BehaviourZombieCalm {}; }; class SlotAttracted { class BehaviourZombieCalm {}; };
      class SlotAlerted { class BehaviourZombieAlerted {}; };
      class AlertSystem { class Calm {}; class Attracted {}; class Alerted {}; }; };
    class TargetSystemSimple {}; }; };
)";

}  // namespace

ZombieBehaviourTest::ZombieBehaviourTest() {
  UseLightAIClasses(kHuntingInfected);
  // A fixed seed makes random choices repeat from run to run.
  GlobalRandomGenerator().SetSeed(20270101);
  zrn::AIWorldLinks links;
  links.clock = &clock_;
  links.players = &players_;
  links.sounds = &sounds_;
  links.paths = &paths_;
  links.perception = &perception_;
  links.looks = &perception_;
  world_ = std::make_unique<zrn::AIWorld>(links);
  // The names registered here are the config class names without their prefix: BehaviourZombieCalm
  // is ZombieCalm, BehaviourHLZombie is Zombie and TargetSystemSimple is Simple. A new behaviour
  // used in a template needs its name added here.
  for (const char* activity : {"IdleStand", "Path"}) world_->RegisterType(AiRegistry::kActivity, activity);
  for (const char* behaviour : {"ZombieCalm", "ZombieAlerted"}) world_->RegisterType(AiRegistry::kBehaviour, behaviour);
  world_->RegisterType(AiRegistry::kHighLevelBehaviour, "Zombie");
  world_->RegisterType(AiRegistry::kTargetSystem, "Simple");
  const std::string teams = dir_.Write("teams.cpp", ai_agent_test::kTeamsConfig).string();
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(teams.c_str()), LSOK);
  world_->LoadAIParams(config);
}

ZombieBehaviourTest::~ZombieBehaviourTest() {
  // The world goes before the bodies because its agents can still hold them as targets.
  world_.reset();
  bodies_.clear();
}

namespace {

// Levels at 10, 20 and 30 that fall slowly.
constexpr const char* kAlertSystem =
    " class AlertSystem { class Calm { maxAlertValue = 10; dropSpeed = 0.1; dropDelay = 100; };"
    " class Attracted { maxAlertValue = 20; dropSpeed = 0.1; dropDelay = 100; };"
    " class Alerted { maxAlertValue = 30; dropSpeed = 0.1; dropDelay = 100; }; };\n";

}  // namespace

// The calm slot takes any behaviour class, so passing ZombieAlerted there gives an infected that
// starts out alerted.
zrn::AIAgentTemplate& ZombieBehaviourTest::Template(const InfectedLines& lines) {
  const std::string name = "Infected" + std::to_string(parsed_);
  const std::string text = "class " + name + "Type { class AIAgentTemplate {\n name = \"" + name +
                           "\"; teamName = \"Infected\"; HeadLookBoneName = \"\";\n class BehaviourHLZombie {\n" +
                           lines.hl + "\n class SlotCalm { class Behaviour" + lines.calmClass + " { " + lines.calm +
                           " }; };\n class SlotAttracted { class BehaviourZombieCalm { isAttractMode = 1; }; };\n"
                           " class SlotAlerted { class BehaviourZombieAlerted { " + lines.alerted + " }; };\n"
                           +(lines.alertSystem ? kAlertSystem : "") + " };\n class TargetSystemSimple {};\n}; };\n";
  // The counter rises only here, after the name was built, so class and file share a number:
  // Infected0 lives in config0.cpp. Each call thus gets names of its own.
  const std::string path = dir_.Write("config" + std::to_string(parsed_++) + ".cpp", text).string();
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(path.c_str()), LSOK);
  const ParamEntryPtr templateClass = config.FindClassByPath((name + "Type/AIAgentTemplate").c_str());
  EXPECT_TRUE(templateClass);
  zrn::AIAgentTemplate* const made = world_->Templates().FromConfig(*templateClass);
  EXPECT_NE(made, nullptr);
  // Leaving out the alert system is the way to get a failed template: an object is still returned,
  // but marked invalid.
  EXPECT_EQ(made->valid, lines.alertSystem) << (made->errors.empty() ? "" : made->errors.front());
  return *made;
}

zrn::AIAgent& ZombieBehaviourTest::Infected(zrn::AIAgentTemplate& agentTemplate, const Vector3& position) {
  InfectedStandIn& standIn = *standIns_.emplace_back(std::make_unique<InfectedStandIn>());
  standIn.position = position;
  zrn::AIAgent& agent = *world_->CreateAgent(agentTemplate, standIn);
  agent.OnPlaced(standIn.Transform());
  return agent;
}

// Unchecked cast that relies on the agent having been made by Infected.
InfectedStandIn& ZombieBehaviourTest::StandInOf(const zrn::AIAgent& agent) {
  return static_cast<InfectedStandIn&>(agent.Character());
}

::Entity& ZombieBehaviourTest::Player(const Vector3& position) {
  Ref<LightAI> body = Make("Standing");
  ::Entity& entity = *body;
  // The list's reference keeps the body alive after this method returns, until Destroy drops it.
  // Moving the reference leaves the entity where it is.
  bodies_.push_back(std::move(body));
  perception_.Adopt(entity, {.position = position, .team = 2, .person = true, .player = true});
  return entity;
}

// Perception and every target system are told while the entity still exists, and its body is
// released last, since both calls take it by reference.
void ZombieBehaviourTest::Destroy(::Entity& player) {
  perception_.Forget(player);
  for (const std::unique_ptr<zrn::AIAgent>& agent : world_->AgentList()) {
    if (agent->TargetSystem() != nullptr) agent->TargetSystem()->OnEntityDestroyed(player);
  }
  std::erase_if(bodies_, [&](const Ref<LightAI>& body) { return body.Get() == &player; });
}

// The clock counts whole milliseconds, so 0.1 s adds 100 and anything under 0.001 s adds nothing.
// All agents share it: stepping two of them by 0.1 s moves it 200 ms.
void ZombieBehaviourTest::Step(zrn::AIAgent& agent, float dt) {
  clock_.now += static_cast<int64_t>(dt * 1000.0f);
  agent.Simulate(dt);
}

// Lets time pass for the senses only. The behaviour does not run, so a target can go out of sight
// and age without the infected reacting.
void ZombieBehaviourTest::LookAgain(zrn::AIAgent& agent, float seconds) {
  clock_.now += static_cast<int64_t>(seconds * 1000.0f);
  agent.TargetSystem()->Simulate(seconds);
}

// Returns null when the template has no such slot; the data stays owned by the template.
const zrn::AIBehaviourData* ZombieBehaviourTest::SlotData(const zrn::AIAgentTemplate& agentTemplate,
                                                         const char* slot) const {
  const zrn::AIBehaviourSlot* const found = agentTemplate.hlData->FindSlot(zrn::AINameId(slot));
  return found != nullptr ? found->behaviourData.get() : nullptr;
}

zrn::PathGraphAgent* ZombieBehaviourTest::NavOf(const zrn::AIAgent& agent) {
  return agent.PathAgent() != nullptr ? agent.PathAgent()->NavAgent() : nullptr;
}

}  // namespace zombie_behaviour_test
