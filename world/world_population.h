#pragma once
// What the World's two character schedulers ask of the characters' layer:
// whether an entity near (or far from) the players' points stays simulated,
// and the death record of a corpse. The stand-in keeps every entity
// simulated and knows no corpse.

#include <vector>

#include "core/math/vector3.h"
#include "world/player_proximity.h"

class Entity;

class WorldPopulation {
 public:
  virtual ~WorldPopulation() = default;
  // The level-of-detail decision for one entity: true while it stays
  // simulated (it puts itself to sleep otherwise).
  virtual bool KeepSimulated(Entity& entity, const std::vector<Vector3>& points);
  // The corpse record of a dead character; null for any other entity.
  virtual CorpseAge* Corpse(Entity& entity) { return nullptr; }
};

// The installed layer; never null.
WorldPopulation& TheWorldPopulation();
// Installs one (null: the stand-in again) and returns the previous.
WorldPopulation* InstallWorldPopulation(WorldPopulation* population);
