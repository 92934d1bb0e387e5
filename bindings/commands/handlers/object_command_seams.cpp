/*
 * Holds one replaceable object for each kind of service the object commands ask for, plus the
 * default behaviour used when nothing else is installed. A command reaches the service through its
 * The... function and calls a virtual method on it. The default either reports the missing step
 * and returns an empty answer, or does nothing. An Install... call swaps the object in the same
 * slot, so later The... calls see the new one.
 */
#include "bindings/commands/handlers/object_command_seams.h"

#include "app/app_links.h"
#include "objects/object.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

template <typename Seam>
SeamSlot<Seam>& Slot() {
  // A function-local static in a template exists once per Seam type, so installing shots cannot
  // disturb crew seats. It is built on first use, which keeps it usable from other static
  // initialisers.
  static SeamSlot<Seam> slot;
  return slot;
}

}  // namespace

// Null reads as a person sitting nowhere.
Object* ScriptCrewSeats::VehicleOf(Object&) {
  ReportMissingStep("Take a seated person out of its vehicle when a script moves it");
  return nullptr;
}

void ScriptCrewSeats::EnableCopilot(Object&, bool) {
  ReportMissingStep("Switch a vehicle's copilot from a script");
}

void ScriptAnimationSources::SetPhase(Entity&, const RString&, float) {
  ReportMissingStep("Set an entity's animation sources from a script");
}

bool ScriptNavigationMesh::Present() {
  ReportMissingStep("Tell the navigation mesh of doors and moved objects");
  return false;
}

// Zero leaves no index in range. MaterialSlots answers zero without a report, so this call carries
// the message for both.
int32_t ScriptObjectSlots::TextureSlots(const EntityAI&) {
  ReportMissingStep("Replace an entity's textures and materials from a script");
  return 0;
}

void ScriptPersonInventory::RemoveAllItems(Object&) {
  ReportMissingStep("Remove a person's items from a script");
}

// Null is also the answer for a name that is no ammunition type, so callers cannot tell the two
// apart.
Ref<Object> ScriptShots::CreateForAmmo(const RString&) {
  ReportMissingStep("Create the shot of an ammunition type for a mine");
  return nullptr;
}

// Stays silent, unlike the other defaults defined here.
void ScriptMoveNotices::StampPlacementTime(EntityAI&) {}

ScriptCrewSeats& TheScriptCrewSeats() { return Slot<ScriptCrewSeats>().Get(); }
ScriptCrewSeats* InstallScriptCrewSeats(ScriptCrewSeats* seats) { return Slot<ScriptCrewSeats>().Install(seats); }
ScriptAnimationSources& TheScriptAnimationSources() { return Slot<ScriptAnimationSources>().Get(); }
ScriptAnimationSources* InstallScriptAnimationSources(ScriptAnimationSources* sources) {
  return Slot<ScriptAnimationSources>().Install(sources);
}
ScriptNavigationMesh& TheScriptNavigationMesh() { return Slot<ScriptNavigationMesh>().Get(); }
ScriptNavigationMesh* InstallScriptNavigationMesh(ScriptNavigationMesh* mesh) {
  return Slot<ScriptNavigationMesh>().Install(mesh);
}
ScriptObjectSlots& TheScriptObjectSlots() { return Slot<ScriptObjectSlots>().Get(); }
ScriptObjectSlots* InstallScriptObjectSlots(ScriptObjectSlots* slots) { return Slot<ScriptObjectSlots>().Install(slots); }
ScriptPersonInventory& TheScriptPersonInventory() { return Slot<ScriptPersonInventory>().Get(); }
ScriptPersonInventory* InstallScriptPersonInventory(ScriptPersonInventory* inventory) {
  return Slot<ScriptPersonInventory>().Install(inventory);
}
ScriptShots& TheScriptShots() { return Slot<ScriptShots>().Get(); }
ScriptShots* InstallScriptShots(ScriptShots* shots) { return Slot<ScriptShots>().Install(shots); }
ScriptMoveNotices& TheScriptMoveNotices() { return Slot<ScriptMoveNotices>().Get(); }
ScriptMoveNotices* InstallScriptMoveNotices(ScriptMoveNotices* notices) {
  return Slot<ScriptMoveNotices>().Install(notices);
}
