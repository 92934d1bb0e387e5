#pragma once
// How a mission template's placed units become entities of the World: one
// vehicle made from its record with the template's plate seed, announced to
// the network when asked, and the brain of a crew position a player takes.
// The World's own creation makes the vehicles; crew brains are not present
// yet, so no unit becomes the player's (one report line). Tests install
// their own.

#include <cstdint>

class AIBrain;
class Entity;
struct MissionUnit;

class MissionVehicleCreation {
 public:
  virtual ~MissionVehicleCreation() = default;
  // The entity made from the record by the World, or null.
  virtual Entity* CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce);
  // The brain of the crew position of a player role (1 the effective
  // commander, 2 the driver, 3 the gunner), given the player's identity;
  // null when the vehicle has none.
  virtual AIBrain* PlayerBrain(Entity& vehicle, int32_t role);
  // The brain's person becomes the player the camera follows (with mode 2
  // only the camera moves).
  virtual void MakePlayer(AIBrain& brain, int32_t mode) {}
};

MissionVehicleCreation& TheMissionVehicleCreation();
// Installs the creation (null: the none again); returns the previous one.
MissionVehicleCreation* InstallMissionVehicleCreation(MissionVehicleCreation* creation);
