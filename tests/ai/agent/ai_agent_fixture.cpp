/*
 * Gives the test classes their bodies: the hooks write short lines to one shared log, so that
 * tests can compare the order of calls as text. Factory entries pair a data class with a behaviour
 * class under a name, the fixture registers them with a fresh world, and configuration text then
 * picks them by that name. Text goes through Parse and ClassAt into a template, and Agent puts a
 * character and an agent on that template. The log outlives a single test, so the fixture clears
 * it both when it is built and when it is destroyed.
 */
#include "tests/ai/agent/ai_agent_fixture.h"

#include "ai/agent/ai_activity.h"
#include "ai/agent/ai_class_registry.h"
#include "config/param_class.h"

namespace ai_agent_test {

// Built on first use and shared by every test in the process, which lets objects without a link to
// the fixture write to it.
CallLog& Calls() {
  static CallLog calls;
  return calls;
}

namespace fixture_detail {

void Log(const std::string& call) { Calls().push_back(call); }

// Any slot other than "Idle" reads as "calm", which is enough because TestHLData loads just these
// two.
std::string SlotName(const zrn::AIBehaviour& behaviour) {
  return behaviour.SlotId() == zrn::AINameId("Idle") ? "idle" : "calm";
}

}  // namespace fixture_detail

using fixture_detail::Log;
using fixture_detail::SlotName;

void TestBehaviourData::Load(const ParamEntry& behaviourClass) {
  const ParamEntryPtr refuse = behaviourClass.FindEntry("refuseExit");
  // A missing entry and a value of 0 both mean that the behaviour may exit.
  refuseExit = refuse && refuse->GetInt() != 0;
}

// One class serves both entries, so the slot decides which is reported, not the name of the
// configuration class that filled it.
const zrn::AIBehaviour::Entry* TestBehaviour::GetFactoryEntry() const {
  return SlotId() == zrn::AINameId("Idle") ? &IdleEntry() : &CalmEntry();
}

void TestBehaviour::Simulate(float) { Log(SlotName(*this) + ".simulate"); }

void TestBehaviour::Start(zrn::AIAgent&) { Log(SlotName(*this) + ".start"); }

bool TestBehaviour::CanExit() {
  // The cast relies on both entries creating TestBehaviourData. Without data, or without a
  // refusal, the base class decides.
  const auto* const data = static_cast<const TestBehaviourData*>(Data());
  return !(data != nullptr && data->refuseExit) && AIBehaviour::CanExit();
}

void TestBehaviour::End() { Log(SlotName(*this) + ".end"); }

void TestBehaviour::OnAnimEvent(int32_t) { Log("behaviour.anim"); }

void TestBehaviour::HandleMessage(const zrn::AIMessage&) { Log("behaviour.message"); }

const zrn::AIBehaviour::Entry& TestBehaviour::IdleEntry() {
  // A static entry keeps its address, so the reference stays valid for each world that registers
  // it.
  static const Entry entry = Entry::Init("Idle", &zrn::MakeAIClass<zrn::AIBehaviourData, TestBehaviourData>,
                                         &zrn::MakeAIClass<zrn::AIBehaviour, TestBehaviour>);
  return entry;
}

const zrn::AIBehaviour::Entry& TestBehaviour::CalmEntry() {
  static const Entry entry = Entry::Init("Calm", &zrn::MakeAIClass<zrn::AIBehaviourData, TestBehaviourData>,
                                         &zrn::MakeAIClass<zrn::AIBehaviour, TestBehaviour>);
  return entry;
}

// Both slots are asked for whatever the class holds. Without SlotCalm the template gets an error
// in its list but stays valid.
void TestHLData::Load(const ParamEntry& hlClass, zrn::AIWorld& world, zrn::AIAgentTemplate& agentTemplate) {
  LoadSlot("Idle", hlClass, world, agentTemplate);
  LoadSlot("Calm", hlClass, world, agentTemplate);
}

void TestHL::Simulate(float) { Log("hl.simulate"); }

void TestHL::Start() {
  Log("hl.start");
  agent_->SetNextBehaviour(CreateBehaviourForSlot(zrn::AINameId("Idle")));
  // Without this the Idle behaviour would wait for the next agent step, as it does after Request.
  agent_->SwitchBehaviourNow();
}

void TestHL::OnDamage(float, ::Entity*) { Log("hl.damage"); }

void TestHL::OnAttackHit() { Log("hl.attackHit"); }

void TestHL::OnAnimEvent(int32_t) { Log("hl.anim"); }

void TestHL::OnNoise(const zrn::AINoiseEvent&, ::Entity*) { Log("hl.noise"); }

void TestHL::HandleMessage(const zrn::AIMessage&) { Log("hl.message"); }

void TestHL::OnBehaviourChanged(zrn::AIBehaviour* behaviour) {
  // The behaviour may be null, which is logged as "none".
  Log(behaviour != nullptr ? "hl.changed." + SlotName(*behaviour) : "hl.changed.none");
}

void TestHL::Request(const char* slot) { agent_->SetNextBehaviour(CreateBehaviourForSlot(zrn::AINameId(slot))); }

const zrn::AIBehaviourHL::Entry& TestHL::ZombieEntry() {
  static const Entry entry = Entry::Init("Zombie", &zrn::MakeAIClass<zrn::AIBehaviourHLData, TestHLData>,
                                         &zrn::MakeAIClass<zrn::AIBehaviourHL, TestHL>);
  return entry;
}

// Uses the same classes as the Zombie entry, so the two differ in name alone and a template can
// hold both.
const zrn::AIBehaviourHL::Entry& TestHL::DeerEntry() {
  static const Entry entry = Entry::Init("Deer", &zrn::MakeAIClass<zrn::AIBehaviourHLData, TestHLData>,
                                         &zrn::MakeAIClass<zrn::AIBehaviourHL, TestHL>);
  return entry;
}

void TestGroupBehaviourData::Load(const ParamEntry& templateClass, zrn::AIWorld&) {
  const ParamEntryPtr entry = templateClass.FindEntry("label");
  // Without the entry the label stays empty.
  if (entry) label = entry->GetValueString().CStr();
}

const zrn::AIGroupBehaviour::Entry* TestGroupBehaviour::GetFactoryEntry() const { return &HerbivoresEntry(); }

void TestGroupBehaviour::Simulate(float) { Log("group.simulate"); }

void TestGroupBehaviour::SimulateSimple(float) { Log("group.simple"); }

void TestGroupBehaviour::OnAgentAdded(zrn::AIAgent&) { Log("group.added"); }

void TestGroupBehaviour::OnSimulationModeChanged() { Log(SimpleMode() ? "group.mode.simple" : "group.mode.full"); }

void TestGroupBehaviour::OnAgentRemoved(zrn::AIAgent&) { Log("group.removed"); }

void TestGroupBehaviour::OnAgentDamaged(zrn::AIAgent&, float, ::Entity*) { Log("group.damage"); }

void TestGroupBehaviour::OnAgentAttackHit() { Log("group.attackHit"); }

void TestGroupBehaviour::OnAnimEvent(zrn::AIAgent&, int32_t) { Log("group.anim"); }

void TestGroupBehaviour::OnNoise(zrn::AIAgent&, const zrn::AINoiseEvent&) { Log("group.noise"); }

void TestGroupBehaviour::HandleMessage(const zrn::AIMessage&) { Log("group.message"); }

void TestGroupBehaviour::OnAgentDeleted(zrn::AIAgent&) { Log("group.deleted"); }

const zrn::AIGroupBehaviour::Entry& TestGroupBehaviour::HerbivoresEntry() {
  static const Entry entry =
      Entry::Init("WildHerbivores", &zrn::MakeAIClass<zrn::AIGroupBehaviourData, TestGroupBehaviourData>,
                  &zrn::MakeAIClass<zrn::AIGroupBehaviour, TestGroupBehaviour>);
  return entry;
}

// Two activities share this class, so the entry's name tells them apart in the log, as in
// "Path.start".
void TestActivity::Simulate(float) { Log(entry_.name + ".simulate"); }

void TestActivity::Start() { Log(entry_.name + ".start"); }

void TestActivity::End() { Log(entry_.name + ".end"); }

const zrn::AIActivity::Entry& TestActivity::IdleStandEntry() {
  // A lambda stands in for MakeAIClass because the constructor needs the entry. It calls this same
  // function, so it must not run until the static is built: entering a static's initialisation
  // again from within is undefined.
  static const Entry entry =
      Entry::Init("IdleStand", &zrn::MakeAIClass<zrn::AIActivityData, zrn::AIActivityData>,
                  [] { return std::unique_ptr<zrn::AIActivity>(new TestActivity(IdleStandEntry())); });
  return entry;
}

const zrn::AIActivity::Entry& TestActivity::PathEntry() {
  static const Entry entry = Entry::Init("Path", &zrn::MakeAIClass<zrn::AIActivityData, zrn::AIActivityData>,
                                         [] { return std::unique_ptr<zrn::AIActivity>(new TestActivity(PathEntry())); });
  return entry;
}

AiAgentFixture::AiAgentFixture() {
  Calls().clear();
  // A fixed seed makes random choices the same in every run.
  GlobalRandomGenerator().SetSeed(20261231);
  // The world gets plain pointers to members of the fixture, which therefore have to outlive it.
  zrn::AIWorldLinks links;
  links.clock = &clock_;
  links.players = &players_;
  links.sounds = &sounds_;
  world_ = std::make_unique<zrn::AIWorld>(links);
  world_->Activities().Register(TestActivity::IdleStandEntry());
  world_->Activities().Register(TestActivity::PathEntry());
  world_->Behaviours().Register(TestBehaviour::IdleEntry());
  world_->Behaviours().Register(TestBehaviour::CalmEntry());
  world_->HighLevelBehaviours().Register(TestHL::ZombieEntry());
  world_->HighLevelBehaviours().Register(TestHL::DeerEntry());
  world_->GroupBehaviours().Register(TestGroupBehaviour::HerbivoresEntry());
  world_->RegisterType(AiRegistry::kTargetSystem, "Simple");
}

AiAgentFixture::~AiAgentFixture() {
  // The characters are declared after the world and would be destroyed before it, while its agents
  // still refer to them, so the world goes first. The log is cleared afterwards to drop calls
  // logged on the way down.
  world_.reset();
  Calls().clear();
}

const ParamEntry& AiAgentFixture::Parse(const std::string& text) {
  // The counter gives each text its own file: config0.cpp, config1.cpp and so on.
  const std::string path = dir_.Write("config" + std::to_string(parsed_++) + ".cpp", text).string();
  // Held by pointer, so references into earlier configurations survive when the vector grows.
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(path.c_str()), LSOK);
  return config;
}

