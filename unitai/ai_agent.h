#pragma once
// The AI unit every person is paired with: a brain that is also a member
// of a team, with what it knows of other objects and the phase of its
// expensive think step. Made for each new person with an identity chosen
// from the configuration; a loaded unit takes its identity from the save.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/time.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"
#include "unitai/targets/target_knowledge.h"

class AIUnitInfo;
class PersonBrain;

class AIAgent final : public AIBrain, public AITeamMember {
 public:
  // With a person an identity is chosen (seeded by a fresh draw) and
  // applied; without one (a unit being loaded) none is.
  explicit AIAgent(Person* person);
  ~AIAgent() override;

  static constexpr const char* kAgentType = "Agent";

  // The identity the configuration gives the person for the unit's seed.
  static AIUnitInfo AssignIdentity(const Person& person, int32_t seed);

  const char* GetAgentType() const override { return kAgentType; }
  // "Agent 0x..." with the agent's address; "<No person>" without one.
  RString GetDebugName() const override;
  RString GetDebugText() const override { return GetDebugName(); }
  AITeamMember* GetTeamMember() override { return this; }
  AIAgent* GetAgent() override { return this; }
  AIBrain* GetBrain() override { return this; }
  Person* GetPerson() const override { return AIBrain::GetPerson(); }

  // The person's target side; UNKNOWN without a person.
  UnitSide GetSide() const override;
  bool IsEnemy(UnitSide side) const override;
  bool IsFriendly(UnitSide side) const override;
  bool IsNeutral(UnitSide) const override { return false; }
  // The person's object id × 233; 0 without a person.
  uint64_t GetUnitKey() const override;
  bool IsInCargo() const override { return GetState() == UnitState::Cargo; }
  void SetInCargo(bool inCargo) override;

  int32_t ExpensiveThinkFrac() const { return expensiveThinkFrac_; }
  Time ExpensiveThinkTime() const { return expensiveThinkTime_; }
  const std::vector<std::unique_ptr<TargetKnowledge>>& TargetKB() const { return targetKB_; }
  TargetKnowledge& AddTargetKnowledge();

  // The brain's keys, the team member's, then "teamMemberType",
  // "expensiveThinkFrac", "expensiveThinkTime" and "targetKB". A "Brain"
  // saved before units had kinds (no "agentType") loads as the plain
  // record it is; an unknown kind is refused.
  LSError Serialize(ParamArchive& archive) override;

 private:
  LSError SerializeAgent(ParamArchive& archive);

  std::vector<std::unique_ptr<TargetKnowledge>> targetKB_;
  Time expensiveThinkTime_;
  int32_t expensiveThinkFrac_ = 0;
  bool plainRecordLoaded_ = false;
};

// The person brain factory of the composition root: an agent for every
// person.
std::unique_ptr<PersonBrain> MakeAgentForPerson(Person& person);
