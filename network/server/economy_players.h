#pragma once
// The economy's table of players: the network server tells it when a
// connection becomes a player (the server's own local client aside) and
// when the player's record is gone. Until the economy exists the stand-in
// keeps no players.

#include <cstdint>

class IEconomyPlayers {
 public:
  virtual ~IEconomyPlayers() = default;
  virtual void AddPlayer(int32_t player) = 0;
  virtual void RemovePlayer(int32_t player) = 0;
};

IEconomyPlayers& StandInEconomyPlayers();
