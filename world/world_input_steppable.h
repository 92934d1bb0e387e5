#pragma once
// The running World's answers to the replay of a player's networked input:
// the player's person is the entity linked to the player's camera object,
// its controlled entity the vehicle it sits in (person_seats.h) or the
// person itself on foot, and the cursor's objects are the World's network
// objects. Every answer reads the World each time, so a
// person that changes or leaves is never held on to.

#include "network/manager/input_steppable.h"
#include "world/world_players.h"

class Entity;

class WorldInputSteppable final : public IInputSteppable {
 public:
  // Null without a World or the player's person.
  SteppedEntity* PersonOf(int32_t player) override;
  SteppedEntity* ControlledBy(int32_t player) override;

  // Null ids where the entity above is null; the item in the person's hands.
  NetworkId PersonId(int32_t player) override;
  NetworkId ControlledId(int32_t player) override;
  NetworkId HandsItem(int32_t player) override;
  bool InVehicle(int32_t player) override;
  // Among the World's network objects; false for the null id.
  bool Exists(const NetworkId& object) override;
  // What the object offers the person now (its model's actions and its
  // script's offers).
  void ListActions(int32_t player, const NetworkId& of, std::vector<OfferedAction>& out) override;
  std::optional<Vector3> PersonPosition(int32_t player) override;
  // What the surface offers the person at the place.
  void SurfaceActions(int32_t player, const std::string& surface, const Vector3& at,
                      std::vector<OfferedAction>& out) override;

 private:
  static Entity* PersonEntity(int32_t player);
  static Entity* ControlledEntity(int32_t player);
  WorldPersonPositions positions_;
};
