/*
 * Carries out the script commands on tasks: the handlers turn GameValues into a Task, Identity,
 * Object or ScriptTeamMember, check what they need and wrap the answer in a GameValue again.
 * Simple tasks are reached through the person's Identity in CurrentMissionPersons, while team
 * member tasks, their registered types and their variables go through whatever
 * CurrentScriptAITasks returns. That provider is the one piece of state kept here, and
 * InstallScriptAITasks swaps it. A task, person or member that resolves to null gets a neutral
 * answer without a SetError call from the handler; arrays of a wrong length do raise one.
 * CreateTask and SendTask must check their whole operand before OrderOf, which indexes it
 * unchecked.
 */
#include "bindings/commands/handlers/task_commands.h"

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/seam_slot.h"
#include "bindings/commands/values/task_values.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/object.h"

namespace task_commands {

// Not owned: nothing here deletes it, so the installer must keep the object alive until another
// one, or null, is installed. Null means that Default() answers.
ScriptAITasks* installed = nullptr;

// A function static, so it is built on first use and every caller shares the same instance.
ScriptAITasks& Default() {
  static ScriptAITasks tasks;
  return tasks;
}

// The object is written to `person` even when the result is null, so a caller that passes it must
// still test the identity. CreateSimpleTask takes both from one lookup.
Identity* IdentityOfValue(const GameValue& value, Object** person = nullptr) {
  Object* const object = GameValueToWorldObject(value);
  if (person != nullptr) *person = object;
  return object != nullptr ? CurrentMissionPersons().IdentityOf(object) : nullptr;
}

// The cast yields null both for a null task and for a task of another kind, so the simple task
// setters do nothing when handed an AI task.
SimpleTask* SimpleTaskOf(const GameValue& value) { return dynamic_cast<SimpleTask*>(GetTaskFromValue(value)); }

// The checks of an AI task's type operand: [type] or [type, parentTask].
bool CheckTypeOperand(GameState& state, const GameValue& value) {
  if (!CheckType(state, value, GameArray)) return false;
  const GameArrayType& type = value.GetArray();
  // The length comes first because type[0] is read below and an empty array has none. The error
  // gives the longer form as the expected size: an empty array reports 0 against 2.
  if (type.Size() != 1 && type.Size() != 2) {
    state.SetError(EvalDim, {type.Size(), 2});
    return false;
  }
  if (!CheckType(state, type[0], GameString)) return false;
  // type[1] is touched only when the size is 2, as the left side has already settled the
  // one-element form.
  return type.Size() == 1 || CheckType(state, type[1], GameTask);
}

// Variable names at every second element from `first`.
bool CheckNames(GameState& state, const GameArrayType& elements, int first) {
  // Only the names are checked; the value after each may have any type. With `first` 2 and six
  // elements, 2 and 4 are tested and 3 and 5 are left alone. Without pairs the loop does not run
  // and the check passes.
  for (int i = first; i < elements.Size(); i += 2) {
    if (!CheckType(state, elements[i], GameString)) return false;
  }
  return true;
}

// The order of createTask (`first` 0) or sendTask (`first` 1, after the
// receiver): [[type] or [type, parent], priority, name, value, ...], its
// checks passed.
ScriptTaskOrder OrderOf(const GameArrayType& elements, int first) {
  ScriptTaskOrder order;
  const GameArrayType& type = elements[first].GetArray();
  order.type = type[0].GetString();
  // A parent value that resolves to null leaves the order as if no parent had been given.
  if (type.Size() == 2) order.parent = GetTaskFromValue(type[1]);
  order.priority = elements[first + 1].GetScalar();
  GameArrayType values;
  // For a sendTask operand of seven elements `first` is 1: the type is at 1, the priority at 2,
  // and the pairs are (3, 4) and (5, 6). The variables get both pairs, while params gets just
  // elements 4 and 6, in the same order and without their names.
  for (int i = first + 2; i + 1 < elements.Size(); i += 2) {
    order.variables.emplace_back(elements[i].GetString(), elements[i + 1]);
    values.Add(elements[i + 1]);
  }
  order.params = GameValue(std::move(values));
  return order;
}

}  // namespace task_commands

