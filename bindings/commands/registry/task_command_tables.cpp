#include "bindings/commands/registry/task_command_tables.h"

#include "bindings/commands/handlers/diary_commands.h"
#include "bindings/commands/handlers/task_commands.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/task_values.h"

namespace task_command_tables {

constexpr int kTaskPriority = 6;

CommandRowTexts Texts(const char* description, const char* since, const char* example = "",
                      const char* exampleResult = "") {
  return {description, example, exampleResult, since, "", "Identity"};
}

}  // namespace task_command_tables

const NularOperatorInfo& TaskNularRow() {
  static const NularOperatorInfo row(
      GameTask, "taskNull", &TaskNull,
      task_command_tables::Texts("A non-existing task. This value is not equal to anything, including itself.", "5153",
                                 "taskNull == taskNull", "false"));
  return row;
}

std::span<const UnaryOperatorInfo> TaskUnaryRows() {
  using task_command_tables::Texts;
  static const UnaryOperatorInfo rows[] = {
      {GameString, "taskState", &TaskStateOf, GameTask, "task", Texts("Return the state of the given task.", "2.89")},
      {GameArray, "taskResult", &TaskResultOf, GameTask, "task", Texts("Return the result of the given task.", "2.92")},
      {GameBool, "taskCompleted", &TaskCompleted, GameTask, "task",
       Texts("Return if task is completed. (state Succeeded, Failed or Canceled)", "2.89")},
      {GameTask, "taskParent", &TaskParent, GameTask, "task",
       Texts("Return the parent task of the specified task.", "2.92")},
      {GameArray, "taskChildren", &TaskChildren, GameTask, "task",
       Texts("Return the child tasks of the specified task.", "2.92")},
      {GameString, "type", &TaskType, GameTask, "task", Texts("Return the type of the task.", "2.91")},
      {GameArray, "taskDestination", &TaskDestination, GameTask, "task",
       Texts("Returns the position of the task (as specified by destination parameter in config).", "2.92")},
      {GameArray, "taskDescription", &TaskDescription, GameTask, "task",
       Texts("Returns the descripction of the task.", "5501")},
      {GameScalar, "priority", &TaskPriority, GameTask, "task", Texts("Return the priority of the task.", "2.91")},
      {GameArray, "currentTasks", &TeamMemberCurrentTasks, GameTeamMember, "teamMember",
       Texts("List all uncompleted tasks.", "2.91")},
      {GameArray, "registeredTasks", &TeamMemberRegisteredTasks, GameTeamMember, "teamMember",
       Texts("List all registered task types.", "2.91")},
      {GameBool, "isNull", &TaskIsNull, GameTask, "task",
       Texts("Checks whether the value is equal to taskNull.\r\nNote: a==TaskNull does not work, because taskNull is "
             "not equal to anything, even to itself.",
             "5160", "isNull taskNull", "true")},
      {GameString, "createDiaryLink", &CreateDiaryLink, GameArray, "[subject, object, text]",
       Texts("Create a link to the section of diary given by subject. Record is selected based on given object "
             "(diary record, task or unit).",
             "5500")},
      {GameNothing, "processDiaryLink", &ProcessDiaryLink, GameString, "link",
       Texts("Open the diary screen on the record specified by link.", "5500")},
      {GameArray, "simpleTasks", &PersonSimpleTasks, GameObject, "person",
       Texts("Return all simple tasks assigned to given person.", "5501")},
      {GameTask, "currentTask", &PersonCurrentTask, GameObject, "person",
       Texts("Return current task of given person.", "5501")},
  };
  return rows;
}

