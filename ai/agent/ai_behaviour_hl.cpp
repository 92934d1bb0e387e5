/*
 * Turns the slots of a high-level behaviour from configuration into running low-level behaviours.
 * LoadSlot resolves the behaviour class named in a slot to an id, has the world's registry make
 * its data and keeps both in the slot. CreateBehaviourForSlot later uses that id to make the
 * run-time object and hands it a plain pointer to the same data. The slots own that data, so they
 * must outlive the behaviours made from them.
 */
#include "ai/agent/ai_behaviour_hl.h"

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_world.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace zrn {
namespace ai_behaviour_hl {

constexpr size_t kBehaviourPrefixLength = 9;  // "Behaviour"

}  // namespace ai_behaviour_hl

bool AIBehaviourHLData::LoadSlot(const std::string& slotName, const ParamEntry& hlClass, AIWorld& world,
                                 AIAgentTemplate& agentTemplate) {
  if (slotName.size() > kMaxAINameBytes) {
    agentTemplate.ReportError(hlClass, "Error loading AI Template - slot name of %zu bytes refused (at most %zu)",
                              slotName.size(), kMaxAINameBytes);
    return false;
  }
  const std::string className = "Slot" + slotName;
  const ParamEntryPtr slotClass = hlClass.FindEntry(className.c_str());
  if (!slotClass || !slotClass->IsClass()) {
    agentTemplate.ReportError(hlClass, " Error loading AI Template - Missing %s Behaviour Slot.", slotName.c_str());
    return false;
  }
  // The slot joins the list before its behaviour is known. A load that fails further down leaves
  // it there with null data, which CreateBehaviourForSlot checks for.
  auto& slot = *slots.emplace_back(std::make_unique<AIBehaviourSlot>());
  slot.slotId = AINameId(slotName.c_str());
  slot.slotName = slotName;

  const ParamEntryPtr member = slotClass->GetEntryCount() > 0 ? slotClass->GetEntryByIndex(0) : ParamEntryPtr();
  const std::string memberName = member ? member->GetName().CStr() : "";
  // The strict comparison refuses a bare "Behaviour", which would leave an empty name to look up.
  // "BehaviourCalm" has 13 bytes and yields "Calm".
  if (member && memberName.size() > ai_behaviour_hl::kBehaviourPrefixLength && memberName.size() <= kMaxAINameBytes &&
      memberName.find("Behaviour") != std::string::npos) {
    const std::string behaviourName = memberName.substr(ai_behaviour_hl::kBehaviourPrefixLength);
    const int32_t id = AINameId(behaviourName.c_str());
    if (std::unique_ptr<AIBehaviourData> data = world.Behaviours().CreateData(id)) {
      // The type id and the filters go in before LoadSounds, because that call also runs Load.
      data->typeId = id;
      if (const AIPathGraphWorld* const paths = world.PathGraphWorld()) data->pathFilters = paths->Filters();
      data->LoadSounds(*member);
      slot.behaviourData = std::move(data);
      return true;
    }
  }
  agentTemplate.ReportError(hlClass, "Error loading AI Template - Behaviour: %s for Slot: %s is not correct",
                            memberName.c_str(), slotName.c_str());
  return false;
}

const AIBehaviourSlot* AIBehaviourHLData::FindSlot(int32_t slotId) const {
  for (const std::unique_ptr<AIBehaviourSlot>& slot : slots) {
    if (slot->slotId == slotId) return slot.get();
  }
  return nullptr;
}

std::unique_ptr<AIBehaviour> AIBehaviourHL::CreateBehaviourForSlot(int32_t slotId) const {
  if (data_ == nullptr || agent_ == nullptr) return nullptr;
  const AIBehaviourSlot* const slot = data_->FindSlot(slotId);
  if (slot == nullptr || slot->behaviourData == nullptr) return nullptr;
  // Null when no class is registered under the id or its entry has no object factory.
  std::unique_ptr<AIBehaviour> behaviour = agent_->World().Behaviours().CreateObject(slot->behaviourData->typeId);
  if (behaviour == nullptr) return nullptr;
  behaviour->SetSlotId(slotId);
  behaviour->SetData(slot->behaviourData.get());
  return behaviour;
}

}  // namespace zrn