ScriptAITasks* InstallScriptAITasks(ScriptAITasks* tasks) {
  // Null here means the default was in force, so handing the returned pointer back later restores
  // the earlier state in either case.
  ScriptAITasks* const before = task_commands::installed;
  task_commands::installed = tasks;
  return before;
}

ScriptAITasks& CurrentScriptAITasks() {
  // Looked up on each call, so a newly installed provider takes effect with the next command.
  // Callers should not keep the reference across an install.
  return task_commands::installed != nullptr ? *task_commands::installed : task_commands::Default();
}

GameValue TaskNull(GameState*) { return CreateTaskValue(nullptr); }

GameValue TaskStateOf(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  return task != nullptr ? GameValue(TaskStateName(task->GetState())) : GameValue("");
}

// A null task gives an empty array, not a pair, so a script has to test the length before it reads
// the state at 0 or the result at 1.
GameValue TaskResultOf(GameState*, const GameValue& value) {
  GameArrayType result;
  if (const Task* const task = GetTaskFromValue(value)) {
    result.Add(GameValue(TaskStateName(task->GetState())));
    result.Add(task->GetResult());
  }
  return GameValue(std::move(result));
}

GameValue TaskCompleted(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  // A null task counts as completed.
  return GameValue(task == nullptr || task->IsCompleted());
}

GameValue TaskParent(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  // A task without a parent and a null task both answer with the null task, so the result alone
  // does not tell them apart.
  return CreateTaskValue(task != nullptr ? task->GetParent() : nullptr);
}

GameValue TaskChildren(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  // A null task gives an empty GameValue, whereas a task without subtasks gives an array of length
  // 0.
  if (task == nullptr) return {};
  GameArrayType children;
  for (const LLink<Task>& child : task->GetSubtasks()) children.Add(CreateTaskValue(child.Get()));
  return GameValue(std::move(children));
}

GameValue TaskType(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  return task != nullptr ? GameValue(task->GetName()) : GameValue("");
}

GameValue TaskDestination(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  Vector3 destination;
  // No value is returned either when the task is null or when it reports having no destination.
  if (task == nullptr || !task->GetDestination(destination)) return {};
  GameArrayType position;
  // The script position is [x, z, 0]: the vector's z becomes the second element and its y is
  // dropped, so (100, 25, 300) is returned as [100, 300, 0].
  position.Add(GameValue(destination.x));
  position.Add(GameValue(destination.z));
  position.Add(GameValue(0.0f));
  return GameValue(std::move(position));
}

GameValue TaskDescription(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  if (task == nullptr) return {};
  GameArrayType texts;
  RString text;
  // The order is fixed as full, short and HUD text. A getter that fails still fills its own place,
  // so the array has three elements for every task that is not null.
  texts.Add(task->GetDescription(text) ? GameValue(text) : GameValue(""));
  texts.Add(task->GetDescriptionShort(text) ? GameValue(text) : GameValue(""));
  texts.Add(task->GetDescriptionHUD(text) ? GameValue(text) : GameValue(""));
  return GameValue(std::move(texts));
}

GameValue TaskPriority(GameState*, const GameValue& value) {
  const Task* const task = GetTaskFromValue(value);
  return GameValue(task != nullptr ? task->GetPriority() : 0.0f);
}

GameValue TeamMemberCurrentTasks(GameState*, const GameValue& value) {
  GameArrayType tasks;
  // A null member, or a provider without tasks for it, gives an empty array.
  if (const ScriptTeamMember* const member = GameValueToTeamMember(value)) {
    for (Task* const task : CurrentScriptAITasks().CurrentTasks(*member)) tasks.Add(CreateTaskValue(task));
  }
  return GameValue(std::move(tasks));
}

