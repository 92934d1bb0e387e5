#pragma once
// The infected's world with the pack animals' classes too: a wolf's
// template ("Predator", every slot filled, three alert levels that fall
// fast), wolves the test places, and players and prey that are real world
// entities seen through the perception the test fills.

#include <string>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

namespace predator_test {

// Extra keys of the template's classes.
struct WolfLines {
  std::string hl = {};
  std::string hunt = {};
  std::string siege = {};
  std::string fireplace = {};
};

class PredatorBehaviourTest : public zombie_behaviour_test::ZombieBehaviourTest {
 protected:
  PredatorBehaviourTest();

  zrn::AIAgentTemplate& WolfTemplate(const WolfLines& lines = {});
  // Placed facing +z; with a controller the test reads.
  zrn::AIAgent& Wolf(zrn::AIAgentTemplate& agentTemplate, const Vector3& position = {});
  static zrn::AIBehaviourHLPredator& HLOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourHLPredator&>(*agent.HighLevelBehaviour());
  }
  static int32_t RunningSlot(const zrn::AIAgent& agent) {
    return agent.CurrentBehaviour() != nullptr ? agent.CurrentBehaviour()->SlotId() : -1;
  }
  // A living person there that the wolf has seen.
  ::Entity& SeenPerson(zrn::AIAgent& wolf, const Vector3& position);
};

}  // namespace predator_test
