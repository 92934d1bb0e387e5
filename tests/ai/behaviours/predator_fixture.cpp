#include "tests/ai/behaviours/predator_fixture.h"

#include "ai/agent/ai_target_system.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace predator_test {

PredatorBehaviourTest::PredatorBehaviourTest() {
  // These five types fill the eight slots of the wolf's template, where their names carry the
  // prefix Behaviour. They are registered here so that they are known before a template that names
  // them is read.
  for (const char* behaviour : {"Idle", "GoToTarget", "Hunt", "Siege", "Fireplace"}) {
    world_->RegisterType(AiRegistry::kBehaviour, behaviour);
  }
  world_->RegisterType(AiRegistry::kHighLevelBehaviour, "Predator");
  world_->RegisterType(AiRegistry::kGroupBehaviour, "Predators");
}

zrn::AIAgentTemplate& PredatorBehaviourTest::WolfTemplate(const WolfLines& lines) {
  // The counter goes up only when the file is written below, so class and file share a number:
  // Wolf0 is in wolf0.cpp, and the next template cannot clash with it.
  const std::string name = "Wolf" + std::to_string(parsed_);
  // No slot answers to the grazing mode, and a test relies on that gap. Alert levels given by the
  // caller replace the three default ones; they are not added to them.
  const std::string text =
      "class " + name + "Type { class AIAgentTemplate {\n name = \"" + name +
      "\"; teamName = \"Animals\"; HeadLookBoneName = \"\";\n class BehaviourHLPredator {\n" + lines.hl +
      "\n class SlotCalmResting { class BehaviourIdle {}; };"
      " class SlotCalmTravelling { class BehaviourGoToTarget {}; };"
      " class SlotAttracted { class BehaviourGoToTarget {}; };"
      " class SlotScared { class BehaviourGoToTarget {}; };"
      " class SlotEating { class BehaviourIdle {}; };"
      " class SlotHunting { class BehaviourHunt { " + lines.hunt + " }; };"
      " class SlotSiege { class BehaviourSiege { " + lines.siege + " }; };"
      " class SlotFireplace { class BehaviourFireplace { " + lines.fireplace + " }; };\n"
      " class AlertSystem { " +
      (lines.alertLevels.empty() ? std::string(" class Calm { maxAlertValue = 10; dropSpeed = 100; dropDelay = 0; };"
                                               " class Alerted { maxAlertValue = 20; dropSpeed = 100; dropDelay = 0; };"
                                               " class AlertedExtra { maxAlertValue = 30; dropSpeed = 100;"
                                               " dropDelay = 0; };")
                                 : lines.alertLevels) +
      " };\n"
      " };\n class TargetSystemSimple {};\n}; };\n";
  const std::string path = dir_.Write("wolf" + std::to_string(parsed_++) + ".cpp", text).string();
  // The list holds pointers, so this reference stays good when later templates make the list grow.
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  EXPECT_EQ(config.Parse(path.c_str()), LSOK);
  zrn::AIAgentTemplate* const made =
      world_->Templates().FromConfig(*config.FindClassByPath((name + "Type/AIAgentTemplate").c_str()));
  EXPECT_TRUE(made != nullptr && made->valid) << (made != nullptr && !made->errors.empty() ? made->errors.front() : "");
  return *made;
}

zrn::AIAgent& PredatorBehaviourTest::Wolf(zrn::AIAgentTemplate& agentTemplate, const Vector3& position) {
  zrn::AIAgent& agent = Infected(agentTemplate, position);
  Ref<LightAI> body = Make("Standing");
  // The controller is built on the body before the Ref is moved away; the list then keeps that
  // body alive for it.
  StandInOf(agent).controller = std::make_unique<zrn::EntityController>(*body);
  bodies_.push_back(std::move(body));
  return agent;
}

