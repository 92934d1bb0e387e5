#pragma once
// The AI's team members (agents and teams) behind TEAM_MEMBER values. The
// AI does not exist yet: the stand-in finds none (and says so once in the
// report log).

class ScriptTeamMember;

class ScriptTeamMembers {
 public:
  virtual ~ScriptTeamMembers() = default;
  // The AI team member a value's member stands for; null when none.
  virtual ScriptTeamMember* AsAITeamMember(ScriptTeamMember& member);
};

// The installed seam; never null. Installing null puts the stand-in back;
// returns the previous one.
ScriptTeamMembers& TheScriptTeamMembers();
ScriptTeamMembers* InstallScriptTeamMembers(ScriptTeamMembers* members);
