#pragma once
// The AI benchmarks' idle agents: a behaviour that only counts its time,
// kept by a high-level behaviour that starts it in its one slot "Idle".
// Their names ("BenchIdle", "BenchKeepIdle") stay clear of the real
// behaviours a benchmark's world may register beside them.

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "config/param_entry.h"

namespace ai_bench {

class IdleBehaviour final : public zrn::AIBehaviour {
 public:
  const Entry* GetFactoryEntry() const override { return &Self(); }
  void Simulate(float dt) override { idle_ += dt; }
  static const Entry& Self() {
    static const Entry entry = Entry::Init("BenchIdle", &zrn::MakeAIClass<zrn::AIBehaviourData, zrn::AIBehaviourData>,
                                           &zrn::MakeAIClass<zrn::AIBehaviour, IdleBehaviour>);
    return entry;
  }

 private:
  float idle_ = 0.0f;
};

class KeepIdleData final : public zrn::AIBehaviourHLData {
 public:
  void Load(const ParamEntry& hlClass, zrn::AIWorld& world, zrn::AIAgentTemplate& agentTemplate) override {
    LoadSlot("Idle", hlClass, world, agentTemplate);
  }
};

class KeepIdle final : public zrn::AIBehaviourHL {
 public:
  void Start() override {
    agent_->SetNextBehaviour(CreateBehaviourForSlot(zrn::AINameId("Idle")));
    agent_->SwitchBehaviourNow();
  }
  static const Entry& Self() {
    static const Entry entry = Entry::Init("BenchKeepIdle", &zrn::MakeAIClass<zrn::AIBehaviourHLData, KeepIdleData>,
                                           &zrn::MakeAIClass<zrn::AIBehaviourHL, KeepIdle>);
    return entry;
  }
};

}  // namespace ai_bench
