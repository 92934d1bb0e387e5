/*
 * Keeps the installed lookup of AI team members, whose default finds none.
 */
#include "bindings/commands/values/script_team_members.h"

#include "app/app_links.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptTeamMembers>& MembersSlot() {
  static SeamSlot<ScriptTeamMembers> slot;
  return slot;
}

}  // namespace

// Null here makes GameValueToTeamMember() give null for a live member too, just as for an empty
// value.
ScriptTeamMember* ScriptTeamMembers::AsAITeamMember(ScriptTeamMember&) {
  ReportMissingStep("Find the AI team member behind a script's team member value");
  return nullptr;
}

ScriptTeamMembers& TheScriptTeamMembers() {
  return MembersSlot().Get();
}

ScriptTeamMembers* InstallScriptTeamMembers(ScriptTeamMembers* members) {
  return MembersSlot().Install(members);
}
