#include "missions/tasks/task.h"

#include <strings.h>

#include <algorithm>

#include "core/diagnostics.h"
#include "objects/object.h"

namespace task {

const EnumName kStateNames[] = {
    {TSNone, RString("None")},         {TSCreated, RString("Created")},
    {TSAssigned, RString("Assigned")}, {TSSucceeded, RString("Succeeded")},
    {TSFailed, RString("Failed")},     {TSCanceled, RString("Canceled")},
    {-1, RString()},
};

Task* CreateSimpleTask() { return new SimpleTask(); }

// Ancestors from the root down to the task itself.
std::vector<const Task*> Chain(const Task& task) {
  std::vector<const Task*> chain;
  // A cycle cannot be built through the constructors; the bound keeps a
  // corrupted tree from looping.
  for (const Task* at = &task; at != nullptr && chain.size() < 4096; at = at->GetParent()) chain.push_back(at);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace task

const EnumName* TaskStateNames() { return task::kStateNames; }

int32_t TaskStateFromName(const char* name) { return EnumNameTable::GetValue(task::kStateNames, name); }

RString TaskStateName(int32_t state) {
  RString name = EnumNameTable::GetName(task::kStateNames, state);
  return name.IsNull() ? RString("") : name;
}

uint64_t Task::NextCreationSequence() {
  static uint64_t next = 0;
  return next++;
}

Task::Task(Task* parent, RString name) : parent_(parent), name_(std::move(name)) {
  if (parent != nullptr) parent->subtasks_.emplace_back(this);
}

void SetTaskStateRecursive(Task& task, int32_t state) {
  task.SetState(state);
  for (const LLink<Task>& child : task.GetSubtasks()) {
    if (Task* const live = child.Get()) SetTaskStateRecursive(*live, state);
  }
}

const TaskClassName SimpleTask::kClassName{"SimpleTask", &task::CreateSimpleTask};

SimpleTask::SimpleTask(Object* owner, Task* parent, RString name) : Task(parent, std::move(name)), owner_(owner) {}

void SimpleTask::SetDescription(RString description, RString descriptionShort, RString descriptionHUD) {
  description_ = std::move(description);
  descriptionShort_ = std::move(descriptionShort);
  descriptionHUD_ = std::move(descriptionHUD);
  descriptionValid_ = true;
}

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

bool SimpleTask::GetDestination(Vector3& out) const {
  if (const Object* const target = target_.Get()) {
    if (!exactTarget_) return false;
    out = target->GetNetworkPosition();
    return destinationValid_;
  }
  out = destination_;
  return destinationValid_;
}

void SimpleTask::OnPersonReplaced(Object* oldPerson, Object* newPerson) {
  if (owner_.Get() == oldPerson) owner_ = ObjectLink(newPerson);
}

const TaskClassName* FindTaskClass(const char* name) {
  static const TaskClassName* const kClasses[] = {&SimpleTask::kClassName};
  if (name == nullptr || name[0] == '\0') return nullptr;
  for (const TaskClassName* const record : kClasses) {
    if (strcasecmp(record->name, name) == 0) return record;
  }
  return nullptr;
}

Ref<Task> CreateTaskByClassName(const char* name) {
  const TaskClassName* const record = FindTaskClass(name);
  if (record == nullptr) {
    ErrF("Error");
    return Ref<Task>();
  }
  return Ref<Task>(record->create());
}

int CompareTasksInTree(const Task& a, const Task& b) {
  if (&a == &b) return 0;
  const std::vector<const Task*> chainA = task::Chain(a);
  const std::vector<const Task*> chainB = task::Chain(b);
  const size_t common = std::min(chainA.size(), chainB.size());
  for (size_t level = 0; level < common; ++level) {
    const int32_t idA = chainA[level]->GetId();
    const int32_t idB = chainB[level]->GetId();
    if (idA != idB) return idA > idB ? -1 : 1;
  }
  if (chainA.size() != chainB.size()) return chainA.size() < chainB.size() ? -1 : 1;
  ErrF("Unaccessible");
  return 0;
}
