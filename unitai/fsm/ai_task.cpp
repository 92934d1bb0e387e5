/*
 * Runs one task: a scripted machine of a given kind, stepped for the member that holds it, which
 * also evaluates the kind's description and destination expressions. CanEvaluate() stands before
 * both uses, so a task without a kind, a machine or a needed host does nothing. On load the kind
 * and machine come back in the first pass, through the member set on the archive, and the owner in
 * the second. Destinations are converted by a reader function installed at run time.
 */
#include "unitai/fsm/ai_task.h"

#include <utility>

#include "config/param_archive.h"
#include "core/math/vector3.h"
#include "entities/archive_defaults.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_value.h"
#include "unitai/ai_brain.h"
#include "unitai/ai_team_member.h"

namespace ai_task {
namespace {

TaskPositionReader& PositionReader() {
  // Null until a reader is installed; ReadScriptPosition() then gives false for any value.
  static TaskPositionReader reader = nullptr;
  return reader;
}

Task* CreateEmpty() { return new AITask(); }

// The owner's reference as a member class.
LSError OwnerRef(ParamArchive& archive, TeamMemberLink& owner) {
  ParamArchive child;
  if (archive.IsSaving()) {
    AITeamMember* const member = owner.Resolve();
    // Without an owner no "owner" class is written, and a load that finds none leaves the link as
    // it was.
    if (member == nullptr) return LSOK;
    if (!archive.OpenSubclass("owner", child)) return archive.OnError(LSStructure, "owner");
    if (const LSError e = member->SaveRef(child); e != LSOK) return e;
    archive.CloseSubclass(child);
    return LSOK;
  }
  // The reference leads through another object, a person and its brain, so it is looked up in the
  // second pass.
  if (archive.GetPass() != 2) return LSOK;
  if (!archive.OpenSubclass("owner", child)) return LSOK;
  owner = TeamMemberLink::To(LoadTeamMemberRef(child));
  archive.CloseSubclass(child);
  return LSOK;
}

}  // namespace
}  // namespace ai_task

TaskPositionReader InstallTaskPositionReader(TaskPositionReader reader) {
  // Hands back the former reader, so a caller can install it again later.
  return std::exchange(ai_task::PositionReader(), reader);
}

bool ReadScriptPosition(Vector3& point, const GameValue& value) {
  const TaskPositionReader reader = ai_task::PositionReader();
  return reader != nullptr && reader(point, value);
}

void InstallUnitTasks() { RegisterTaskClass(AITask::kClassName); }

const TaskClassName AITask::kClassName{"AITask", &ai_task::CreateEmpty, &LoadTaskRef};

AITask::AITask(AITeamMember* owner, AITeamMember* sender, Task* parent, Ref<AITaskType> type,
               std::unique_ptr<AITeamMemberFSMScripted> fsm, float priority)
    : Task(parent, type ? type->GetName() : RString()),
      owner_(TeamMemberLink::To(owner)),
      sender_(TeamMemberLink::To(sender)),
      type_(std::move(type)),
      fsm_(std::move(fsm)),
      priority_(priority) {
  SetMachineHost(owner);
}

AITask::~AITask() = default;

AITeamMember* AITask::GetOwner() const { return owner_.Resolve(); }
AITeamMember* AITask::GetSender() const { return sender_.Resolve(); }

bool AITask::CanEvaluate() const {
  // The machine's variables hang from its host's (the person's or the
  // team's): once the host is gone (an order still on its way to a person
  // deleted meanwhile) nothing runs.
  return type_ && fsm_ != nullptr && (!hostedVariables_ || machineHost_.Resolve() != nullptr);
}

void AITask::SetMachineHost(AITeamMember* member) {
  machineHost_ = TeamMemberLink::To(member);
  // Records whether the machine hangs from a host's variables. If the member is null or has none,
  // CanEvaluate() asks for no living host; otherwise the task stops once the link no longer
  // resolves.
  hostedVariables_ = member != nullptr && member->GetVars() != nullptr;
}

void AITask::Step(AITeamMemberContext& holder) {
  // ended_ is separate from the task's state: a machine may finish while the task is not
  // completed, and it must not be stepped again then either.
  if (!CanEvaluate() || IsTaskCompleted(GetState()) || ended_) return;
  if (fsm_->Update(holder)) {
    // A machine with no state left would start over at its next update.
    ended_ = true;
    running_ = false;
  } else if (fsm_->CurrentState() != FSM::kNoState) {
    // Not while its file is still loading.
    running_ = true;
  }
}

