/*
 * Keeps the connected players free of duplicates and passes arrivals and departures to the current
 * economy's tracker, if there is one.
 */
#include "economy/economy_players.h"

#include <algorithm>

#include "economy/central_economy.h"
#include "economy/economy_tracker.h"

void EconomyPlayerList::AddPlayer(int32_t player) {
  if (std::find(connected_.begin(), connected_.end(), player) == connected_.end())
    connected_.push_back(player);
  // Passed on even when the player was already in the list.
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Tracker().AddPlayer(player);
}

void EconomyPlayerList::RemovePlayer(int32_t player) {
  connected_.erase(std::remove(connected_.begin(), connected_.end(), player), connected_.end());
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Tracker().RemovePlayer(player);
}

EconomyPlayerList& TheEconomyPlayerList() {
  static EconomyPlayerList list;
  return list;
}
