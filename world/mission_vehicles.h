#pragma once
// A mission's empty vehicles: each created from its unit record, placed at a
// random spot near its recorded position on the terrain, given its health,
// fuel, ammunition, name, lock and licence plate, added to the World and
// announced to the network. Also the ammunition setter of a unit.

#include <cstdint>
#include <string>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;
class EntityAIFull;
class UnitMagazines;
struct MissionUnit;

class MissionTemplate {
 public:
  // The vehicle of the record, or null: a class CfgVehicles lacks ("Vehicle
  // type %s does not exist"), a "Sounds" class, or no type or vehicle made.
  // The World holds what it returns.
  static Entity* CreateVehicle(const MissionUnit& unit, int32_t plateSeed, bool announce);
  // A random point within the radius where the World's paper car may stand
  // (y 0); the position itself for a radius of 0.1 or less, one not finite,
  // or when no try found a place.
  static Vector3 RandomPlacement(const Vector3& position, float radius);
  // The vehicle's transform on the terrain at the position (whose height it
  // sets), turned by the heading. Flying units of the air category start
  // above the ground by their start height.
  static Matrix4 PlaceVehicle(Entity& entity, Vector3& position, const Matrix3& heading, bool fly,
                              bool playerPosition);
};

// The plate of the format: "$" a letter of the alphabet, "#" a digit, both
// taken from one number seeded by the unit id and the template's plate
// seed; other characters as they are. An empty alphabet gives no letter.
std::string MakeLicencePlate(const std::string& format, const std::string& letters, int32_t unitId,
                             int32_t plateSeed);

// The brain's person becomes the local player with the player's identity
// settings (name, face, glasses, voice and pitch).
void ApplyPlayerIdentity(Entity& person);

// Leaves that fraction of full ammunition in each group of the unit's
// magazines of one type: the group's cartridges fill its magazines in
// order, and the magazines left empty are removed.
void SetUnitAmmo(UnitMagazines& magazines, float fraction);
// The same over the unit's weapons state; nothing without one.
void SetAmmo(EntityAIFull& unit, float fraction);