GameValue TeamMemberRegisteredTasks(GameState*, const GameValue& value) {
  GameArrayType names;
  if (const ScriptTeamMember* const member = GameValueToTeamMember(value)) {
    for (const RString& name : CurrentScriptAITasks().RegisteredTaskTypes(*member)) names.Add(GameValue(name));
  }
  return GameValue(std::move(names));
}

GameValue TaskIsNull(GameState*, const GameValue& value) { return GameValue(GetTaskFromValue(value) == nullptr); }

GameValue PersonSimpleTasks(GameState*, const GameValue& value) {
  GameArrayType tasks;
  if (const Identity* const identity = task_commands::IdentityOfValue(value)) {
    for (const Ref<Task>& task : identity->GetTasks()) tasks.Add(CreateTaskValue(task.Get()));
  }
  return GameValue(std::move(tasks));
}

GameValue PersonCurrentTask(GameState*, const GameValue& value) {
  const Identity* const identity = task_commands::IdentityOfValue(value);
  return CreateTaskValue(identity != nullptr ? identity->GetCurrentTask() : nullptr);
}

GameValue RegisterTask(GameState*, const GameValue& value, const GameValue& name) {
  ScriptTeamMember* const member = GameValueToTeamMember(value);
  if (member == nullptr) return GameValue(false);
  // The position turns into a boolean: 0 is a valid first position and counts as success, while
  // the -1 of a failed registration becomes false.
  return GameValue(CurrentScriptAITasks().RegisterTaskType(*member, name.GetString().CStr()) >= 0);
}

GameValue UnregisterTask(GameState*, const GameValue& value, const GameValue& name) {
  ScriptTeamMember* const member = GameValueToTeamMember(value);
  if (member == nullptr) return GameValue(false);
  return GameValue(CurrentScriptAITasks().UnregisterTaskType(*member, name.GetString().CStr()));
}

GameValue CreateTask(GameState* state, const GameValue& value, const GameValue& operand) {
  ScriptTeamMember* const member = GameValueToTeamMember(value);
  if (member == nullptr) return CreateTaskValue(nullptr);
  const GameArrayType& elements = operand.GetArray();
  // The type and the priority take two places and each variable two more, so a valid size is even.
  // Four elements hold one pair; five would leave a name without its value.
  if (elements.Size() < 2 || elements.Size() % 2 != 0) {
    state->SetError(EvalDim, {elements.Size(), 2});
    return CreateTaskValue(nullptr);
  }
  // The length test above makes elements 0 and 1 readable. All checks end before the provider is
  // called, so a malformed operand creates no task.
  if (!task_commands::CheckTypeOperand(*state, elements[0]) || !CheckType(*state, elements[1], GameScalar) ||
      !task_commands::CheckNames(*state, elements, 2)) {
    return CreateTaskValue(nullptr);
  }
  const ScriptTaskOrder order = task_commands::OrderOf(elements, 0);
  return CreateTaskValue(CurrentScriptAITasks().CreateTask(*member, order));
}

GameValue SendTask(GameState* state, const GameValue& value, const GameValue& operand) {
  ScriptTeamMember* const sender = GameValueToTeamMember(value);
  // The default provider reports no agent for any member, so until one is installed this returns
  // the null task before looking at the operand.
  if (sender == nullptr || !CurrentScriptAITasks().HasAgent(*sender)) return CreateTaskValue(nullptr);
  const GameArrayType& elements = operand.GetArray();
  // The receiver in front shifts the createTask layout by one, which makes valid sizes odd: three
  // without variables, five with one pair.
  if (elements.Size() < 3 || elements.Size() % 2 != 1) {
    state->SetError(EvalDim, {elements.Size(), 3});
    return CreateTaskValue(nullptr);
  }
  if (!CheckType(*state, elements[0], GameTeamMember)) return CreateTaskValue(nullptr);
  ScriptTeamMember* const receiver = GameValueToTeamMember(elements[0]);
  // The type check above does not rule out a null member; that case ends here without raising an
  // error.
  if (receiver == nullptr) return CreateTaskValue(nullptr);
  if (!task_commands::CheckTypeOperand(*state, elements[1]) || !CheckType(*state, elements[2], GameScalar) ||
      !task_commands::CheckNames(*state, elements, 3)) {
    return CreateTaskValue(nullptr);
  }
  const ScriptTaskOrder order = task_commands::OrderOf(elements, 1);
  return CreateTaskValue(CurrentScriptAITasks().SendTask(*sender, *receiver, order));
}

