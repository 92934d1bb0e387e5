#pragma once
// A task given to an AI team member: its kind (texts, destination, the
// state-machine file), the machine it runs over the member's variables, a
// priority (100 for a knowledge-base reaction) and whether its machine has
// started. The member (an agent or a team) keeps the task; the owner and
// sender are links that never keep a member alive, so a task outliving
// them answers null for both.

#include <memory>

#include "core/ref_count.h"
#include "missions/tasks/task.h"
#include "unitai/fsm/ai_task_type.h"
#include "unitai/fsm/brain_fsm.h"
#include "unitai/team_member_link.h"

class AITeamMember;
class GameValue;
class Object;
struct Vector3;

// Turns a script position value into a point on the terrain: installed by
// the composition root (the script commands' conventions); without it no
// destination is known.
using TaskPositionReader = bool (*)(Vector3& point, const GameValue& value);
TaskPositionReader InstallTaskPositionReader(TaskPositionReader reader);
// The installed reader's point for the value; false without a reader or
// for a value that is no position.
bool ReadScriptPosition(Vector3& point, const GameValue& value);
// Enters "AITask" into the classes saved tasks are made again from.
void InstallUnitTasks();

// The archive context slot that holds the team member whose tasks are read
// or written.
inline constexpr int kArchiveTeamMemberParam = 3;

class AITask final : public Task {
 public:
  // An empty task for a saved game to fill.
  AITask() = default;
  AITask(AITeamMember* owner, AITeamMember* sender, Task* parent, Ref<AITaskType> type,
         std::unique_ptr<AITeamMemberFSMScripted> fsm, float priority);
  ~AITask() override;

  static const TaskClassName kClassName;
  const TaskClassName* GetClassName() const override { return &kClassName; }

  // The member that holds the task, and the one that sent it; null once
  // they (an agent's person) are gone.
  AITeamMember* GetOwner() const;
  AITeamMember* GetSender() const;
  AITaskType* GetType() const { return type_.Get(); }
  AITeamMemberFSMScripted* GetFSM() const { return fsm_.get(); }
  // The machine runs: from its first step until it leaves its last state.
  bool IsRunning() const { return running_; }
  void SetRunning(bool running) { running_ = running; }
  // The machine has ended and is never started again (a saved game keeps
  // this: a machine is saved in its initial state once it has none).
  bool MachineEnded() const { return ended_; }

  // One step of the machine for its holder, while the task can run code,
  // is not completed and its machine has not ended.
  void Step(AITeamMemberContext& holder);

  // A kind, a machine, and the person the machine's variables hang from
  // still there: only then is the machine's code run.
  bool CanEvaluate() const;

  float GetPriority() const override { return priority_; }
  // The kind's text evaluated through the task's machine; false without a
  // kind, a machine or a text, or for a result that is no text.
  bool GetDescription(RString& out) const override;
  bool GetDescriptionShort(RString& out) const override;
  bool GetDescriptionHUD(RString& out) const override;
  // The kind's destination as a point on the terrain; false for anything
  // but a position.
  bool GetDestination(Vector3& out) const override;

  // "owner", "type", "FSM", "priority", "running" and "ended" after the
  // base's keys.
  LSError Serialize(ParamArchive& archive) override;
  // The base's "typeInfoName", the owner's reference and "taskId".
  LSError SerializeTypeName(ParamArchive& archive) override;

 private:
  // The machine runs over the variables of this member's person.
  void SetMachineHost(AITeamMember* member);
  bool TextOf(const RString& expression, RString& out) const;

  TeamMemberLink owner_;
  TeamMemberLink sender_;
  Ref<AITaskType> type_;
  std::unique_ptr<AITeamMemberFSMScripted> fsm_;
  float priority_ = 0.0f;
  bool running_ = false;
  bool ended_ = false;
  TeamMemberLink machineHost_;
  bool hostedVariables_ = false;
};

// The task a saved reference names: its owner's reference and "taskId";
// null when the owner is no team member or holds no such task.
Task* LoadTaskRef(ParamArchive& archive);
