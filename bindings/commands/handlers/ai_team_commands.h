#pragma once
// The commands on AI team members (agents and teams) and on the AI of
// units: a person's agent and back, a team's members, leader, name, type
// and formation, a member's resources and editor flag, iteration over a
// team's members, the world's agents, the sections of a unit's AI a script
// switches off, its combat mode, special behaviour, visual noise, the AI
// features, a light AI character's alert and idle switches, and a class's
// faction. A TEAM_MEMBER value refers to the member's own handle, which
// goes with the member, so a value of a gone member is the null member.

#include "bindings/commands/handlers/task_commands.h"
#include "bindings/commands/values/script_team_members.h"
#include "exprscript/game_value.h"

class AITeamMember;
class GameState;

// While it is installed, the values made here stand for their AI members
// wherever a handler reads a TEAM_MEMBER; puts the previous one back when
// it goes.
class AITeamMemberValues final : public ScriptTeamMembers {
 public:
  AITeamMemberValues() : previous_(InstallScriptTeamMembers(this)) {}
  ~AITeamMemberValues() override { InstallScriptTeamMembers(previous_); }
  AITeamMemberValues(const AITeamMemberValues&) = delete;
  AITeamMemberValues& operator=(const AITeamMemberValues&) = delete;

  ScriptTeamMember* AsAITeamMember(ScriptTeamMember& member) override;

 private:
  ScriptTeamMembers* previous_;
};

// The task commands' view of the task types AI members hold, once the
// composition root installs it; a member that is no AI member has none.
class AITeamMemberTasks final : public ScriptAITasks {
 public:
  AITeamMemberTasks() = default;
  AITeamMemberTasks(const AITeamMemberTasks&) = delete;
  AITeamMemberTasks& operator=(const AITeamMemberTasks&) = delete;

  // The kind of the "CfgTasks" class (case ignored), registered once.
  int RegisterTaskType(ScriptTeamMember& member, const char* name) override;
  bool UnregisterTaskType(ScriptTeamMember& member, const char* name) override;
  bool HasTaskType(const ScriptTeamMember& member, const char* name) const override;
  std::vector<RString> RegisteredTaskTypes(const ScriptTeamMember& member) const override;
  bool HasAgent(const ScriptTeamMember& member) const override;
  Task* CreateTask(ScriptTeamMember& owner, const ScriptTaskOrder& order) override;
  Task* SendTask(ScriptTeamMember& sender, ScriptTeamMember& receiver, const ScriptTaskOrder& order) override;
  std::vector<Task*> CurrentTasks(const ScriptTeamMember& member) const override;
  bool SendTaskResult(Task& task, int32_t state, const GameValue& result, const RString& sentence) override;
  bool TaskVariable(const Task& task, const char* name, GameValue& value) const override;
  bool SetTaskVariable(Task& task, const char* name, const GameValue& value) override;
};

// The value of the member; the null team member for null.
GameValue GameValueFromAITeamMember(AITeamMember* member);
// The member a value refers to; null for the null member, a member that is
// gone and a value of another kind.
AITeamMember* GameValueToAITeamMember(const GameValue& value);

// Nular.
GameValue TeamMemberNull(GameState* state);
GameValue AgentsOfWorld(GameState* state);

// Unary.
GameValue TeamMemberOf(GameState* state, const GameValue& person);
GameValue AgentPerson(GameState* state, const GameValue& member);
GameValue IsAgent(GameState* state, const GameValue& member);
GameValue TeamMembers(GameState* state, const GameValue& team);
GameValue TeamLeader(GameState* state, const GameValue& team);
GameValue TeamName(GameState* state, const GameValue& team);
GameValue TeamType(GameState* state, const GameValue& team);
GameValue TeamFormation(GameState* state, const GameValue& team);
GameValue FromEditor(GameState* state, const GameValue& member);
GameValue MemberResources(GameState* state, const GameValue& member);
GameValue MoveToCompleted(GameState* state, const GameValue& unit);
GameValue CheckAIFeature(GameState* state, const GameValue& feature);
GameValue FactionOf(GameState* state, const GameValue& object);

// Binary.
GameValue TeamMemberEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue TeamMemberNotEqual(GameState* state, const GameValue& left, const GameValue& right);
GameValue SetTeamLeader(GameState* state, const GameValue& team, const GameValue& leader);
GameValue AddTeamMember(GameState* state, const GameValue& team, const GameValue& member);
GameValue RemoveTeamMember(GameState* state, const GameValue& team, const GameValue& member);
GameValue SetTeamFormation(GameState* state, const GameValue& team, const GameValue& formation);
GameValue SetFromEditor(GameState* state, const GameValue& member, const GameValue& flag);
GameValue AddResources(GameState* state, const GameValue& member, const GameValue& names);
GameValue DeleteResources(GameState* state, const GameValue& member, const GameValue& names);
GameValue SetMemberCombatMode(GameState* state, const GameValue& member, const GameValue& mode);
GameValue DisableUnitAI(GameState* state, const GameValue& unit, const GameValue& section);
GameValue EnableUnitAI(GameState* state, const GameValue& unit, const GameValue& section);
GameValue EnableAIFeature(GameState* state, const GameValue& feature, const GameValue& on);
GameValue SetSpecialAIBehaviour(GameState* state, const GameValue& unit, const GameValue& name);
GameValue AddContinuousVisualNoise(GameState* state, const GameValue& unit, const GameValue& name);
GameValue RemoveContinuousVisualNoise(GameState* state, const GameValue& unit, const GameValue& name);
// Only on the server; elsewhere the access error names "DoNotAlert" or
// "SetKeepInIdle".
GameValue DoNotAlert(GameState* state, const GameValue& unit, const GameValue& flag);
GameValue KeepInIdle(GameState* state, const GameValue& unit, const GameValue& flag);
// Checks its operands and says in the report log that hiding is not built.
GameValue SetHideBehind(GameState* state, const GameValue& unit, const GameValue& record);
// The code runs for each member found, as "forEach" runs it, after the
// command returns. Teams are walked without recursion, at most 64 deep and
// 10,000 members (one report line when more are left out).
GameValue ForEachMember(GameState* state, const GameValue& code, const GameValue& team);
GameValue ForEachMemberAgent(GameState* state, const GameValue& code, const GameValue& team);
GameValue ForEachMemberTeam(GameState* state, const GameValue& code, const GameValue& team);
