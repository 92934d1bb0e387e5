#pragma once
// The AI unit as a member of a team: the count its tasks are numbered
// from, the resource names it keeps for other layers, whether the mission
// editor placed it, and the saved references other objects hold to it.
// The agent (ai_agent.h) is the member of every person; a team (ai_team.h)
// is a member that holds other members.

#include <cstdint>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/archive_defaults.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/fsm/brain_fsm.h"

class AIBrain;
class AITeam;
class GameVarSpace;
class GameState;
class ParamArchive;
class Person;

// The member is the context its tasks' machines run for: their code sees
// "_agent", the member's person (null for a team).
class AITeamMember : public AITeamMemberContext {
 public:
  AITeamMember() = default;
  AITeamMember(const AITeamMember&) = delete;
  AITeamMember& operator=(const AITeamMember&) = delete;
  ~AITeamMember() override = default;

  virtual AIBrain* GetBrain() = 0;
  virtual Person* GetPerson() const = 0;
  // The team view; null for an agent.
  virtual AITeam* GetTeam() { return nullptr; }
  virtual RString GetDebugText() const = 0;
  // The script variables the member's tasks see: an agent's are its
  // person's (null without one), a team's its own.
  virtual GameVarSpace* GetVars() const;
  void BindInto(GameState& state) override;
  // The text of the script variable "callSign" / "callSignShort" the radio
  // names the unit by; empty without a person, the variable or a text.
  RString GetCallSign() const;
  RString GetCallSignShort() const;

  int32_t NextTaskId() const { return nextTaskId_; }
  // The id the next task gets; the count only grows.
  int32_t TakeTaskId() { return nextTaskId_++; }

  // A kind of task the member may run, and how many it was given.
  struct TaskTypeEntry {
    Ref<AITaskType> type;
    int32_t created = 0;
  };
  // Scripts make tasks in loops; a save holds no more than this.
  static constexpr size_t kMaxTasks = static_cast<size_t>(kMaxArchiveRecords);
  // Numbers the task, counts it for its kind (the member's entry of that
  // very kind and the kind's own count) and keeps it; its index, or -1
  // (with a line) when the member holds kMaxTasks already.
  int32_t AddTask(Ref<AITask> task);
  // Appends the entry unless a kind of the same name is registered (-1).
  int32_t RegisterTaskType(TaskTypeEntry entry);
  bool AddTaskType(Ref<AITaskType> type) { return RegisterTaskType({std::move(type), 0}) >= 0; }
  // Removes the kind of that name (case ignored); false without one.
  bool UnregisterTaskType(const char* name);
  int32_t FindTaskTypeIndex(const char* name) const;
  AITaskType* FindTaskType(const char* name) const;
  AITask* FindTaskById(int32_t id) const;
  const std::vector<Ref<AITask>>& Tasks() const { return tasks_; }
  // One step of the machine of every task not yet completed, in the order
  // the tasks were given; a task added meanwhile starts at the next step.
  void SimulateTasks();
  const std::vector<TaskTypeEntry>& TaskTypes() const { return taskTypes_; }
  // The kinds the person's type names in "agentTasks" that the kinds'
  // bank knows.
  void RegisterAgentTasks(const Person& person);
  const AutoArray<RString>& Resources() const { return resources_; }
  void SetResources(const AutoArray<RString>& resources) { resources_ = resources; }
  bool FromEditor() const { return fromEditor_; }
  void SetFromEditor(bool fromEditor) { fromEditor_ = fromEditor; }

  // "TaskTypes", "Tasks", "nextTaskId" and "fromEditor" (both required),
  // "Resources".
  LSError SerializeMember(ParamArchive& archive);
  // "teamMemberType" "Agent" and the person's "oid" (the null id without
  // a person).
  virtual LSError SaveRef(ParamArchive& archive) const;

  // The script value's handle of this member, made by the script layer on
  // first use and let go with the member, so values of a gone member read
  // as the null member.
  RemoveLLinks* ScriptHandle() const { return scriptHandle_.Get(); }
  void SetScriptHandle(RemoveLLinks* handle) { scriptHandle_ = handle; }

 private:
  LSError SerializeTaskTypes(ParamArchive& archive);
  LSError SerializeTasks(ParamArchive& archive);

  std::vector<TaskTypeEntry> taskTypes_;
  std::vector<Ref<AITask>> tasks_;
  int32_t nextTaskId_ = 0;
  AutoArray<RString> resources_;
  bool fromEditor_ = false;
  Ref<RemoveLLinks> scriptHandle_;
};

// The member a saved reference names: "Agent" (case ignored) is the brain
// of the person under "oid"; "Team", any other kind, a missing kind or a
// person without a unit give null.
AITeamMember* LoadTeamMemberRef(ParamArchive& archive);
