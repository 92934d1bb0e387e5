#pragma once
// What the world asks of the central economy and the storage behind it: the
// tick the frame gives them every 0.1 s of game time, and the notices of
// entities that enter the world or leave simulation. The economy layer
// installs its own; the stand-in keeps no economy.

#include <cstdint>

#include "core/time.h"

class Entity;

class WorldEconomy {
 public:
  virtual ~WorldEconomy() = default;
  // The economy's and the storage's tick at that game time.
  virtual void Tick(Time gameTime);
  virtual void EntityAdded(Entity& entity);
  virtual void EntityMovedOut(Entity& entity);
  // The player's character id from the profile variables.
  virtual void SetCharacterId(int32_t characterId);
  // The character id the profile variables save; -1 while there is none.
  virtual int32_t CharacterId() const { return -1; }
};

// The installed economy; never null.
WorldEconomy& TheWorldEconomy();
// Installs one (null: the stand-in again) and returns the previous.
WorldEconomy* InstallWorldEconomy(WorldEconomy* economy);
