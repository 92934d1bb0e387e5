/*
 * Keeps two independent replaceable services, the cinema border and the entity type sizes, each in
 * its own slot, so installing one leaves the other alone.
 */
#include "bindings/commands/values/script_world_switches.h"

#include "app/app_links.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptCinemaBorder>& BorderSlot() {
  static SeamSlot<ScriptCinemaBorder> slot;
  return slot;
}

SeamSlot<ScriptTypeSizes>& SizesSlot() {
  static SeamSlot<ScriptTypeSizes> slot;
  return slot;
}

}  // namespace

// The default ignores the type name, so 0 here means an unknown size, not a measured one.
float ScriptTypeSizes::SizeOf(const char*) {
  ReportMissingStep("Find the size of an entity type's model");
  return 0.0f;
}

ScriptCinemaBorder& TheScriptCinemaBorder() {
  return BorderSlot().Get();
}

ScriptCinemaBorder* InstallScriptCinemaBorder(ScriptCinemaBorder* border) {
  return BorderSlot().Install(border);
}

ScriptTypeSizes& TheScriptTypeSizes() {
  return SizesSlot().Get();
}

ScriptTypeSizes* InstallScriptTypeSizes(ScriptTypeSizes* sizes) {
  return SizesSlot().Install(sizes);
}
