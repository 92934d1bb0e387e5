/*
 * Holds one unowned pointer to the economy, null until one is set.
 */
#include "core/central_economy.h"

namespace {
ICentralEconomy* installedEconomy = nullptr;
}

ICentralEconomy* GetCentralEconomy() {
  return installedEconomy;
}

void SetCentralEconomy(ICentralEconomy* economy) {
  installedEconomy = economy;
}
