#include "unitai/fsm/ai_task_orders.h"

#include <memory>

#include "entities/entity_world.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_task.h"
#include "unitai/radio/talk_channel_choice.h"

namespace ai_task_orders {
namespace {

// A task of the kind the owner registered, its machine over the owner's
// variables and the order's variables set in it; null without the kind.
Ref<AITask> MakeTask(AITeamMember& owner, AITeamMember& sender, const AITaskOrder& order) {
  AITaskType* const type = owner.FindTaskType(order.type.CStr());
  if (type == nullptr) return {};
  auto machine = std::make_unique<AITeamMemberFSMScripted>(type->GetFSMType(),
                                                           CurrentEntityWorld().GetMissionNamespace(), owner.GetVars());
  for (const auto& [name, value] : order.variables) machine->SetVariable(name.CStr(), value);
  return Ref<AITask>(new AITask(&owner, &sender, order.parent, type, std::move(machine), order.priority));
}

// The unit that says a member's messages: its brain while it has a person.
AIBrain* SpeakerOf(AITeamMember& member) {
  AIBrain* const brain = member.GetBrain();
  return brain != nullptr && brain->GetPerson() != nullptr && member.GetPerson() != nullptr ? brain : nullptr;
}

}  // namespace
}  // namespace ai_task_orders

AITask* CreateMemberTask(AITeamMember& owner, const AITaskOrder& order) {
  Ref<AITask> task = ai_task_orders::MakeTask(owner, owner, order);
  if (!task || owner.AddTask(task) < 0) return nullptr;
  return task.Get();
}

AITask* SendMemberTask(AITeamMember& sender, AITeamMember& receiver, const AITaskOrder& order) {
  Ref<AITask> task = ai_task_orders::MakeTask(receiver, sender, order);
  if (!task) return nullptr;
  AIBrain* const speaker = ai_task_orders::SpeakerOf(sender);
  AIBrain* const listener = ai_task_orders::SpeakerOf(receiver);
  if (&sender == &receiver || speaker == nullptr || listener == nullptr) {
    return receiver.AddTask(task) >= 0 ? task.Get() : nullptr;
  }
  // The message holds the task until it is said; the value scripts keep
  // of it is a link, null again if the order is never delivered.
  ChooseTalkChannel(*speaker, listener, false, kTalkNoChannel)
      .EnqueueMessage(Ref<RadioMessage>(new RadioMessageTask(task, order.params)));
  return task.Get();
}

bool SendMemberTaskResult(AITask& task, int32_t state, const GameValue& result, const RString& sentence) {
  AITeamMember* const holder = task.GetOwner();
  if (holder == nullptr) return false;
  AITeamMember* const sender = task.GetSender();
  AIBrain* const speaker = ai_task_orders::SpeakerOf(*holder);
  if (sender == nullptr || sender == holder || speaker == nullptr || ai_task_orders::SpeakerOf(*sender) == nullptr) {
    task.SetState(state);
    task.SetResult(result);
    return true;
  }
  ChooseTalkChannel(*speaker, sender->GetBrain(), false, kTalkNoChannel)
      .EnqueueMessage(Ref<RadioMessage>(new RadioMessageTaskResult(Ref<AITask>(&task), state, result, sentence)));
  return true;
}
