#include "tests/ai/behaviours/predator_fixture.h"

#include "ai/agent/ai_target_system.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace predator_test {

PredatorBehaviourTest::PredatorBehaviourTest() {
  for (const char* behaviour : {"Idle", "GoToTarget", "Hunt", "Siege", "Fireplace"}) {
    world_->RegisterType(AiRegistry::kBehaviour, behaviour);
  }
  world_->RegisterType(AiRegistry::kHighLevelBehaviour, "Predator");
}

zrn::AIAgentTemplate& PredatorBehaviourTest::WolfTemplate(const WolfLines& lines) {
  const std::string name = "Wolf" + std::to_string(parsed_);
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
      " class AlertSystem { class Calm { maxAlertValue = 10; dropSpeed = 100; dropDelay = 0; };"
      " class Alerted { maxAlertValue = 20; dropSpeed = 100; dropDelay = 0; };"
      " class AlertedExtra { maxAlertValue = 30; dropSpeed = 100; dropDelay = 0; }; };\n"
      " };\n class TargetSystemSimple {};\n}; };\n";
  const std::string path = dir_.Write("wolf" + std::to_string(parsed_++) + ".cpp", text).string();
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
  wolf.TargetSystem()->AddNoise(noise, &person);
  return person;
}

}  // namespace predator_test
