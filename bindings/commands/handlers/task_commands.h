#pragma once
// The task commands of mission scripts: simple tasks on persons, task
// states and results, reading tasks, and the AI task commands, whose task
// types and team member tasks belong to the unit AI (reached through
// ScriptAITasks, which by default has none).

#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings/rstring.h"
#include "exprscript/game_state.h"

class ScriptTeamMember;
class Task;

// What a script orders with createTask or sendTask: the kind (a name
// registered with the member that is to hold the task), the parent task,
// the priority, the name/value pairs the task's machine gets as variables,
// and the values a sent order's radio sentence may speak of.
struct ScriptTaskOrder {
  RString type;
  Task* parent = nullptr;
  float priority = 0.0f;
  std::vector<std::pair<RString, GameValue>> variables;
  GameValue params;
};

// What the task commands need of the unit AI. The default answers "not
// present": no member has an agent or registered task types.
class ScriptAITasks {
 public:
  virtual ~ScriptAITasks() = default;
  virtual bool HasAgent(const ScriptTeamMember& member) const { return false; }
  // The position the registration gave; -1 when it failed.
  virtual int RegisterTaskType(ScriptTeamMember& member, const char* name) { return -1; }
  virtual bool UnregisterTaskType(ScriptTeamMember& member, const char* name) { return false; }
  virtual bool HasTaskType(const ScriptTeamMember& member, const char* name) const { return false; }
  virtual std::vector<RString> RegisteredTaskTypes(const ScriptTeamMember& member) const { return {}; }
  // The member's new task; null when it has no such kind.
  virtual Task* CreateTask(ScriptTeamMember& owner, const ScriptTaskOrder& order) { return nullptr; }
  // The receiver's new task from the sender, held once the order has been
  // said; null when the receiver has no such kind.
  virtual Task* SendTask(ScriptTeamMember& sender, ScriptTeamMember& receiver, const ScriptTaskOrder& order) {
    return nullptr;
  }
  // The member's tasks that are not completed.
  virtual std::vector<Task*> CurrentTasks(const ScriptTeamMember& member) const { return {}; }
  // Reports the state and result to the task's sender; false for a task
  // that is no member's.
  virtual bool SendTaskResult(Task& task, int32_t state, const GameValue& result, const RString& sentence) {
    return false;
  }
  // A variable of the task's machine; false for a task without one.
  virtual bool TaskVariable(const Task& task, const char* name, GameValue& value) const { return false; }
  virtual bool SetTaskVariable(Task& task, const char* name, const GameValue& value) { return false; }
};

// Null puts the default back; returns the one installed before.
ScriptAITasks* InstallScriptAITasks(ScriptAITasks* tasks);
ScriptAITasks& CurrentScriptAITasks();

GameValue TaskNull(GameState* state);

GameValue TaskStateOf(GameState* state, const GameValue& task);
GameValue TaskResultOf(GameState* state, const GameValue& task);
GameValue TaskCompleted(GameState* state, const GameValue& task);
GameValue TaskParent(GameState* state, const GameValue& task);
GameValue TaskChildren(GameState* state, const GameValue& task);
GameValue TaskType(GameState* state, const GameValue& task);
GameValue TaskDestination(GameState* state, const GameValue& task);
GameValue TaskDescription(GameState* state, const GameValue& task);
GameValue TaskPriority(GameState* state, const GameValue& task);
GameValue TeamMemberCurrentTasks(GameState* state, const GameValue& member);
GameValue TeamMemberRegisteredTasks(GameState* state, const GameValue& member);
GameValue TaskIsNull(GameState* state, const GameValue& task);
GameValue PersonSimpleTasks(GameState* state, const GameValue& person);
GameValue PersonCurrentTask(GameState* state, const GameValue& person);

GameValue RegisterTask(GameState* state, const GameValue& member, const GameValue& name);
GameValue UnregisterTask(GameState* state, const GameValue& member, const GameValue& name);
GameValue CreateTask(GameState* state, const GameValue& member, const GameValue& operand);
GameValue SendTask(GameState* state, const GameValue& sender, const GameValue& operand);
GameValue SetTaskState(GameState* state, const GameValue& task, const GameValue& name);
GameValue SetTaskResult(GameState* state, const GameValue& task, const GameValue& operand);
GameValue SendTaskResult(GameState* state, const GameValue& task, const GameValue& operand);
GameValue TaskEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue TaskNotEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue TaskGetVariable(GameState* state, const GameValue& task, const GameValue& name);
GameValue TaskSetVariable(GameState* state, const GameValue& task, const GameValue& operand);
GameValue CreateSimpleTask(GameState* state, const GameValue& person, const GameValue& operand);
GameValue SetSimpleTaskDestination(GameState* state, const GameValue& task, const GameValue& position);
GameValue SetSimpleTaskTarget(GameState* state, const GameValue& task, const GameValue& operand);
GameValue SetSimpleTaskDescription(GameState* state, const GameValue& task, const GameValue& operand);
GameValue SetCurrentTask(GameState* state, const GameValue& person, const GameValue& task);
GameValue RemoveSimpleTask(GameState* state, const GameValue& person, const GameValue& task);
