#pragma once
// The World's part in a player's departure and respawn: his camera object
// leaves the World's list (the player entity callbacks are told), and his
// character is found among the World's persons, killed, hidden or deleted.

#include "network/server/person_positions.h"
#include "network/server/player_interfaces.h"

class WorldPlayers final : public IWorldPlayers {
 public:
  void OnPlayerLeft(int32_t player, std::string_view uid) override;
};

// A player's character among the World's persons, for its player's
// respawn and departure. A character lives while its unit's life state is
// alive and its body is not dead; an id that names no person is neither
// alive nor changed by any step. A seated character leaves its seat through
// its vehicle before it is hidden or deleted, so that no seat keeps it.
class WorldCharacterOps final : public ICharacterOps {
 public:
  bool IsAlive(const NetworkId& character) override;
  void Kill(const NetworkId& character) override;
  void KillAndHide(const NetworkId& character) override;
  // A living unit steps out at its seat's get-out point; a dead one stays.
  void MoveOutOfVehicle(const NetworkId& character) override;
  // The character with everything it holds, on the server and every client.
  void Delete(const NetworkId& character) override;
};

// The position of the person linked to the player's camera object; none
// without one, or when its position is not finite. The person reaches an
// object when their boxes (collision boxes as placed, else the spheres of
// their radii), each widened by the margin, meet; none without the person
// or the object.
class WorldPersonPositions final : public IPersonPositions {
 public:
  std::optional<Vector3> PersonPosition(int32_t player) override;
  std::optional<bool> CanReach(int32_t player, const NetworkId& object, float margin) override;
};

// The camera objects made from received creations join the running
// World's list and leave it when destroyed; installed once by the
// composition root.
void InstallWorldCameraObjects();