GameValue SetTaskState(GameState*, const GameValue& value, const GameValue& name) {
  Task* const task = GetTaskFromValue(value);
  if (task == nullptr) return {};
  const int32_t state = TaskStateFromName(name.GetString().CStr());
  // An unknown state name is ignored. The recursive call is used here, whereas SetTaskResult
  // changes the state of the given task alone.
  if (state != EnumNameTable::kNotFound) SetTaskStateRecursive(*task, state);
  return {};
}

GameValue SetTaskResult(GameState* state, const GameValue& value, const GameValue& operand) {
  Task* const task = GetTaskFromValue(value);
  if (task == nullptr) return {};
  const GameArrayType& elements = operand.GetArray();
  // All checks, including the name lookup, precede the first write, so a rejected operand leaves
  // both the state and the result as they were.
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString)) return {};
  const int32_t named = TaskStateFromName(elements[0].GetString().CStr());
  if (named == EnumNameTable::kNotFound) return {};
  task->SetState(named);
  task->SetResult(elements[1]);
  return {};
}

GameValue SendTaskResult(GameState* state, const GameValue& value, const GameValue& operand) {
  Task* const task = GetTaskFromValue(value);
  if (task == nullptr) return {};
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 3) || !CheckType(*state, elements[0], GameString) ||
      !CheckType(*state, elements[2], GameString)) {
    return {};
  }
  const int32_t named = TaskStateFromName(elements[0].GetString().CStr());
  if (named == EnumNameTable::kNotFound) return {};
  // The task itself is not changed here; reporting is left to the provider, and its boolean answer
  // is not passed on to the script.
  CurrentScriptAITasks().SendTaskResult(*task, named, elements[1], elements[2].GetString());
  return {};
}

GameValue TaskEqual(GameState*, const GameValue& left, const GameValue& right) {
  const Task* const task = GetTaskFromValue(left);
  // A null task equals nothing, not even another null task, so scripts must use TaskIsNull to test
  // for null. TaskNotEqual is the exact opposite and answers true for two nulls.
  return GameValue(task != nullptr && task == GetTaskFromValue(right));
}

GameValue TaskNotEqual(GameState*, const GameValue& left, const GameValue& right) {
  const Task* const task = GetTaskFromValue(left);
  return GameValue(task == nullptr || task != GetTaskFromValue(right));
}

GameValue TaskGetVariable(GameState*, const GameValue& value, const GameValue& name) {
  // Only AI tasks carry a state machine with variables.
  const Task* const task = GetTaskFromValue(value);
  GameValue found;
  // A variable the provider does not find gives the same empty value as a null task.
  if (task == nullptr || !CurrentScriptAITasks().TaskVariable(*task, name.GetString().CStr(), found)) return {};
  return found;
}

GameValue TaskSetVariable(GameState* state, const GameValue& value, const GameValue& operand) {
  Task* const task = GetTaskFromValue(value);
  if (task == nullptr) return {};
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 2) || !CheckType(*state, elements[0], GameString)) return {};
  CurrentScriptAITasks().SetTaskVariable(*task, elements[0].GetString().CStr(), elements[1]);
  return {};
}

