/*
 * Gives a team member its tasks: it registers the kinds the member may run, numbers and keeps the
 * tasks it is given, steps their machines, and saves or loads all of this through an archive. A
 * loading task looks its kind up among the registered ones, so the kinds go through the archive
 * before the tasks. A reference to an agent is saved as a kind word and a person's id, and is read
 * back through that person's brain.
 */
#include "unitai/ai_team_member.h"

#include <strings.h>
#include <utility>

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "entities/entity_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "objects/object_references.h"
#include "unitai/ai_brain.h"

namespace ai_team_member {
namespace {

constexpr const char* kAgentKind = "Agent";

RString TextVariable(const GameVarSpace* vars, const char* name) {
  GameValue value;
  if (vars == nullptr || !vars->VarGet(name, value)) return RString();
  const RString* const text = value.GetStringText();
  return text != nullptr ? *text : RString();
}

}  // namespace
}  // namespace ai_team_member

GameVarSpace* AITeamMember::GetVars() const {
  Person* const person = GetPerson();
  return person != nullptr ? &person->Variables() : nullptr;
}

void AITeamMember::BindInto(GameState& state) {
  state.VarSetLocal("_agent", EntityObjectValue(GetPerson()), false, true);
}

void AITeamMember::SimulateTasks() {
  if (tasks_.empty()) return;
  // A machine's code may give, send or drop tasks: step the ones held now.
  const std::vector<Ref<AITask>> held = tasks_;
  // The copied Refs keep each task alive through its step and the loop valid when tasks_ changes;
  // a task dropped meanwhile is still stepped this once.
  for (const Ref<AITask>& task : held) task->Step(*this);
}

RString AITeamMember::GetCallSign() const { return ai_team_member::TextVariable(GetVars(), "callSign"); }

RString AITeamMember::GetCallSignShort() const {
  return ai_team_member::TextVariable(GetVars(), "callSignShort");
}

int32_t AITeamMember::AddTask(Ref<AITask> task) {
  // Tested before anything else, so a refused task uses up no id and leaves the counts alone.
  if (tasks_.size() >= kMaxTasks) {
    LstFThrottled(10.0f, "%s holds %zu tasks already; the task \"%s\" is refused", GetDebugText().CStr(), kMaxTasks,
                  task->GetName().CStr());
    return -1;
  }
  task->SetId(TakeTaskId());
  if (AITaskType* const type = task->GetType()) {
    for (TaskTypeEntry& entry : taskTypes_) {
      // Kinds are matched by address, not by name. Without a matching entry only the kind's own
      // count below goes up.
      if (entry.type.Get() == type) ++entry.created;
    }
    type->CountCreated();
  }
  tasks_.push_back(std::move(task));
  // The place in tasks_, not the task's id: with 3 tasks held the new one returns 3, whatever id
  // TakeTaskId() gave it.
  return static_cast<int32_t>(tasks_.size()) - 1;
}

int32_t AITeamMember::RegisterTaskType(TaskTypeEntry entry) {
  // The search ignores case, so with "Patrol" registered "patrol" is refused. An entry without a
  // kind is refused too.
  if (!entry.type || FindTaskTypeIndex(entry.type->GetName().CStr()) >= 0) return -1;
  taskTypes_.push_back(std::move(entry));
  return static_cast<int32_t>(taskTypes_.size()) - 1;
}

bool AITeamMember::UnregisterTaskType(const char* name) {
  const int32_t index = FindTaskTypeIndex(name);
  if (index < 0) return false;
  // Later kinds move down by one, so an index returned by RegisterTaskType() before this may now
  // name another kind.
  taskTypes_.erase(taskTypes_.begin() + index);
  return true;
}