::Entity& PredatorBehaviourTest::SeenPerson(zrn::AIAgent& wolf, const Vector3& position) {
  ::Entity& person = Player(position);
  zrn::AINoiseEvent noise;
  noise.position = position;
  noise.team = 2;
  noise.time = clock_.now;
  noise.strength = 1.0f;
  // The noise goes straight into the target system, so the person is known before any step. It
  // holds the position of this moment; tests move the person later through perception_.
  wolf.TargetSystem()->AddNoise(noise, &person);
  return person;
}

void PredatorBehaviourTest::LoadPackTemplates(const std::string& packLines, const std::string& more) {
  // The pack's one activity lasts until 24 and names the zone kind "Rest", which has to match the
  // kind that Pack() gives its zones. packLines go inside the class Pack, while more adds classes
  // beside it.
  const std::string text = std::string("class AIParams { class AgentTeams {"
                           " TeamList[] = {\"Infected\", \"Animals\", \"Players\"};"
                           " class Infected { friends[] = {\"Infected\"}; };"
                           " class Animals { friends[] = {\"Animals\"}; }; }; };") +
                           "\nclass GroupBehaviourTemplates {\n class Pack { type = \"Predators\"; " + packLines +
                           " class LifeCycleDayTime { class Activity1 { endTimeMin = 24; endTimeMax = 24;"
                           " zoneType = \"Rest\"; }; }; };\n" + more + "\n};\n";
  const std::string path = dir_.Write("packs" + std::to_string(parsed_++) + ".cpp", text).string();
  auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
  ASSERT_EQ(config.Parse(path.c_str()), LSOK);
  world_->LoadAIParams(config);
}

zrn::BehaviourGroupPredators& PredatorBehaviourTest::Pack(size_t wolves, const Vector3& at, const char* templateName) {
  if (packWolf_ == nullptr) packWolf_ = &WolfTemplate(packWolfLines_);
  zrn::AIGroup& group = world_->CreateGroupOfTemplate(zrn::AINameId(templateName));
  auto* const pack = dynamic_cast<zrn::BehaviourGroupPredators*>(group.Behaviour());
  EXPECT_NE(pack, nullptr) << templateName;
  Ref<Territory> territory(new Territory);
  // Two zones of 30 m radius with centres 300 m apart leave 240 m between their edges, so a wolf
  // cannot be in both.
  for (const Vector3& centre : {at, at + Vector3(300, 0, 0)}) {
    Ref<Territory::Zone> zone(new Territory::Zone);
    zone->kindId = zrn::AINameId("Rest");
    zone->centre = centre;
    zone->radius = 30.0f;
    territory->zones.push_back(zone);
  }
  pack->SetTerritory(territory);
  for (size_t i = 0; i < wolves; ++i) {
    zombie_behaviour_test::InfectedStandIn& standIn =
        *standIns_.emplace_back(std::make_unique<zombie_behaviour_test::InfectedStandIn>());
    standIn.position = at + Vector3(3.0f * static_cast<float>(i), 0, 0);
    Ref<LightAI> body = Make("Standing");
    standIn.controller = std::make_unique<zrn::EntityController>(*body);
    bodies_.push_back(std::move(body));
    zrn::AIAgent& agent = *world_->CreateAgentInGroup(group, *packWolf_, standIn);
    agent.OnPlaced(standIn.Transform());
  }
  return *pack;
}

::Entity& PredatorBehaviourTest::Creature(const Vector3& position) {
  Ref<LightAI> body = Make("Standing");
  ::Entity& entity = *body;
  bodies_.push_back(std::move(body));
  perception_.Adopt(entity, {.position = position, .team = -1, .creature = true});
  return entity;
}

void PredatorBehaviourTest::StepPack(zrn::BehaviourGroupPredators& pack, float dt) {
  // The clock counts milliseconds, so 0.1 s adds 100. It moves once and first, giving the wolves
  // and the pack the same time; the wolves step before the pack so that the pack works on what
  // they have just done.
  clock_.now += static_cast<int64_t>(dt * 1000.0f);
  for (zrn::AIAgent* const agent : pack.Agents()) agent->Simulate(dt);
  pack.Simulate(dt);
}

}  // namespace predator_test
