#include "unitai/radio/radio_message_task.h"

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "missions/tasks/tasks_archive.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"

namespace radio_message_task {
namespace {

AIBrain* BrainOf(AITeamMember* member) { return member != nullptr ? member->GetBrain() : nullptr; }

}  // namespace
}  // namespace radio_message_task

AIBrain* RadioMessageTaskBase::SendingUnit() const {
  return task_ ? radio_message_task::BrainOf(task_->GetSender()) : nullptr;
}

AIBrain* RadioMessageTaskBase::ReceivingUnit() const {
  return task_ ? radio_message_task::BrainOf(task_->GetOwner()) : nullptr;
}

RString RadioMessageTaskBase::Sentence(SentenceParams& params, AIBrain* member, const char* key) const {
  if (GetSender() == nullptr || member == nullptr) return RString();
  params.push_back(Ref<SentenceParam>(new SentenceParamTeamMember(member->GetPerson())));
  const AITaskType* const type = task_->GetType();
  return type != nullptr ? type->GetConfigString(key) : RString();
}

LSError RadioMessageTaskBase::SerializeTaskLink(ParamArchive& archive) {
  LLink<Task> link(task_.Get());
  if (const LSError e = tasks_archive::TaskLink(archive, "Task", link); e != LSOK) return e;
  if (archive.IsLoading() && archive.GetPass() == 2) {
    Task* const task = link.Get();
    task_ = task != nullptr && task->GetClassName() == &AITask::kClassName ? static_cast<AITask*>(task) : nullptr;
  }
  return LSOK;
}

RString RadioMessageTask::PrepareSentence(SentenceParams& params) const {
  return Sentence(params, ReceivingUnit(), "SendTask");
}

void RadioMessageTask::OnTransmitted(int32_t) {
  if (GetSpeakingUnit() == nullptr || !task_) return;
  if (AITeamMember* const receiver = task_->GetOwner()) receiver->AddTask(task_);
}

LSError RadioMessageTask::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  ParamArchive child;
  if (archive.IsSaving()) {
    if (!task_) return LSOK;
    if (!archive.OpenSubclass("Task", child)) return archive.OnError(LSStructure, "Task");
  } else if (!archive.OpenSubclass("Task", child)) {
    return LSOK;
  }
  if (archive.IsLoading() && archive.GetPass() == 1) task_ = new AITask();
  const LSError result = task_ ? task_->Serialize(child) : LSOK;
  archive.CloseSubclass(child);
  return result;
}

RString RadioMessageTaskReceived::PrepareSentence(SentenceParams& params) const {
  return Sentence(params, SendingUnit(), "SendTaskReceived");
}

LSError RadioMessageTaskReceived::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  return SerializeTaskLink(archive);
}

RString RadioMessageTaskResult::PrepareSentence(SentenceParams& params) const {
  return Sentence(params, SendingUnit(), sentence_.CStr());
}

void RadioMessageTaskResult::OnTransmitted(int32_t) {
  if (GetSpeakingUnit() == nullptr || !task_ || SendingUnit() == nullptr) return;
  task_->SetState(state_);
  task_->SetResult(result_);
}

LSError RadioMessageTaskResult::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  if (const LSError e = SerializeTaskLink(archive); e != LSOK) return e;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    RString stateName = TaskStateName(state_);
    if (const LSError e = SerializeWithDefault(archive, "state", stateName); e != LSOK) return e;
    if (archive.IsLoading()) {
      const int32_t state = TaskStateFromName(stateName.CStr());
      state_ = state == EnumNameTable::kNotFound ? TSNone : state;
    }
    return SerializeWithDefault(archive, "sentence", sentence_);
  }
  return LSOK;
}
