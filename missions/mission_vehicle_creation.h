#pragma once
// How a mission template's placed units become entities of the World: one
// vehicle made from its record with the template's plate seed, announced to
// the network when asked, and the brain of a crew position a player takes.
// The World's own creation makes the vehicles; crew brains are not present
// yet, so no unit becomes the player's (one report line) until they are.
// Tests install their own.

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
  // The brain's person (the World's brains answer it) becomes the player
  // the camera follows, with a cut: with mode 2 (an intro) only the camera
  // moves there, from outside. Otherwise the camera is the person's own
  // view, the player steers it and it is the World's player and real
  // player. A brain without a person changes nothing. The World keeps the
  // player's brain as its player's (World::GetBrain), so no link to the
  // brain is kept beside it.
  virtual void MakePlayer(AIBrain& brain, int32_t mode);
};

MissionVehicleCreation& TheMissionVehicleCreation();
// Installs the creation (null: the none again); returns the previous one.
MissionVehicleCreation* InstallMissionVehicleCreation(MissionVehicleCreation* creation);
