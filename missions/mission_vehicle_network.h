#pragma once
// The mission vehicles' network part: a template's vehicle announced to the
// clients through the process's own client, and the person a player takes
// made this process's own player with the player's identity; the crewed
// vehicles' fuel, lock and placement. The ground, the types and the rest
// stay those of the World's services.

#include <cstdint>
#include <string>

#include "core/math/matrix4.h"
#include "core/strings/rstring.h"
#include "world/mission_vehicle_services.h"

class Entity;

class NetworkMissionVehicleServices final : public MissionVehicleServices {
 public:
  // The "CreateVehicle" message through the process's client (list 6 the
  // slow list, 0 the vehicles); nothing without a client.
  void AnnounceCreation(Entity& entity, int32_t list, const RString& varName, int32_t unitId) override;
  // A crewed vehicle's tank and lock; other entities hold no fuel and no
  // lock.
  float FuelCapacity(const Entity& entity) override;
  float Fuel(const Entity& entity) override;
  void Refuel(Entity& entity, float change) override;
  // Locks outside 0 to 3 take the nearest.
  void SetLock(Entity& entity, int32_t lock) override;
  // A crewed vehicle's plate text (a car keeps it; cut and cleaned as the
  // car does); other entities have none.
  void SetLicencePlate(Entity& entity, const std::string& plate) override;
  // A crewed vehicle is put down by its own placement; other entities keep
  // the transform.
  void PlaceOnSurface(Entity& entity, Matrix4& transform) override;
  // A person becomes this process's own player and wears that player's
  // identity; without an own player (a dedicated server) nothing changes.
  // Other entities are left alone.
  void ApplyPlayerIdentity(Entity& person) override;
};

// Installs them for the process's mission starts.
void InstallNetworkMissionVehicleServices();