std::span<const BinaryOperatorInfo> TaskBinaryRows() {
  using task_command_tables::Texts;
  constexpr int p = task_command_tables::kTaskPriority;
  const char* const createTask = "Create a new AI task (subtask of parentTask). Type is name of registered task type.";
  static const BinaryOperatorInfo rows[] = {
      {GameBool, "registerTask", p, &RegisterTask, GameTeamMember, GameString, "teamMember", "entry name",
       Texts("Register a new task type. Parameters are defined in the given config class (subclass of CfgTasks).",
             "2.90")},
      {GameBool, "unregisterTask", p, &UnregisterTask, GameTeamMember, GameString, "teamMember", "name",
       Texts("Unregister a task type.", "2.90")},
      {GameTask, "createTask", p, &CreateTask, GameTeamMember, GameArray, "teamMember",
       "[[type] or [type, parentTask], priority, name1, value1, name2, value2, ...]", Texts(createTask, "2.62")},
      {GameTask, "sendTask", p, &SendTask, GameTeamMember, GameArray, "sender",
       "[receiver, [type] or [type, parentTask], priority, name1, value1, name2, value2, ...]",
       Texts(createTask, "2.92")},
      {GameScalar, "createDiarySubject", p, &CreateDiarySubject, GameObject, GameArray, "person",
       "[subject, display name] or [subject, display name, picture]",
       Texts("Create a new subject page in a log.", "2.92", "_index = player createDiarySubject [\"myPage\", \"My page\"]")},
      {GameDiaryRecord, "createDiaryRecord", p, &CreateDiaryRecord, GameObject, GameArray, "person",
       "[subject, text(, task(, state))] or [subject, [title, text](, task(, state))]",
       Texts("Create a new record in a log.", "2.53", "_record = player createDiaryRecord [\"diary\", \"Kill all enemies.\"]")},
      {GameNothing, "setTaskState", p, &SetTaskState, GameTask, GameString, "task", "state",
       Texts("Set a new state of the task.", "2.89")},
      {GameNothing, "setTaskResult", p, &SetTaskResult, GameTask, GameArray, "task", "[state, result]",
       Texts("Set a result of the task.", "2.92")},
      {GameNothing, "sendTaskResult", p, &SendTaskResult, GameTask, GameArray, "task", "[state, result, sentence]",
       Texts("Send a result of the task to the task sender.", "2.92")},
      {GameBool, "==", p, &TaskEqual, GameTask, GameTask, "task1", "task2",
       Texts("Checks whether two tasks are equal.", "2.92")},
      {GameBool, "!=", p, &TaskNotEqual, GameTask, GameTask, "task1", "task2",
       Texts("Checks whether two tasks are different.", "2.92")},
      {GameAny, "getVariable", p, &TaskGetVariable, GameTask, GameString, "task", "name",
       Texts("Return the value of variable in the variable space of given task.", "2.92")},
      {GameNothing, "setVariable", p, &TaskSetVariable, GameTask, GameArray, "task", "[name, value]",
       Texts("Set variable to given value in the variable space of given task.", "2.92")},
      {GameNothing, "selectDiarySubject", p, &SelectDiarySubject, GameObject, GameString, "person", "subject",
       Texts("Select the subject page in a log.", "5500")},
      {GameTask, "createSimpleTask", p, &CreateSimpleTask, GameObject, GameArray, "person",
       "[name] or [name, parentTask]", Texts("Create a new simple task (subtask of parentTask).", "5500")},
      {GameNothing, "setSimpleTaskDestination", p, &SetSimpleTaskDestination, GameTask, GameArray, "task", "position",
       Texts("Attach a destination to the simple task. Overrides setSimpleTaskTarget.", "5500")},
      {GameNothing, "setSimpleTaskTarget", p, &SetSimpleTaskTarget, GameTask, GameArray, "task",
       "[target,precise position]",
       Texts("Attach a target to the simple task. Overrides setSimpleTaskDestination.", "5500",
             "task setSimpleTaskTarget [vehicle, true]")},
      {GameNothing, "setSimpleTaskDescription", p, &SetSimpleTaskDescription, GameTask, GameArray, "task",
       "[description, descriptionShort, descriptionHUD]", Texts("Attach descriptions to the simple task.", "5500")},
      {GameNothing, "setCurrentTask", p, &SetCurrentTask, GameObject, GameTask, "person", "task",
       Texts("Set the task as a current task of the person.", "5501")},
      {GameBool, "diarySubjectExists", p, &DiarySubjectExists, GameObject, GameString, "person", "name",
       Texts("Checks whether given subject is present in the diary of given person.", "5501")},
      {GameNothing, "removeSimpleTask", p, &RemoveSimpleTask, GameObject, GameTask, "person", "task",
       Texts("Remove a simple task from the list of simple tasks.", "5501")},
  };
  return rows;
}
