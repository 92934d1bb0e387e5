#pragma once
// What placing a mission's vehicle asks of the layers above the World: the
// type's placement answers, the entity's own placement on the surface and
// its start height, the crewed vehicles' fuel, lock and licence plate, the
// unit's magazines, its description, the engine entity's init event, the
// network's creation message and the player's identity. The stand-in
// answers as the type classes of this program do (no person, no water
// type, no slow simulation, a placement score of 1) and has no fuel,
// magazines, crew or network; each action without a neighbour says so once.

#include <cstdint>
#include <string>

#include "core/math/matrix4.h"
#include "core/strings/rstring.h"
#include "world/vehicle_categories.h"

class Entity;
class EntityAIFull;
class EntityType;

// The magazines of one unit: those loaded in its weapons, then those it
// carries. Capacities of 0 or below take no part in an ammunition change.
class UnitMagazines {
 public:
  virtual ~UnitMagazines() = default;
  virtual int32_t Count() const = 0;
  // Index within the loaded ones first, the carried after them.
  virtual const RString& Type(int32_t index) const = 0;
  virtual int32_t Capacity(int32_t index) const = 0;
  virtual void SetAmmoCount(int32_t index, int32_t count) = 0;
  // Marks the magazine removed from the unit; indices stay valid until the
  // change ends.
  virtual void Remove(int32_t index) = 0;
};

class MissionVehicleServices {
 public:
  virtual ~MissionVehicleServices() = default;

  // --- the ground; the stand-in reads the World's landscape, and is flat
  // at 0 with the sea far below without one ---
  virtual float SurfaceY(float x, float z);
  // The terrain or the sea surface where that is higher, with the slope.
  virtual float SurfaceYAboveWater(float x, float z, float& slopeX, float& slopeZ);
  // Including roads and the surfaces of objects.
  virtual float RoadSurfaceYAboveWater(float x, float z);
  virtual float SeaLevel();
  // Metres per terrain cell.
  virtual float TerrainGrid();

  // --- the type ---
  // Whether the type is of the World's category, and the World's paper car
  // (null: none, and every place scores alike).
  virtual bool IsOfCategory(const EntityType& type, VehicleCategories::Category category);
  virtual const EntityType* PaperCarType();
  // Characters, infected, animals and the invisible vehicle.
  virtual bool IsPersonType(const EntityType& type) { return false; }
  virtual bool FloatsOnWater(const EntityType& type) { return false; }
  virtual bool SimulatesSlowly(const Entity& entity) { return false; }
  // The placement score of the terrain cell for the type (above 1e10:
  // unusable).
  virtual float PlacementScore(const EntityType& type, int32_t cellX, int32_t cellZ) { return 1.0f; }

  // --- the entity on the surface ---
  virtual void SetStartsAboveGround(Entity& entity) {}
  // How far above the terrain a flying entity starts.
  virtual float StartHeight(Entity& entity, const Matrix4& transform, bool playerPosition) { return 0.0f; }
  // The entity's own surface placement; the stand-in keeps the transform.
  virtual void PlaceOnSurface(Entity& entity, Matrix4& transform) {}

  // --- crewed vehicles, units and the network ---
  virtual float FuelCapacity(const Entity& entity) { return 0.0f; }
  virtual float Fuel(const Entity& entity) { return 0.0f; }
  virtual void Refuel(Entity& entity, float change) {}
  virtual void SetLock(Entity& entity, int32_t lock);
  virtual void SetLicencePlate(Entity& entity, const std::string& plate);
  // The unit's magazines; null without a weapons state.
  virtual UnitMagazines* Magazines(EntityAIFull& unit) { return nullptr; }
  virtual void SetDescription(EntityAIFull& unit, const RString& description);
  // The engine entity's event of bit value 2, when its mask asks for it.
  virtual void SendEngineInitEvent(Entity& entity) {}
  // The "CreateVehicle" message: list 6 for the slow list, 0 for the
  // vehicles.
  virtual void AnnounceCreation(Entity& entity, int32_t list, const RString& varName, int32_t unitId);
  // The person becomes the local player with the player's identity.
  virtual void ApplyPlayerIdentity(Entity& person);
};

// The installed services; never null.
MissionVehicleServices& TheMissionVehicleServices();
// Installs them (null: the stand-in again) and returns the previous.
MissionVehicleServices* InstallMissionVehicleServices(MissionVehicleServices* services);
