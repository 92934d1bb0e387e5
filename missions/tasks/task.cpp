/*
 * Implements the task tree, the script-given task and the lookup tables that turn state and class
 * names into values. Loading takes two passes: plain values such as ids come in on the first, and
 * the second turns saved links back into pointers by asking the owner's identity for a task id, so
 * ids must be in place before links resolve. A saved class name leads through the class records
 * both to an empty new task and to the function that finds an existing one. The ordering functions
 * compare tasks by their ids from the root down.
 */
#include "missions/tasks/task.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "core/diagnostics.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "missions/tasks/tasks_archive.h"
#include "objects/object.h"

namespace task {

const EnumName kStateNames[] = {
    {TSNone, RString("None")},         {TSCreated, RString("Created")},
    {TSAssigned, RString("Assigned")}, {TSSucceeded, RString("Succeeded")},
    {TSFailed, RString("Failed")},     {TSCanceled, RString("Canceled")},
    {-1, RString()},
};

Task* CreateSimpleTask() { return new SimpleTask(); }

// Resolves to a task that already exists and creates none: "oid" gives the world object, its
// identity holds the list, and "taskId" picks the entry. The owner's identity must therefore have
// its tasks and their ids before this runs. With the default persons there is no identity, so the
// result is null.
Task* LoadSimpleTaskLink(ParamArchive& archive) {
  int64_t ownerId = 0;
  int32_t taskId = -1;
  if (ParamArchive::SerializeTemplate(archive, "oid", ownerId, 0, 0) != LSOK || ownerId == 0) return nullptr;
  if (ParamArchive::SerializeTemplate(archive, "taskId", taskId, 0, -1) != LSOK) return nullptr;
  const MissionPersons& persons = CurrentMissionPersons();
  const Identity* const identity = persons.IdentityOf(persons.FindObject(ownerId));
  return identity != nullptr ? identity->FindTask(taskId) : nullptr;
}

// Ancestors from the root down to the task itself.
std::vector<const Task*> Chain(const Task& task) {
  std::vector<const Task*> chain;
  // A cycle cannot be built through the constructors; the bound keeps a
  // corrupted tree from looping.
  for (const Task* at = &task; at != nullptr && chain.size() < 4096; at = at->GetParent()) chain.push_back(at);
  // The walk goes upward, so ids 7, 3, 1 are collected for task 7 and turned round to 1, 3, 7. In
  // a chain cut by the bound, the ancestors nearest the root are the ones left out.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace task

const EnumName* TaskStateNames() { return task::kStateNames; }

int32_t TaskStateFromName(const char* name) { return EnumNameTable::GetValue(task::kStateNames, name); }

RString TaskStateName(int32_t state) {
  RString name = EnumNameTable::GetName(task::kStateNames, state);
  // A state missing from the table yields a null string, which is swapped for an empty one so
  // callers need not test for null.
  return name.IsNull() ? RString("") : name;
}

// Starts at 0 and is not saved, so loaded tasks are numbered by the order in which loading creates
// them.
uint64_t Task::NextCreationSequence() {
  static uint64_t next = 0;
  return next++;
}

// The parent gains only a link, so the creator must still hand the task to something that keeps a
// reference, such as Identity::AddTask. The id is still -1 at this point; numbering happens later.
Task::Task(Task* parent, RString name) : parent_(parent), name_(std::move(name)) {
  if (parent != nullptr) parent->subtasks_.emplace_back(this);
}

void SetTaskStateRecursive(Task& task, int32_t state) {
  task.SetState(state);
  for (const LLink<Task>& child : task.GetSubtasks()) {
    if (Task* const live = child.Get()) SetTaskStateRecursive(*live, state);
  }
}

const TaskClassName SimpleTask::kClassName{"SimpleTask", &task::CreateSimpleTask, &task::LoadSimpleTaskLink};

SimpleTask::SimpleTask(Object* owner, Task* parent, RString name) : Task(parent, std::move(name)), owner_(owner) {}

void SimpleTask::SetDescription(RString description, RString descriptionShort, RString descriptionHUD) {
  description_ = std::move(description);
  descriptionShort_ = std::move(descriptionShort);
  descriptionHUD_ = std::move(descriptionHUD);
  descriptionValid_ = true;
}

// The target has to go because GetDestination asks it first; a target left in place would hide the
// new position.
void SimpleTask::SetDestination(const Vector3& position) {
  destination_ = position;
  target_.Free();
  destinationValid_ = true;
}

void SimpleTask::SetTarget(Object* target, bool exact) {
  target_ = target;
  exactTarget_ = exact;
  destinationValid_ = true;
}

// The text is copied out even when no description was ever set, so callers must go by the result,
// not by the string. The short and HUD forms share the same flag, since SetDescription sets all
// three together.
bool SimpleTask::GetDescription(RString& out) const {
  out = description_;
  return descriptionValid_;
}

bool SimpleTask::GetDescriptionShort(RString& out) const {
  out = descriptionShort_;
  return descriptionValid_;
}

bool SimpleTask::GetDescriptionHUD(RString& out) const {
  out = descriptionHUD_;
  return descriptionValid_;
}

// Three cases: an inexact target gives false and leaves `out` untouched, an exact one gives its
// network position at the time of the call, and no target gives the stored point. After SetTarget
// with null the last case applies again, with the flag already set.
bool SimpleTask::GetDestination(Vector3& out) const {
  if (const Object* const target = target_.Get()) {
    if (!exactTarget_) return false;
    out = target->GetNetworkPosition();
    return destinationValid_;
  }
  out = destination_;
  return destinationValid_;
}

// Matches by the live pointer, so it must be called while the old person still resolves through
// the link. Only the owner moves over; a target that is the old person stays.
void SimpleTask::OnPersonReplaced(Object* oldPerson, Object* newPerson) {
  if (owner_.Get() == oldPerson) owner_ = ObjectLink(newPerson);
}

namespace {

// The classes layers above add at start-up, before any save is read.
std::vector<const TaskClassName*>& AddedTaskClasses() {
  // Local to the function, so the list is built on first use and a registration from another
  // file's static initializer finds it ready.
  static std::vector<const TaskClassName*> added;
  return added;
}

}  // namespace

// Keeps the address of the record, not a copy, so the record must live as long as lookups do;
// static storage such as kClassName fits.
void RegisterTaskClass(const TaskClassName& record) {
  if (FindTaskClass(record.name) == nullptr) AddedTaskClasses().push_back(&record);
}

const TaskClassName* FindTaskClass(const char* name) {
  static const TaskClassName* const kClasses[] = {&SimpleTask::kClassName};
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (const TaskClassName* const record : kClasses) {
    if (strcasecmp(record->name, name) == 0) return record;
  }
  for (const TaskClassName* const record : AddedTaskClasses()) {
    if (strcasecmp(record->name, name) == 0) return record;
  }
  return nullptr;
}

Ref<Task> CreateTaskByClassName(const char* name) {
  if (name == nullptr || name[0] == '\0') {
    ErrF("Error");
    return Ref<Task>();
  }
  const TaskClassName* const record = FindTaskClass(name);
  if (record == nullptr) {
    LstF("No task class \"%s\"; the saved task is skipped", name);
    return Ref<Task>();
  }
  // The new task has no parent, owner or id yet; its Serialize fills these in. The reference takes
  // over the raw pointer from `create`.
  return Ref<Task>(record->create());
}

std::vector<int32_t> TaskIdChain(const Task& task) {
  std::vector<int32_t> ids;
  for (const Task* const at : task::Chain(task)) ids.push_back(at->GetId());
  return ids;
}

// For {3, 7} and {3, 5} the first level ties and 7 > 5 gives -1, so the higher-numbered task comes
// first. For {3} and {3, 5} the common part ties and the shorter chain gives -1, which puts a
// parent ahead of its subtasks.
int CompareTaskIdChains(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t level = 0; level < common; ++level) {
    if (a[level] != b[level]) return a[level] > b[level] ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// Ids are unique only within one owner, so root tasks of two persons may both have the chain {0};
// that tie is reported and returned as 0. The same task compared with itself is answered early,
// without a report.
int CompareTasksInTree(const Task& a, const Task& b) {
  if (&a == &b) return 0;
  const int order = CompareTaskIdChains(TaskIdChain(a), TaskIdChain(b));
  if (order == 0) ErrF("Unaccessible");
  return order;
}

LSError Task::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    // Written but not read back here: the class must be known before there is an object whose
    // Serialize can run.
    if (const TaskClassName* const record = GetClassName()) {
      RString typeName(record->name);
      if (const LSError result = archive.SerializeString("typeInfoName", typeName, 0); result != LSOK) return result;
    }
  }
  if (const LSError result = tasks_archive::TaskLink(archive, "parent", parent_); result != LSOK) return result;
  if (archive.IsSaving() && !subtasks_.empty()) {
    ParamArchive list;
    if (!archive.OpenSubclass("subtasks", list)) return archive.OnError(LSStructure, "subtasks");
    int32_t count = static_cast<int32_t>(subtasks_.size());
    if (const LSError result = list.SerializeInt("items", count, 0); result != LSOK) return result;
    for (int32_t i = 0; i < count; ++i) {
      const RString name = tasks_archive::ItemName(i);
      if (const LSError result = tasks_archive::TaskLink(list, name.CStr(), subtasks_[static_cast<size_t>(i)]);
          result != LSOK) {
        return result;
      }
    }
    archive.CloseSubclass(list);
  } else if (archive.IsLoading() && archive.GetPass() == 2) {
    // Starts from an empty list so that links already there are not doubled by the saved ones.
    subtasks_.clear();
    ParamArchive list;
    if (archive.OpenSubclass("subtasks", list)) {
      // The count is a plain value and needs first-pass mode, while TaskLink does nothing outside
      // the second pass, hence the switch back before the loop.
      list.SetPass(1);
      int32_t count = 0;
      if (const LSError result = list.SerializeInt("items", count, 0); result != LSOK) return result;
      list.SetPass(2);
      // Only links present can be resolved; a count beyond them is cut.
      count = std::clamp(count, 0, list.GetEntryCount());
      subtasks_.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        const RString name = tasks_archive::ItemName(i);
        if (const LSError result = tasks_archive::TaskLink(list, name.CStr(), subtasks_[static_cast<size_t>(i)]);
            result != LSOK) {
          return result;
        }
      }
    }
  }
  if (const LSError result = ParamArchive::SerializeTemplate(archive, "id", id_, 0, -1); result != LSOK) return result;
  if (const LSError result = archive.SerializeString("name", name_, 0); result != LSOK) return result;
  return archive.SerializeEnum("state", state_, 0, TaskStateNames());
}