// Template parses a configuration too, so after it this searches the template's text and no longer
// the one parsed before.
const ParamEntry& AiAgentFixture::ClassAt(const std::string& path) {
  const ParamEntryPtr entry = configs_.back()->FindClassByPath(path.c_str());
  EXPECT_TRUE(entry) << path;
  return *entry;
}

// The idle text lands inside BehaviourIdle, so "refuseExit = 1;" makes that behaviour refuse to
// exit. A name used before in the same world returns the earlier template, and the new text is
// then ignored.
zrn::AIAgentTemplate& AiAgentFixture::Template(const std::string& name, const std::string& extra,
                                               const std::string& idleBehaviour) {
  Parse("class " + name + "Type { class AIAgentTemplate {\n name = \"" + name +
        "\"; teamName = \"Infected\"; HeadLookBoneName = \"head\";\n"
        " class BehaviourHLZombie {\n class SlotIdle { class BehaviourIdle { " + idleBehaviour +
        " }; };\n class SlotCalm { class BehaviourCalm {}; };\n };\n" + extra + "\n}; };\n");
  zrn::AIAgentTemplate* const made = world_->Templates().FromConfig(ClassAt(name + "Type/AIAgentTemplate"));
  EXPECT_NE(made, nullptr);
  return *made;
}

zrn::AIAgent& AiAgentFixture::Agent(zrn::AIAgentTemplate& agentTemplate, const Vector3& position) {
  // The fixture owns the character and the agent refers to it; holding it by pointer keeps that
  // reference valid as more are added.
  TestCharacter& character = *characters_.emplace_back(std::make_unique<TestCharacter>());
  character.position = position;
  return *world_->CreateAgent(agentTemplate, character);
}

TestCharacter& AiAgentFixture::CharacterOf(const zrn::AIAgent& agent) {
  // The cast holds because Agent gives its agents no other kind of character.
  return static_cast<TestCharacter&>(agent.Character());
}

void AiAgentFixture::Step(zrn::AIAgent& agent, float dt) {
  // Seconds become whole milliseconds, cut off: 0.5 takes the clock from 1000 to 1500, and a step
  // under 1 ms leaves it still. The clock moves first, so the agent already sees the new time.
  clock_.now += static_cast<int64_t>(dt * 1000.0f);
  agent.Simulate(dt);
}

}  // namespace ai_agent_test
