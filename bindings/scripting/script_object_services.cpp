/*
 * Gives the object queries their fallback answers and chooses which services object answers them.
 * Each default method reports that nothing is behind it, then returns false, an empty list or
 * null. TheScriptObjectServices hands out the installed object, or a shared one with these
 * defaults when none is installed.
 */
#include "bindings/scripting/script_object_services.h"

#include "world/missing_step.h"

namespace game {

namespace script_object_services {

ScriptObjectServices* installed = nullptr;

// One notice serves all the defaults, so its text lists them together whichever query comes first.
void ReportNothingBehind() {
  static MissingStepNotice notice(
      "Game script object services (no cars, proxy cargos, inventory locks, AI units, item cargo "
      "sizes or economy ids)");
  notice.Report();
}

}  // namespace script_object_services

using script_object_services::ReportNothingBehind;

bool ScriptObjectServices::IsCar(const Object&) {
  ReportNothingBehind();
  return false;
}

bool ScriptObjectServices::IsInventoryLocked(const Object&) {
  ReportNothingBehind();
  return false;
}

bool ScriptObjectServices::GuardsItsItems(const Object&) {
  ReportNothingBehind();
  return false;
}

// Width and height are left untouched, so a caller must not read them after false.
bool ScriptObjectServices::ItemCargoSize(const Object&, int32_t&, int32_t&) {
  ReportNothingBehind();
  return false;
}

std::vector<ProxyCargoPlace> ScriptObjectServices::ProxyCargos(const Object&) {
  ReportNothingBehind();
  return {};
}

Object* ScriptObjectServices::EntityByPersistentId(uint64_t) {
  ReportNothingBehind();
  return nullptr;
}

ScriptObjectServices& TheScriptObjectServices() {
  static ScriptObjectServices none;
  return script_object_services::installed != nullptr ? *script_object_services::installed : none;
}

// Ownership stays with the caller, who must install another or null before the services object is
// destroyed.
ScriptObjectServices* InstallScriptObjectServices(ScriptObjectServices* services) {
  ScriptObjectServices* const previous = script_object_services::installed;
  script_object_services::installed = services;
  return previous;
}

}  // namespace game
