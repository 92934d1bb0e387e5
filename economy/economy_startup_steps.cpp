/*
 * Carries out each start-up step by handing it to the part of the economy that holds the data,
 * such as the loot manager, the dynamic events or the storage. The rows keep no state and check no
 * order among themselves, so the calling sequence must bring them in the right one. They are
 * virtual, so a derived class can replace single steps and keep the rest.
 */
#include "economy/economy_startup_steps.h"

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/loot_manager.h"
#include "economy/storage_state.h"

bool IEconomyStartupSteps::HasLootSpawns(CentralEconomy& economy) {
  return economy.Loot().SpawnsLoaded();
}
bool IEconomyStartupSteps::LoadLootSpawnsXml(CentralEconomy& economy) {
  return economy.Loot().LoadLootSpawnsXml();
}
bool IEconomyStartupSteps::LoadLootSpawnsConfig(CentralEconomy& economy) {
  return economy.Loot().LoadLootSpawnsConfig();
}
ProxyFileImport IEconomyStartupSteps::LoadProxyFile(CentralEconomy& economy) {
  WRLoot& loot = economy.Loot();
  // The conditions run in order: ProxyFileAbsent is asked only after LoadProxyFile has answered
  // false. The path is filled in for all three results.
  ProxyFileImport import;
  import.result = loot.LoadProxyFile()    ? ProxyFileImport::kLoaded
                  : loot.ProxyFileAbsent() ? ProxyFileImport::kAbsent
                                           : ProxyFileImport::kFailed;
  import.path = loot.ProxyFileShown();
  return import;
}
bool IEconomyStartupSteps::RegisterLootSpawns(CentralEconomy& economy) {
  return economy.Loot().LoadLootSpawns();
}
bool IEconomyStartupSteps::ExportAreaSpawnableTypes(CentralEconomy& economy) {
  // The economy itself does this export, not the loot manager as in the rows around it.
  return economy.ExportTypes();
}
bool IEconomyStartupSteps::ExportProxyFile(CentralEconomy&) {
  // A static function of the loot class, so the economy passed in is not used.
  return WRLoot::ExportProxies();
}
bool IEconomyStartupSteps::LoadStatistics(CentralEconomy& economy) {
  return economy.ClassHierarchy().LoadTypesFile(GetCentralEconomySettings().storageAutoFix);
}
void IEconomyStartupSteps::InitStatistics(CentralEconomy& economy) {
  economy.ClassHierarchy().SyncWithClasses(economy.Loot());
}
bool IEconomyStartupSteps::LoadEventTypes(CentralEconomy& economy) {
  // Gets the same storageAutoFix setting as the class statistics above.
  return economy.Events().LoadFile(GetCentralEconomySettings().storageAutoFix);
}
void IEconomyStartupSteps::InitSpawners(CentralEconomy& economy) {
  economy.Events().InitSpawners();
}
bool IEconomyStartupSteps::LoadEventSpawnsXml(CentralEconomy& economy) {
  return economy.Events().LoadEventSpawns();
}
bool IEconomyStartupSteps::LoadEventSpawnsConfig(CentralEconomy& economy) {
  return economy.Events().LoadSpawnDefinitions();
}
void IEconomyStartupSteps::ShuffleEventPositions(CentralEconomy& economy) {
  economy.Events().ShufflePositions();
}
void IEconomyStartupSteps::DumpEvents(CentralEconomy& economy) {
  economy.Events().DumpEvent();
}
void IEconomyStartupSteps::BindDefinitions(CentralEconomy& economy) {
  economy.Loot().BindDefinitions();
}
void IEconomyStartupSteps::CollectDefinitionStatistics(CentralEconomy& economy) {
  economy.Loot().CollectDefinitionStatistics();
}
void IEconomyStartupSteps::LinkGroups(CentralEconomy& economy) {
  economy.Loot().LinkGroups();
}
void IEconomyStartupSteps::OnLootInit(CentralEconomy& economy) {
  economy.Loot().OnInit();
}
bool IEconomyStartupSteps::InitTypes(CentralEconomy& economy) {
  return economy.Loot().InitTypes(economy);
}
bool IEconomyStartupSteps::LoadStorage(CentralEconomy& economy, int32_t categoryMask,
                                       EconomyStorageRestore& counted) {
  WRStorage& storage = economy.Storage();
  // A copy, so that loading cannot change it. Only the difference belongs to this call: with 40
  // restored before and 55 after, total grows by 15.
  const StorageLoadCounts before = storage.Counts();
  const bool loaded = storage.LoadCategories(categoryMask);
  // Added to and never reset, so one object can gather the counts of several masks. This happens
  // before the result is returned, so a load that fails still adds what it restored.
  counted.total += storage.Counts().restored - before.restored;
  counted.withoutLifetime += storage.Counts().withoutLifetime - before.withoutLifetime;
  counted.skipped += storage.Counts().skipped - before.skipped;
  return loaded;
}
int32_t IEconomyStartupSteps::AutotestCount(CentralEconomy& economy) {
  // Counts the nodes in the list at this moment, the delayed ones included.
  return static_cast<int32_t>(economy.Debug().Nodes().size());
}
void IEconomyStartupSteps::RunAutotests(CentralEconomy& economy) {
  // Once, with no time passing: nodes queued before start-up run now, the
  // delayed ones count down from the economy's ticks.
  economy.Debug().Tick(economy, 0.0f);
}
void IEconomyStartupSteps::RemoveOutsideMap(CentralEconomy& economy, int32_t margin) {
  // The margin comes in whole units and is widened to the float the clean-up takes; whole numbers
  // up to 16,777,216 convert exactly.
  economy.Cleanup().RemoveOutsideMap(static_cast<float>(margin));
}
void IEconomyStartupSteps::RemoveDamaged(CentralEconomy& economy, float damage) {
  economy.Cleanup().RemoveDamaged(damage);
}

IEconomyStartupSteps& TheEconomyStartupSteps() {
  // One object can serve every caller, since the class has no data members.
  static IEconomyStartupSteps steps;
  return steps;
}
