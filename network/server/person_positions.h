#pragma once
// Where players' persons stand, for the dispatcher rows that depend on
// distance or reach. The world answers once it exists; until then the
// stand-in knows no person, so those rows send nothing.

#include <cstdint>
#include <optional>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

class IPersonPositions {
 public:
  virtual ~IPersonPositions() = default;
  // The position of the player's person; none when the player has no
  // person or the world cannot tell.
  virtual std::optional<Vector3> PersonPosition(int32_t player) = 0;
  // Whether the player's person can reach the object, each bounding box
  // widened by `margin`; none when the world cannot tell.
  virtual std::optional<bool> CanReach(int32_t player, const NetworkId& object,
                                       float margin) = 0;
};

IPersonPositions& NoPersonPositions();
