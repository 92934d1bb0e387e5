#pragma once
// The players the network server announced, handed to the economy's player
// tracker: at once while an economy exists, and to each new economy when it
// is made (a mission's economy starts after players joined).

#include <cstdint>
#include <vector>

#include "network/server/economy_players.h"

class EconomyPlayerList final : public IEconomyPlayers {
 public:
  void AddPlayer(int32_t player) override;
  void RemovePlayer(int32_t player) override;
  // The players connected now, in the order they came.
  const std::vector<int32_t>& Connected() const { return connected_; }

 private:
  std::vector<int32_t> connected_;
};

// The process's list; the composition root gives it to the network server.
EconomyPlayerList& TheEconomyPlayerList();
