#pragma once
// Objectives held by persons and AI team members: the state set, the task
// tree (links both ways, neither owning), and the simple task that mission
// scripts give to a person. The owner's list keeps a task alive; everything
// else holds links that read null once it dies.

#include <cstdint>
#include <vector>

#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "objects/object_link.h"

class Object;

enum TaskState : int32_t {
  TSNone = 0,
  TSCreated = 1,
  TSAssigned = 2,
  TSSucceeded = 3,
  TSFailed = 4,
  TSCanceled = 5,
};

// "None" .. "Canceled", ended by the -1 row.
const EnumName* TaskStateNames();
// The state of that name (any case); EnumNameTable::kNotFound otherwise.
int32_t TaskStateFromName(const char* name);
// The name of the state; empty for a value outside the table.
RString TaskStateName(int32_t state);
// Succeeded, Failed or Canceled.
inline bool IsTaskCompleted(int32_t state) { return static_cast<uint32_t>(state) - TSSucceeded <= 2u; }

class Task;

// The record through which a task class is recreated by name on load.
struct TaskClassName {
  const char* name;
  Task* (*create)();
  // Finds the task a saved reference names (read in first-pass mode).
  Task* (*loadLink)(ParamArchive& archive);
};

class Task : public RemoveLLinks, public SerializeClass {
 public:
  // A task for loading: no parent, no name.
  Task() = default;
  // Appends a link to itself to the parent's subtasks.
  Task(Task* parent, RString name);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  Task* GetParent() const { return parent_.Get(); }
  const std::vector<LLink<Task>>& GetSubtasks() const { return subtasks_; }
  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  const RString& GetName() const { return name_; }
  int32_t GetState() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  const GameValue& GetResult() const { return result_; }
  void SetResult(GameValue result) { result_ = std::move(result); }
  bool IsCompleted() const { return IsTaskCompleted(state_); }
  // Grows with every task made in the process: the tie-break between
  // tasks that their owners numbered alike.
  uint64_t GetCreationSequence() const { return creationSequence_; }

  virtual float GetPriority() const { return 0.0f; }
  virtual bool GetDescription(RString& out) const { return false; }
  virtual bool GetDescriptionShort(RString& out) const { return false; }
  virtual bool GetDescriptionHUD(RString& out) const { return false; }
  virtual bool GetDestination(Vector3& out) const { return false; }
  virtual void OnPersonReplaced(Object* oldPerson, Object* newPerson) {}
  // Null for the base class, which is never recreated on load.
  virtual const TaskClassName* GetClassName() const { return nullptr; }

  // The members; the links ("parent", "subtasks") on the second pass. The
  // result value is not saved.
  LSError Serialize(ParamArchive& archive) override;
  // What a saved link to this task holds: "typeInfoName" and what the
  // class adds to find it again.
  virtual LSError SerializeTypeName(ParamArchive& archive);

 private:
  LLink<Task> parent_;
  std::vector<LLink<Task>> subtasks_;
  int32_t id_ = -1;
  RString name_;
  int32_t state_ = TSCreated;
  GameValue result_;
  uint64_t creationSequence_ = NextCreationSequence();

  static uint64_t NextCreationSequence();
};

// The state on the task, then on each live subtask, depth first.
void SetTaskStateRecursive(Task& task, int32_t state);

class SimpleTask final : public Task {
 public:
  SimpleTask() = default;
  SimpleTask(Object* owner, Task* parent, RString name);

  static const TaskClassName kClassName;

  Object* GetOwner() const { return owner_.Get(); }
  Object* GetTarget() const { return target_.Get(); }
  bool IsExactTarget() const { return exactTarget_; }

  void SetDescription(RString description, RString descriptionShort, RString descriptionHUD);
  // Drops the target.
  void SetDestination(const Vector3& position);
  // The stored destination stays but is no longer used.
  void SetTarget(Object* target, bool exact);

  bool GetDescription(RString& out) const override;
  bool GetDescriptionShort(RString& out) const override;
  bool GetDescriptionHUD(RString& out) const override;
  // A target answers its current position only when exact.
  bool GetDestination(Vector3& out) const override;
  void OnPersonReplaced(Object* oldPerson, Object* newPerson) override;
  const TaskClassName* GetClassName() const override { return &kClassName; }

  LSError Serialize(ParamArchive& archive) override;
  // Adds the owner's id ("oid") and the task id ("taskId").
  LSError SerializeTypeName(ParamArchive& archive) override;

 private:
  ObjectLink owner_;
  Vector3 destination_{0.0f, 0.0f, 0.0f};
  Ref<Object> target_;
  bool exactTarget_ = false;
  RString description_;
  RString descriptionShort_;
  RString descriptionHUD_;
  bool destinationValid_ = false;
  bool descriptionValid_ = false;
};

// The classes saved tasks are recreated from; names compare in any case.
const TaskClassName* FindTaskClass(const char* name);
// Adds a class of a layer above (once; a known name is kept as it is).
void RegisterTaskClass(const TaskClassName& record);
// A new task of the named class; null for a missing or empty name ("Error"
// through ErrF) and for an unknown one (a report line).
Ref<Task> CreateTaskByClassName(const char* name);

// The ids of the task's ancestors from the root down, the task's last.
std::vector<int32_t> TaskIdChain(const Task& task);
// Tree order of two id chains: below zero when `a` comes first, 0 for equal chains.
int CompareTaskIdChains(const std::vector<int32_t>& a, const std::vector<int32_t>& b);

// Task-tree order of the diary's tasks page: below zero when `a` comes
// first. Chains of ancestors compare from the root, the greater id first
// at the first difference, an ancestor before its descendants. Different
// tasks with equal chains compare equal (the caller breaks that tie).
int CompareTasksInTree(const Task& a, const Task& b);