LSError Task::SerializeTypeName(ParamArchive& archive) {
  if (const TaskClassName* const record = GetClassName()) {
    RString typeName(record->name);
    return archive.SerializeString("typeInfoName", typeName, 0);
  }
  return LSOK;
}

LSError SimpleTask::Serialize(ParamArchive& archive) {
  if (const LSError result = Task::Serialize(archive); result != LSOK) return result;
  if (const LSError result = tasks_archive::ObjectLinkRef(archive, "owner", owner_); result != LSOK) return result;
  if (const LSError result = tasks_archive::VectorDef(archive, "destination", destination_); result != LSOK) {
    return result;
  }
  // ObjectRef works on a raw pointer, so the reference is copied out and stored back only on the
  // second pass, once the id has been resolved.
  Object* target = target_.Get();
  if (const LSError result = tasks_archive::ObjectRef(archive, "target", target); result != LSOK) return result;
  if (archive.IsLoading() && archive.GetPass() == 2) target_ = target;
  if (const LSError result = tasks_archive::BoolDef(archive, "exactTarget", exactTarget_, false); result != LSOK) {
    return result;
  }
  for (const auto& [name, text] : {std::pair{"description", &description_},
                                   std::pair{"descriptionShort", &descriptionShort_},
                                   std::pair{"descriptionHUD", &descriptionHUD_}}) {
    if (const LSError result = tasks_archive::StringDef(archive, name, *text, ""); result != LSOK) return result;
  }
  if (const LSError result = tasks_archive::BoolDef(archive, "destinationValid", destinationValid_, false);
      result != LSOK) {
    return result;
  }
  return tasks_archive::BoolDef(archive, "descriptionValid", descriptionValid_, false);
}

// The pair must match what LoadSimpleTaskLink reads. When the owner is gone the id becomes 0,
// which the reader takes as no owner, so such a link loads as null even if the task itself still
// exists.
LSError SimpleTask::SerializeTypeName(ParamArchive& archive) {
  if (const LSError result = Task::SerializeTypeName(archive); result != LSOK) return result;
  const Object* const owner = owner_.Get();
  int64_t ownerId = owner != nullptr ? owner->GetObjectIdValue() : 0;
  if (const LSError result = ParamArchive::SerializeTemplate(archive, "oid", ownerId, 0, 0); result != LSOK) {
    return result;
  }
  int32_t taskId = GetId();
  return ParamArchive::SerializeTemplate(archive, "taskId", taskId, 0, -1);
}
