/*
 * Gives script values their way to world objects and scheduled scripts through two replaceable
 * back ends. Until one is installed, the accessors answer a plain base-class instance whose
 * methods report a missing step and give back null, zero or LSOK.
 */
#include "exprscript/commands/values/game_value_links.h"

#include "app/app_links.h"
#include "config/param_archive.h"

namespace {

GameObjectLinks* installedObjectLinks = nullptr;
ScheduledScriptList* installedScriptList = nullptr;

}  // namespace

// A null id names no object, so it gives null without a report.
ScriptObject* GameObjectLinks::FindByNetworkId(const ParamArchive&, const ScriptNetworkId& id) {
  if (!id.IsNull()) ReportMissingStep("Find a script value's object by its network id");
  return nullptr;
}

LSError GameObjectLinks::SerializeEntityLink(ParamArchive& archive, const char*,
                                             LLink<ScriptObject>& link, int minVersion) {
  // An archive older than minVersion has no such link; the caller's link stays untouched.
  if (archive.GetArVersion() < minVersion) return LSOK;
  // Saving reports only when there is a link to lose, and loading only in pass 1, so a load of
  // several passes does not repeat the report.
  if (archive.IsSaving() ? !link.IsNull() : archive.GetPass() == 1)
    ReportMissingStep("Save or load a script value's object link");
  return LSOK;
}

ScriptTarget* GameObjectLinks::LoadTarget(ParamArchive&) {
  ReportMissingStep("Load a script value's AI target");
  return nullptr;
}

ScriptTeamMember* GameObjectLinks::LoadTeamMember(ParamArchive&) {
  ReportMissingStep("Load a script value's AI team member");
  return nullptr;
}

int ScheduledScriptList::Count() const {
  ReportMissingStep("Find the World's scheduled scripts for a script value");
  return 0;
}

GameObjectLinks& TheGameObjectLinks() {
  static GameObjectLinks none;
  return installedObjectLinks != nullptr ? *installedObjectLinks : none;
}

// Null brings the default back. The pointer is not owned, so the installed object must outlive its
// use; the returned one lets a caller restore what was there.
GameObjectLinks* InstallGameObjectLinks(GameObjectLinks* links) {
  GameObjectLinks* const previous = installedObjectLinks;
  installedObjectLinks = links;
  return previous;
}

ScheduledScriptList& TheScheduledScriptList() {
  static ScheduledScriptList none;
  return installedScriptList != nullptr ? *installedScriptList : none;
}

ScheduledScriptList* InstallScheduledScriptList(ScheduledScriptList* list) {
  ScheduledScriptList* const previous = installedScriptList;
  installedScriptList = list;
  return previous;
}
