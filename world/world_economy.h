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
  // An entity leaves the World's lists: moved out into a parent, or deleted.
  virtual void EntityMovedOut(Entity& entity);
  // The player's character id from the profile variables.
  virtual void SetCharacterId(int32_t characterId);
  // The character id the profile variables save; -1 while there is none.
  virtual int32_t CharacterId() const { return -1; }

  // What the World's economy walks hand the economy's modules, each entity
  // at a time; without the economy (or the module) they hand nothing.
  virtual bool HasEconomy() const { return false; }
  virtual bool HasDebugModule() const { return false; }
  virtual bool HasLifetimeModule() const { return false; }
  virtual bool HasTypeModule() const { return false; }
  // The debug module's marking and its current command.
  virtual void MarkDebugEntity(Entity& entity) {}
  virtual void ApplyDebugCommand(Entity& entity) {}
  virtual void CleanupLifetimes(Entity& entity) {}
  // The type census of one entity, of that kind and census value (the
  // economy's counting pass hands its elapsed seconds).
  virtual void CountType(Entity& entity, int32_t kind, float value) {}
  // The storage filter: whether the entity belongs in the storage.
  virtual bool AcceptsForStorage(const Entity& entity) const { return false; }
};

// The strip of x coordinates the economy's passes walk, [lower, upper),
// and the census value, set by the passes just before their walk.
struct EconomyStrip {
  float lower = 0.0f;
  float upper = 0.0f;
  float censusValue = 0.0f;
};
EconomyStrip& EconomyStripWindow();

// The installed economy; never null.
WorldEconomy& TheWorldEconomy();
// Installs one (null: the stand-in again) and returns the previous.
WorldEconomy* InstallWorldEconomy(WorldEconomy* economy);
