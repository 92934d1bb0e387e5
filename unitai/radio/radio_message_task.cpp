/*
 * Three messages take a task through its life over the radio: the order, the acknowledgement and
 * the result. Each builds its sentence from the task type's configuration, with the other side's
 * person as first parameter and any task values after it. The task itself changes only on
 * delivery: the order adds it to its owner, and the result sets its state and value. The order
 * saves the whole task, while the other two save a link to it.
 */
#include "unitai/radio/radio_message_task.h"

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "entities/person.h"
#include "exprscript/game_value_archive.h"
#include "missions/tasks/tasks_archive.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"

namespace radio_message_task {
namespace {

AIBrain* BrainOf(AITeamMember* member) { return member != nullptr ? member->GetBrain() : nullptr; }

}  // namespace
}  // namespace radio_message_task

// The task's sender, whichever way the message goes: in a result he is the one addressed, and the
// task's owner speaks.
AIBrain* RadioMessageTaskBase::SendingUnit() const {
  return task_ ? radio_message_task::BrainOf(task_->GetSender()) : nullptr;
}

AIBrain* RadioMessageTaskBase::ReceivingUnit() const {
  return task_ ? radio_message_task::BrainOf(task_->GetOwner()) : nullptr;
}

// Adds the member as a parameter and returns the sentence configured under `key`. It is empty when
// either side is missing or the task has no type.
RString RadioMessageTaskBase::Sentence(SentenceParams& params, AIBrain* member, const char* key) const {
  if (GetSender() == nullptr || member == nullptr) return RString();
  params.push_back(Ref<SentenceParam>(new SentenceParamTeamMember(member->GetPerson())));
  // `member` must come from SendingUnit or ReceivingUnit: both need a task, so a non-null member
  // means task_ is set.
  const AITaskType* const type = task_->GetType();
  return type != nullptr ? type->GetConfigString(key) : RString();
}

LSError RadioMessageTaskBase::SerializeTaskLink(ParamArchive& archive) {
  LLink<Task> link(task_.Get());
  if (const LSError e = tasks_archive::TaskLink(archive, "Task", link); e != LSOK) return e;
  if (archive.IsLoading() && archive.GetPass() == 2) {
    Task* const task = link.Get();
    // The link resolves on the second pass. The cast holds only for an exact AITask, so any other
    // kind of task leaves the message without one.
    task_ = task != nullptr && task->GetClassName() == &AITask::kClassName ? static_cast<AITask*>(task) : nullptr;
  }
  return LSOK;
}

void RadioMessageTaskBase::AddValueParams(SentenceParams& params, const GameValue& value, AIBrain* speaking,
                                          AIBrain* addressed) {
  Object* const a = speaking != nullptr ? speaking->GetPerson() : nullptr;
  Object* const b = addressed != nullptr ? addressed->GetPerson() : nullptr;
  // An array is spread one level deep: [5, [1, 2]] adds two parameters, the second still an array,
  // and an empty array adds none. Any other value adds exactly one.
  if (value.GetType() != GameArray) {
    params.push_back(Ref<SentenceParam>(new SentenceParamGameValue(value, a, b)));
    return;
  }
  const GameArrayType& items = value.GetArray();
  for (int i = 0; i < items.Size(); ++i) params.push_back(Ref<SentenceParam>(new SentenceParamGameValue(items[i], a, b)));
}

RString RadioMessageTask::PrepareSentence(SentenceParams& params) const {
  const RString sentence = Sentence(params, ReceivingUnit(), "SendTask");
  // The same conditions as in Sentence, so values are never added without the member in front of
  // them.
  if (GetSender() != nullptr && ReceivingUnit() != nullptr) AddValueParams(params, params_, SendingUnit(), ReceivingUnit());
  return sentence;
}

void RadioMessageTask::OnTransmitted(int32_t) {
  if (GetSpeakingUnit() == nullptr || !task_) return;
  // Only here does the owner get the task; an order that is cancelled never reaches him.
  if (AITeamMember* const receiver = task_->GetOwner()) receiver->AddTask(task_);
}

LSError RadioMessageTask::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  ParamArchive child;
  if (archive.IsSaving()) {
    // Without a task the parameters are not saved either, and loading likewise stops when the
    // class is absent.
    if (!task_) return LSOK;
    if (!archive.OpenSubclass("Task", child)) return archive.OnError(LSStructure, "Task");
  } else if (!archive.OpenSubclass("Task", child)) {
    return LSOK;
  }
  // Made once, on the first pass; the second pass reads into the same object.
  if (archive.IsLoading() && archive.GetPass() == 1) task_ = new AITask();
  const LSError result = task_ ? task_->Serialize(child) : LSOK;
  // Closed before the result is checked, so a failed read does not leave the class open.
  archive.CloseSubclass(child);
  if (result != LSOK) return result;
  if (archive.IsSaving() && params_.IsNull()) return LSOK;
  return SerializeValueMember(archive, "Params", params_);
}

RString RadioMessageTaskReceived::PrepareSentence(SentenceParams& params) const {
  return Sentence(params, SendingUnit(), "SendTaskReceived");
}

LSError RadioMessageTaskReceived::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  return SerializeTaskLink(archive);
}

RString RadioMessageTaskResult::PrepareSentence(SentenceParams& params) const {
  // The message carries its own configuration key, so different outcomes can be worded
  // differently.
  const RString sentence = Sentence(params, SendingUnit(), sentence_.CStr());
  if (GetSender() != nullptr && SendingUnit() != nullptr) AddValueParams(params, result_, ReceivingUnit(), SendingUnit());
  return sentence;
}

void RadioMessageTaskResult::OnTransmitted(int32_t) {
  // Until this point the task keeps its former state, even though the report is already queued.
  if (GetSpeakingUnit() == nullptr || !task_ || SendingUnit() == nullptr) return;
  task_->SetState(state_);
  task_->SetResult(result_);
}

LSError RadioMessageTaskResult::Serialize(ParamArchive& archive) {
  if (const LSError e = RadioMessage::Serialize(archive); e != LSOK) return e;
  if (const LSError e = SerializeTaskLink(archive); e != LSOK) return e;
  if (archive.IsSaving() || archive.GetPass() == 1) {
    // Saved by name, so the number behind a state may change without breaking saves.
    RString stateName = TaskStateName(state_);
    if (const LSError e = SerializeWithDefault(archive, "state", stateName); e != LSOK) return e;
    if (archive.IsLoading()) {
      const int32_t state = TaskStateFromName(stateName.CStr());
      // A name that is not in the table loads as TSNone.
      state_ = state == EnumNameTable::kNotFound ? TSNone : state;
    }
  }
  // Unlike the state and the sentence, the result is read on both load passes; a null one is not
  // written.
  if (!(archive.IsSaving() && result_.IsNull())) {
    if (const LSError e = SerializeValueMember(archive, "Result", result_); e != LSOK) return e;
  }
  if (archive.IsSaving() || archive.GetPass() == 1) return SerializeWithDefault(archive, "sentence", sentence_);
  return LSOK;
}
