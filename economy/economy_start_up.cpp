/*
 * Hooks the economy into the world, the entities and the shutdown, and makes the saves at both
 * ends of its run. The hooks receive function pointers and static objects, which stay valid after
 * InstallEconomy returns.
 */
#include "economy/economy_start_up.h"

#include "app/app_links.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/entity_lifetime.h"
#include "economy/infected_zone.h"
#include "economy/log_with_flags.h"
#include "economy/world_res_scheduler.h"
#include "entities/economy_link.h"
#include "entities/inventory_economy_records.h"
#include "world/world_economy.h"

void InstallEconomy() {
  static WorldResScheduler scheduler;
  InstallWorldEconomy(&scheduler);
  InstallEconomyShutdown(&ShutDownCentralEconomy);
  InstallEconomyLinkRelease(&TakeLinkOffItsZone);
  static EconomyInventoryRecords inventoryRecords;
  InstallInventoryEconomyRecords(&inventoryRecords);
}

void ShutDownCentralEconomy() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  // On disk before the process goes.
  if (GetCentralEconomySettings().economyActive)
    economy->SaveAndWait(CentralEconomy::kSaveEverythingFlags);
  // Comes after the save, which needs the economy, and runs whether or not a save was made.
  CentralEconomy::Destroy();
}

bool SaveEconomyAtStartUp(CentralEconomy& economy) {
  // Saves without asking whether the economy is active, unlike the shutdown.
  if (economy.SaveAndWait(CentralEconomy::kSaveEverythingFlags)) return true;
  LogWithFlags(3, "!!! Save of storage file failed...");
  return false;
}