bool AITask::TextOf(const RString& expression, RString& out) const {
  if (!CanEvaluate() || expression.IsEmpty()) return false;
  const GameValue result = fsm_->EvaluateValue(expression.CStr());
  const RString* const text = result.GetStringText();
  // A result that is not text gives false and leaves out untouched.
  if (text == nullptr) return false;
  out = *text;
  return true;
}

// The kind is tested here too, because type_->Description() is evaluated before TextOf() gets to
// call CanEvaluate().
bool AITask::GetDescription(RString& out) const { return type_ && TextOf(type_->Description(), out); }
bool AITask::GetDescriptionShort(RString& out) const { return type_ && TextOf(type_->DescriptionShort(), out); }
bool AITask::GetDescriptionHUD(RString& out) const { return type_ && TextOf(type_->DescriptionHUD(), out); }

bool AITask::GetDestination(Vector3& out) const {
  // CanEvaluate() goes first, as it proves type_ is set before it is used.
  if (!CanEvaluate() || type_->Destination().IsEmpty()) return false;
  const GameValue result = fsm_->EvaluateValue(type_->Destination().CStr());
  if (result.GetType() != GameArray) return false;
  return ReadScriptPosition(out, result);
}

LSError AITask::Serialize(ParamArchive& archive) {
  if (const LSError e = Task::Serialize(archive); e != LSOK) return e;
  if (const LSError e = ai_task::OwnerRef(archive, owner_); e != LSOK) return e;
  // Not repeated in the second pass: that would replace the machine and lose the state "FSM" gave
  // it in the first.
  if (archive.IsSaving() || archive.GetPass() == 1) {
    RString typeName = type_ ? type_->ClassName() : RString();
    if (const LSError e = SerializeWithDefault(archive, "type", typeName); e != LSOK) return e;
    if (archive.IsLoading()) {
      auto* const member = static_cast<AITeamMember*>(archive.GetParam(kArchiveTeamMemberParam));
      AITaskType* const known = member != nullptr && !typeName.IsEmpty() ? member->FindTaskType(typeName.CStr())
                                                                         : nullptr;
      // Null when there is no member or it lacks this kind. The task then stays in the list, but
      // without a machine Step() passes it over.
      type_ = known;
      fsm_.reset();
      if (known != nullptr) {
        fsm_ = std::make_unique<AITeamMemberFSMScripted>(known->GetFSMType(),
                                                         CurrentEntityWorld().GetMissionNamespace(),
                                                         member->GetVars());
        // The machine was just built on this member's variables, so this member is its host,
        // though owner_ is not read until the second pass.
        SetMachineHost(member);
      }
    }
  }
  if (fsm_ != nullptr && (archive.IsSaving() || archive.Exists("FSM"))) {
    if (const LSError e = archive.SerializeObject("FSM", *fsm_, 1); e != LSOK) return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "priority", priority_, 0.0f); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "running", running_, false); e != LSOK) return e;
  return SerializeWithDefault(archive, "ended", ended_, false);
}

LSError AITask::SerializeTypeName(ParamArchive& archive) {
  if (const LSError e = Task::SerializeTypeName(archive); e != LSOK) return e;
  // Writes what LoadTaskRef() reads: task 4 of an agent gives "Agent", the person's "oid" and
  // "taskId" 4, side by side. Without an owner there is no member entry, and the reference loads
  // as null.
  if (AITeamMember* const member = GetOwner()) {
    if (const LSError e = member->SaveRef(archive); e != LSOK) return e;
  }
  int32_t taskId = GetId();
  return SerializeWithDefault(archive, "taskId", taskId, -1);
}

Task* LoadTaskRef(ParamArchive& archive) {
  AITeamMember* const member = LoadTeamMemberRef(archive);
  if (member == nullptr) return nullptr;
  int32_t taskId = -1;
  // A missing id reads as -1, which matches no task numbered by AddTask(), since that count starts
  // at 0.
  if (SerializeWithDefault(archive, "taskId", taskId, -1) != LSOK) return nullptr;
  return member->FindTaskById(taskId);
}
