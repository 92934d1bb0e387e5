#include "economy/economy_start_up.h"

#include "app/app_links.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/world_res_scheduler.h"
#include "world/world_economy.h"

void InstallEconomy() {
  static WorldResScheduler scheduler;
  InstallWorldEconomy(&scheduler);
  InstallEconomyShutdown(&ShutDownCentralEconomy);
}

void ShutDownCentralEconomy() {
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return;
  if (GetCentralEconomySettings().economyActive)
    economy->Save(CentralEconomy::kSaveEverythingFlags);
  CentralEconomy::Destroy();
}
