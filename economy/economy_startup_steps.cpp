#include "economy/economy_startup_steps.h"

#include "economy/central_economy.h"
#include "economy/class_hierarchy.h"
#include "economy/loot_manager.h"
#include "world/missing_step.h"

namespace {
MissingStepNotice lootSpawnsNotice("Read the loot spawn definitions");
MissingStepNotice proxyNotice("Read and write the proxy export file");
MissingStepNotice registerNotice("Register the building classes of the loot spawns");
MissingStepNotice areaTypesNotice("Export the spawnable types of the world area");
MissingStepNotice statisticsNotice("Read the class statistics");
MissingStepNotice eventFileNotice("Read the dynamic events state file");
MissingStepNotice spawnersNotice("Initialise the dynamic events' spawners");
MissingStepNotice eventSpawnsNotice("Read the dynamic events' positions");
MissingStepNotice definitionsNotice("Bind, count and link the loot definitions");
MissingStepNotice storageNotice("Restore the stored world objects");
MissingStepNotice autotestNotice("Run the economy's autotests");
MissingStepNotice cleanupNotice("Remove objects outside the map and damaged ones");
}  // namespace

bool IEconomyStartupSteps::HasLootSpawns(CentralEconomy&) {
  return false;
}
bool IEconomyStartupSteps::LoadLootSpawnsXml(CentralEconomy&) {
  lootSpawnsNotice.Report();
  return false;
}
bool IEconomyStartupSteps::LoadLootSpawnsConfig(CentralEconomy&) {
  lootSpawnsNotice.Report();
  return false;
}
bool IEconomyStartupSteps::LoadProxyFile(CentralEconomy&) {
  proxyNotice.Report();
  return false;
}
bool IEconomyStartupSteps::RegisterLootSpawns(CentralEconomy&) {
  registerNotice.Report();
  return false;
}
bool IEconomyStartupSteps::ExportAreaSpawnableTypes(CentralEconomy&) {
  areaTypesNotice.Report();
  return false;
}
bool IEconomyStartupSteps::ExportProxyFile(CentralEconomy&) {
  proxyNotice.Report();
  return false;
}
bool IEconomyStartupSteps::LoadStatistics(CentralEconomy&) {
  statisticsNotice.Report();
  return false;
}
void IEconomyStartupSteps::InitStatistics(CentralEconomy& economy) {
  economy.ClassHierarchy().SyncWithClasses(economy.Loot());
}
bool IEconomyStartupSteps::LoadEventTypes(CentralEconomy&) {
  eventFileNotice.Report();
  return false;
}
void IEconomyStartupSteps::InitSpawners(CentralEconomy&) {
  spawnersNotice.Report();
}
bool IEconomyStartupSteps::LoadEventSpawnsXml(CentralEconomy&) {
  eventSpawnsNotice.Report();
  return false;
}
bool IEconomyStartupSteps::LoadEventSpawnsConfig(CentralEconomy&) {
  eventSpawnsNotice.Report();
  return false;
}
void IEconomyStartupSteps::ShuffleEventPositions(CentralEconomy&) {
  eventSpawnsNotice.Report();
}
void IEconomyStartupSteps::DumpEvents(CentralEconomy& economy) {
  economy.Events().LogTypes();
}
void IEconomyStartupSteps::BindDefinitions(CentralEconomy&) {
  definitionsNotice.Report();
}
void IEconomyStartupSteps::CollectDefinitionStatistics(CentralEconomy&) {
  definitionsNotice.Report();
}
void IEconomyStartupSteps::LinkGroups(CentralEconomy&) {
  definitionsNotice.Report();
}
void IEconomyStartupSteps::OnLootInit(CentralEconomy&) {
  definitionsNotice.Report();
}
bool IEconomyStartupSteps::InitTypes(CentralEconomy& economy) {
  return economy.Loot().InitTypes(economy);
}
bool IEconomyStartupSteps::LoadStorage(CentralEconomy&, int32_t, EconomyStorageRestore&) {
  storageNotice.Report();
  return false;
}
int32_t IEconomyStartupSteps::AutotestCount(CentralEconomy&) {
  return 0;
}
void IEconomyStartupSteps::RunAutotests(CentralEconomy&) {
  autotestNotice.Report();
}
void IEconomyStartupSteps::RemoveOutsideMap(CentralEconomy&, int32_t) {
  cleanupNotice.Report();
}
void IEconomyStartupSteps::RemoveDamaged(CentralEconomy&, float) {
  cleanupNotice.Report();
}

IEconomyStartupSteps& TheEconomyStartupSteps() {
  static IEconomyStartupSteps steps;
  return steps;
}
