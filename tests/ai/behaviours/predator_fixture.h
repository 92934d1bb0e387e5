#pragma once
// The infected's world with the pack animals' classes too: a wolf's
// template ("Predator", every slot filled, three alert levels that fall
// fast), wolves the test places, and players and prey that are real world
// entities seen through the perception the test fills.

#include <string>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_group.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/predators_group.h"
#include "ai/territory.h"
#include "tests/ai/behaviours/zombie_behaviour_fixture.h"

namespace predator_test {

// Extra keys of the template's classes.
struct WolfLines {
  std::string hl = {};
  std::string hunt = {};
  std::string siege = {};
  std::string fireplace = {};
  // The levels' body; empty: three levels that fall fast.
  std::string alertLevels = {};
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

  // The group templates (class bodies inside "GroupBehaviourTemplates");
  // "Pack" is a pack resting all day, with the lines given.
  void LoadPackTemplates(const std::string& packLines = "", const std::string& more = "");
  // A pack of that template with wolves spaced 3 m apart along x from the
  // position, in a territory of a rest zone there and a far zone 300 m on.
  zrn::BehaviourGroupPredators& Pack(size_t wolves, const Vector3& at = {}, const char* templateName = "Pack");
  zrn::AIGroup& GroupOf(zrn::BehaviourGroupPredators& pack) { return *pack.Group(); }
  // A creature of the world there (a deer of no team: bitten, no person).
  ::Entity& Creature(const Vector3& position);
  // Every wolf steps, then the pack.
  void StepPack(zrn::BehaviourGroupPredators& pack, float dt);
  // Wolf i's current low-level behaviour as that class; null otherwise.
  template <typename Behaviour>
  static Behaviour* RunningAs(const zrn::AIAgent& agent) {
    zrn::AIBehaviour* const behaviour = agent.CurrentBehaviour();
    return behaviour != nullptr && behaviour->GetFactoryEntry() == &Behaviour::FactoryEntry()
               ? static_cast<Behaviour*>(behaviour)
               : nullptr;
  }

  // The pack's wolves' template lines, read at the first pack.
  WolfLines packWolfLines_;
  zrn::AIAgentTemplate* packWolf_ = nullptr;
};

}  // namespace predator_test