GameValue CreateSimpleTask(GameState* state, const GameValue& value, const GameValue& operand) {
  Object* person = nullptr;
  Identity* const identity = task_commands::IdentityOfValue(value, &person);
  if (identity == nullptr) return CreateTaskValue(nullptr);
  const GameArrayType& elements = operand.GetArray();
  if (elements.Size() != 1 && elements.Size() != 2) {
    state->SetError(EvalDim, {elements.Size(), 2});
    return CreateTaskValue(nullptr);
  }
  Task* parent = nullptr;
  if (elements.Size() == 2) {
    if (!CheckType(*state, elements[1], GameTask)) return CreateTaskValue(nullptr);
    parent = GetTaskFromValue(elements[1]);
  }
  if (!CheckType(*state, elements[0], GameString)) return CreateTaskValue(nullptr);
  // The Ref holds the new task while AddTask decides, so a refusal releases it and a success
  // leaves it valid for the value built below.
  Ref<Task> task(new SimpleTask(person, parent, elements[0].GetString()));
  // A full identity refuses the task (with a line); it dies here.
  if (identity->AddTask(task.Get()) < 0) return CreateTaskValue(nullptr);
  return CreateTaskValue(task.Get());
}

GameValue SetSimpleTaskDestination(GameState*, const GameValue& value, const GameValue& position) {
  SimpleTask* const task = task_commands::SimpleTaskOf(value);
  Vector3 point;
  // If the operand does not yield a position, the earlier destination stays.
  if (task != nullptr && GetWorldPosFromValue(point, position)) task->SetDestination(point);
  return {};
}

GameValue SetSimpleTaskTarget(GameState*, const GameValue& value, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (elements.Size() == 0 || elements[0].GetType() != GameObject) return {};
  // The entity conversion serves only as a filter: an object that fails it becomes a null target,
  // and the task is then left unchanged.
  Object* const target = GameValueToEntityAI(elements[0]) != nullptr ? GameValueToWorldObject(elements[0]) : nullptr;
  // Precise is the default, and only an explicit false turns it off: [object] and [object, 1] give
  // true, [object, false] gives false.
  const bool precise = elements.Size() < 2 || elements[1].GetType() != GameBool || elements[1].GetBool();
  SimpleTask* const task = task_commands::SimpleTaskOf(value);
  if (task != nullptr && target != nullptr) task->SetTarget(target, precise);
  return {};
}

GameValue SetSimpleTaskDescription(GameState* state, const GameValue& value, const GameValue& operand) {
  const GameArrayType& elements = operand.GetArray();
  if (!CheckArraySize(*state, elements, 3)) return {};
  for (int i = 0; i < 3; ++i) {
    if (!CheckType(*state, elements[i], GameString)) return {};
  }
  if (SimpleTask* const task = task_commands::SimpleTaskOf(value)) {
    task->SetDescription(elements[0].GetString(), elements[1].GetString(), elements[2].GetString());
  }
  return {};
}

GameValue SetCurrentTask(GameState*, const GameValue& value, const GameValue& taskValue) {
  Identity* const identity = task_commands::IdentityOfValue(value);
  Task* const task = GetTaskFromValue(taskValue);
  if (identity == nullptr || task == nullptr) return {};
  // Only a previous task still in the assigned state goes back to created, so one that has moved
  // on to another state keeps it. This must come before the assignment below: when the same task
  // is made current again, it goes to created and then back to assigned, and the reverse order
  // would leave it created.
  if (Task* const previous = identity->GetCurrentTask(); previous != nullptr && previous->GetState() == TSAssigned) {
    previous->SetState(TSCreated);
  }
  identity->SetCurrentTask(task);
  task->SetState(TSAssigned);
  return {};
}

GameValue RemoveSimpleTask(GameState*, const GameValue& value, const GameValue& taskValue) {
  Identity* const identity = task_commands::IdentityOfValue(value);
  const Task* const task = GetTaskFromValue(taskValue);
  if (identity != nullptr && task != nullptr) identity->RemoveTask(task);
  return {};
}
