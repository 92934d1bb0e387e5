#pragma once
// What the World's two character schedulers ask of the characters' layer:
// whether an entity stays simulated at its distance from the players'
// points, and how long a corpse the World may remove has lain dead. The
// stand-in keeps every entity simulated and knows no corpse.

#include <optional>
#include <vector>

#include "core/math/vector3.h"

class Entity;

class WorldPopulation {
 public:
  // The level-of-detail decision for one entity.
  enum class Simulation {
    // Not a character the pass schedules (nor counts).
    kNotScheduled,
    kAwake,
    kAsleep,
  };
  virtual ~WorldPopulation() = default;
  // Decides, and wakes or puts the entity to sleep accordingly.
  virtual Simulation Schedule(Entity& entity, const std::vector<Vector3>& points);
  // After a level-of-detail pass has visited every entity: the layer's
  // own profiler counters of that pass.
  virtual void ReportPass() {}
  // Game seconds since a removable corpse died (its clock starts at the
  // first question); none for any other entity.
  virtual std::optional<float> CorpseAge(Entity& entity) { return std::nullopt; }
};

// The installed layer; never null.
WorldPopulation& TheWorldPopulation();
// Installs one (null: the stand-in again) and returns the previous.
WorldPopulation* InstallWorldPopulation(WorldPopulation* population);
