/*
 * Hands out the two process-wide seams through which script values reach world objects and
 * scheduled scripts, and supplies the answers given while no real one is installed. Callers go
 * through the getter on each use and so meet whatever the slot holds at that moment. The
 * base-class methods double as those defaults: they report the missing step and return null, zero
 * or LSOK, so a save or load carries on instead of failing.
 */
#include "bindings/commands/values/game_value_links.h"

#include "app/app_links.h"
#include "config/param_archive.h"
#include "entities/entity_ai.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<GameObjectLinks>& ObjectLinksSlot() {
  static SeamSlot<GameObjectLinks> slot;
  return slot;
}

SeamSlot<ScheduledScriptList>& ScriptListSlot() {
  static SeamSlot<ScheduledScriptList> slot;
  return slot;
}

}  // namespace

// The kind test is what makes the downcast valid; the null test before it covers an object that is
// gone.
EntityAI* ScriptObject::WorldEntityAI() const {
  Object* const object = WorldObject();
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(object)
                                                                            : nullptr;
}

ScriptObject* GameObjectLinks::FindByNetworkId(const ParamArchive&, const ScriptNetworkId& id) {
  if (!id.IsNull()) ReportMissingStep("Find a script value's object by its network id");
  return nullptr;
}

// Leaves the link untouched. A save reports only when there is an object to lose, and a load only
// in its first pass, so a load in two passes reports once per link.
LSError GameObjectLinks::SerializeEntityLink(ParamArchive& archive, const char*,
                                             LLink<ScriptObject>& link, int minVersion) {
  if (archive.GetArVersion() < minVersion) return LSOK;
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

void ScheduledScriptList::Add(ScriptVM*) {
  ReportMissingStep("Schedule a script started by a script");
}

int ScheduledScriptList::Count() const {
  ReportMissingStep("Find the World's scheduled scripts for a script value");
  return 0;
}

GameObjectLinks& TheGameObjectLinks() {
  return ObjectLinksSlot().Get();
}

GameObjectLinks* InstallGameObjectLinks(GameObjectLinks* links) {
  return ObjectLinksSlot().Install(links);
}

ScheduledScriptList& TheScheduledScriptList() {
  return ScriptListSlot().Get();
}

ScheduledScriptList* InstallScheduledScriptList(ScheduledScriptList* list) {
  return ScriptListSlot().Install(list);
}
