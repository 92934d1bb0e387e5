#pragma once
// What the navigation mesh hears of house doors: a door of a building
// moved, so the mesh may open or close the passage at its position. The
// world without a mesh has the null object, which says so once in the
// report log; the navigation mesh installs the real one.

#include <atomic>
#include <cstdint>

#include "core/math/vector3.h"

class Building;

class DoorNavigation {
 public:
  virtual ~DoorNavigation() = default;
  // The door's phase slot of the building's type, and its world position.
  virtual void OnDoorChanged(const Vector3& position, int32_t doorIndex, Building& building) = 0;
};

class NullDoorNavigation final : public DoorNavigation {
 public:
  void OnDoorChanged(const Vector3& position, int32_t doorIndex, Building& building) override;

 private:
  std::atomic<bool> reported_{false};
};

// The installed one, or the null object; never null.
DoorNavigation& CurrentDoorNavigation();
// Installing null goes back to the null object; returns the previous.
DoorNavigation* InstallDoorNavigation(DoorNavigation* navigation);
