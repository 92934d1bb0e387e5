/*
 * Holds the replaceable steps behind the economy's debug and area commands. Callers reach them
 * through the accessors, which ask a separate slot for each kind, so installing one leaves the
 * other as it was. The base classes answer that nothing is available.
 */
#include "exprscript/commands/handlers/script_economy_debug.h"

#include "app/app_links.h"
#include "exprscript/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptEconomyDebug>& DebugSlot() {
  // Created at first use, so it is ready even when something installs during static
  // initialisation.
  static SeamSlot<ScriptEconomyDebug> slot;
  return slot;
}

SeamSlot<ScriptEconomyAreas>& AreasSlot() {
  static SeamSlot<ScriptEconomyAreas> slot;
  return slot;
}

}  // namespace

bool ScriptEconomyDebug::Present() {
  // Reports here, while the three commands below fail silently, so asking Present first is what
  // leaves a note.
  ReportMissingStep("The economy's autotests and spawn analysis");
  return false;
}

AutoTestOutcome ScriptEconomyDebug::AutoTest(const std::vector<AutoTestArgument>&) {
  return {};
}

bool ScriptEconomyDebug::SpawnAnalyze(const std::string&) {
  return false;
}

bool ScriptEconomyDebug::SpawnAttempt(const std::string&) {
  return false;
}

std::optional<EconomyAreaFlagWords> ScriptEconomyAreas::FindArea(const Vector3&) {
  ReportMissingStep("Find the economy area at an object's position");
  // No value means no area was found, which differs from an area whose flag words are all zero.
  return std::nullopt;
}

ScriptEconomyDebug& TheScriptEconomyDebug() {
  return DebugSlot().Get();
}

ScriptEconomyDebug* InstallScriptEconomyDebug(ScriptEconomyDebug* debug) {
  return DebugSlot().Install(debug);
}

ScriptEconomyAreas& TheScriptEconomyAreas() {
  return AreasSlot().Get();
}

ScriptEconomyAreas* InstallScriptEconomyAreas(ScriptEconomyAreas* areas) {
  return AreasSlot().Install(areas);
}