int32_t AITeamMember::FindTaskTypeIndex(const char* name) const {
  for (size_t i = 0; i < taskTypes_.size(); ++i) {
    const AITaskType* const type = taskTypes_[i].type.Get();
    // An entry may have no kind, as when a save names one the bank does not know; it is passed
    // over here. A null name is compared as empty text.
    if (type != nullptr && strcasecmp(type->GetName().CStr(), name != nullptr ? name : "") == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

AITaskType* AITeamMember::FindTaskType(const char* name) const {
  const int32_t index = FindTaskTypeIndex(name);
  return index >= 0 ? taskTypes_[static_cast<size_t>(index)].type.Get() : nullptr;
}

AITask* AITeamMember::FindTaskById(int32_t id) const {
  for (const Ref<AITask>& task : tasks_) {
    if (task->GetId() == id) return task.Get();
  }
  return nullptr;
}

void AITeamMember::RegisterAgentTasks(const Person& person) {
  const EntityType* const type = person.GetEntityType();
  if (type == nullptr || !type->GetConfigClass()) return;
  const ParamEntryPtr names = type->GetConfigClass()->FindEntry("agentTasks");
  if (!names || !names->IsArray()) return;
  for (int i = 0; i < names->GetSize(); ++i) {
    // A name the bank does not know is skipped without a message, and a kind registered already is
    // refused by RegisterTaskType(), so it gets no second entry.
    if (Ref<AITaskType> known = AITaskTypeBank::Find(names->GetItem(i).GetValue().CStr())) AddTaskType(known);
  }
}

LSError AITeamMember::SerializeTaskTypes(ParamArchive& archive) {
  const auto resize = [&](int32_t count) { taskTypes_.resize(static_cast<size_t>(count)); };
  const auto one = [&](ParamArchive& item, int32_t index) -> LSError {
    TaskTypeEntry& entry = taskTypes_[static_cast<size_t>(index)];
    ParamArchive typeArchive;
    if (archive.IsSaving() ? !entry.type.IsNull() : item.Exists("type")) {
      if (!item.OpenSubclass("type", typeArchive)) return item.OnError(LSStructure, "type");
      // The name is looked up in the first pass only. If the bank does not know it, the entry
      // stays in the list with a null kind and its "created" count is still read.
      if (item.IsLoading() && item.GetPass() == 1) {
        RString name;
        if (typeArchive.Exists("name") && typeArchive.SerializeString("name", name, 1) == LSOK)
          entry.type = AITaskTypeBank::Find(name.CStr());
      }
      if (entry.type) {
        if (const LSError e = entry.type->Serialize(typeArchive); e != LSOK) return e;
      }
      item.CloseSubclass(typeArchive);
    }
    return SerializeWithDefault(item, "created", entry.created, 0);
  };
  const LSError result =
      SerializeRecordArray(archive, "TaskTypes", static_cast<int32_t>(taskTypes_.size()), "TaskTypes", resize, one);
  return result;
}

LSError AITeamMember::SerializeTasks(ParamArchive& archive) {
  // AITask::Serialize() finds its kind and its machine's variables through this parameter. The
  // former value is put back after the array, so an enclosing load gets its own member again.
  void* const previous = archive.SetParam(this, kArchiveTeamMemberParam);
  const auto resize = [&](int32_t count) {
    tasks_.clear();
    // Empty tasks for the records to load into; each gets its kind and machine in
    // AITask::Serialize().
    for (int32_t i = 0; i < count; ++i) tasks_.push_back(new AITask());
  };
  const auto one = [&](ParamArchive& item, int32_t index) -> LSError {
    // The task reads the parameter from the archive it is handed, which is the record's and not
    // the outer one.
    item.SetParam(this, kArchiveTeamMemberParam);
    return tasks_[static_cast<size_t>(index)]->Serialize(item);
  };
  const LSError result =
      SerializeRecordArray(archive, "Tasks", static_cast<int32_t>(tasks_.size()), "Tasks", resize, one);
  archive.SetParam(previous, kArchiveTeamMemberParam);
  return result;
}

LSError AITeamMember::SerializeMember(ParamArchive& archive) {
  // Must come before the tasks: with no kinds registered yet, FindTaskType() would find none and
  // the tasks would load without kind or machine.
  if (const LSError e = SerializeTaskTypes(archive); e != LSOK) return e;
  if (const LSError e = SerializeTasks(archive); e != LSOK) return e;
  if (const LSError e = archive.SerializeInt("nextTaskId", nextTaskId_, 1); e != LSOK) return e;
  if (archive.IsSaving() ? resources_.Size() > 0 : archive.GetPass() == 1) {
    // An empty list is not written, so the old one is cleared first; a save without "Resources"
    // then leaves the member with none instead of those it had.
    if (archive.IsLoading()) resources_.Clear();
    if (archive.IsSaving() || archive.Exists("Resources")) {
      if (const LSError e = archive.SerializeStringArray("Resources", resources_, 1); e != LSOK) return e;
    }
  }
  return archive.SerializeBool("fromEditor", fromEditor_, 1);
}

LSError AITeamMember::SaveRef(ParamArchive& archive) const {
  RString kind = ai_team_member::kAgentKind;
  if (const LSError e = archive.SerializeString("teamMemberType", kind, 1); e != LSOK) return e;
  int64_t id = 0;
  if (Person* const person = GetPerson()) id = person->GetObjectIdValue();
  // Written even as the null id: a reader tells "no person" from "no entry".
  return archive.SerializeInt64("oid", id, 1);
}

AITeamMember* LoadTeamMemberRef(ParamArchive& archive) {
  if (!archive.Exists("teamMemberType")) return nullptr;
  RString kind;
  if (archive.SerializeString("teamMemberType", kind, 1) != LSOK) return nullptr;
  if (strcasecmp(kind.CStr(), ai_team_member::kAgentKind) != 0) return nullptr;
  Object* const object = ParamArchiveLoadEntityRef(archive);
  // The cast to Person below holds only for this kind of object.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  PersonBrain* const brain = static_cast<Person*>(object)->Brain();
  AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  return unit != nullptr ? unit->GetTeamMember() : nullptr;
}
