#pragma once
// The world's trails of its agents follow the players: a player becomes an
// observer when his unit is selected and stops being one when he leaves.
// The trails live in the World's AI, above the network server, which
// reaches them only through this interface; without it (no World, or a
// process that keeps no trails) the stand-in does nothing.

#include <cstdint>

class ITrackingObservers {
 public:
  virtual ~ITrackingObservers() = default;
  virtual void AddObserver(int32_t player) = 0;
  virtual void RemoveObserver(int32_t player) = 0;
};

ITrackingObservers& NoTrackingObservers();
