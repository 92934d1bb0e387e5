/*
 * Holds the replaceable lookup from a script's team member to its AI member. The default reports a
 * missing step and answers null, so callers must handle a member that is not found.
 */
#include "exprscript/commands/values/script_team_members.h"

#include "app/app_links.h"

namespace {

ScriptTeamMembers* installedMembers = nullptr;

}  // namespace

ScriptTeamMember* ScriptTeamMembers::AsAITeamMember(ScriptTeamMember&) {
  ReportMissingStep("Find the AI team member behind a script's team member value");
  return nullptr;
}

ScriptTeamMembers& TheScriptTeamMembers() {
  static ScriptTeamMembers none;
  return installedMembers != nullptr ? *installedMembers : none;
}

ScriptTeamMembers* InstallScriptTeamMembers(ScriptTeamMembers* members) {
  ScriptTeamMembers* const previous = installedMembers;
  installedMembers = members;
  return previous;
}
