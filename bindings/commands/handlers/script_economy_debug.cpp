/*
 * Connects the script commands to the economy's debug tools and area lookup through two
 * replaceable slots. The Install functions change what a slot holds and the accessors return its
 * current object. CentralEconomyDebug forwards each call to the central economy, while the base
 * class methods give empty or false answers.
 */
#include "bindings/commands/handlers/script_economy_debug.h"

#include "app/app_links.h"
#include "economy/central_economy.h"
#include "economy/economy_debug/economy_debug.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

// The local static is built on first use, so installing from another file's start-up code works
// whatever the initialisation order.
SeamSlot<ScriptEconomyDebug>& DebugSlot() {
  static SeamSlot<ScriptEconomyDebug> slot;
  return slot;
}

SeamSlot<ScriptEconomyAreas>& AreasSlot() {
  static SeamSlot<ScriptEconomyAreas> slot;
  return slot;
}

// The debug object exists as long as the central economy does.
class CentralEconomyDebug final : public ScriptEconomyDebug {
 public:
  // The economy is looked up again on every call and never stored, so this object can be installed
  // before the economy exists and stay after it is gone.
  bool Present() override { return CentralEconomy::Get() != nullptr; }
  AutoTestOutcome AutoTest(const std::vector<AutoTestArgument>& arguments) override {
    CentralEconomy* const economy = CentralEconomy::Get();
    if (economy == nullptr) return {};
    return economy->Debug().AutoTestCommand(*economy, arguments);
  }
  bool SpawnAnalyze(const std::string& className) override {
    CentralEconomy* const economy = CentralEconomy::Get();
    return economy != nullptr && economy->Debug().SpawnAnalyze(*economy, className);
  }
  bool SpawnAttempt(const std::string& className) override {
    CentralEconomy* const economy = CentralEconomy::Get();
    return economy != nullptr && economy->Debug().SpawnAttempt(*economy, className);
  }
};

}  // namespace

void InstallEconomyScriptDebug() {
  // Static because the slot receives only a pointer. The object has no state, so installing it
  // again changes nothing in it.
  static CentralEconomyDebug debug;
  InstallScriptEconomyDebug(&debug);
}

// Reports the missing step, while the other debug methods of this base class fail silently.
bool ScriptEconomyDebug::Present() {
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
