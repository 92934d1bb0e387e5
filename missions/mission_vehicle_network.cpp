/*
 * Carries out a mission start's network and crewed-vehicle requests on entities known only by
 * their base class. Each method first tests what the entity or the process is, so a request that
 * does not fit changes nothing and a fuel query answers zero. Lock and plate changes are also
 * marked for the network, since they alter state the vehicle already holds.
 */
#include "missions/mission_vehicle_network.h"

#include <algorithm>

#include "entities/entity.h"
#include "entities/person.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

void NetworkMissionVehicleServices::AnnounceCreation(Entity& entity, int32_t list, const RString& varName,
                                                     int32_t unitId) {
  // The cast gives null both without a client and for a client of another class; either way
  // nothing is sent.
  if (auto* const client = dynamic_cast<NetworkClient*>(GetNetworkManager().Client()))
    client->Objects().CreateVehicle(&entity, list, varName.CStr(), unitId);
}

void NetworkMissionVehicleServices::ApplyPlayerIdentity(Entity& person) {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return;
  auto& played = static_cast<Person&>(person);
  // Id 1 is "no player": the person takes this process's own player. A
  // process without one (a dedicated server: its players take their
  // persons when they are selected) has no player to give, and a player
  // the person already has is never taken from it.
  const IPersonPlayers* const players = CurrentPersonPlayers();
  // Zero stands for a missing player service and is treated below like "no player".
  const int32_t own = players != nullptr ? players->LocalPlayerId() : 0;
  if (own == 0 || own == Person::kNoPlayer) return;
  // Must be compared before the set, which would make both ids equal. With own id 7, a person
  // holding 1 counts as changed and the setter applies the identity; a person already holding 7
  // does not, so the identity is applied explicitly below.
  const bool changed = played.RemotePlayer() != own;
  played.SetRemotePlayer(own);
  // A change applied the identity already.
  if (!changed) played.ApplyPlayerIdentity();
}

namespace mission_vehicle_network {
namespace {

// The kind test is what makes the static cast valid; null tells the caller that the entity is no
// crewed vehicle. The const overload keeps the fuel queries from changing the vehicle.
Transport* CrewedVehicle(Entity& entity) {
  return entity.IsKindOf(NetworkObjectKind::Transport) ? static_cast<Transport*>(&entity) : nullptr;
}
const Transport* CrewedVehicle(const Entity& entity) {
  return entity.IsKindOf(NetworkObjectKind::Transport) ? static_cast<const Transport*>(&entity) : nullptr;
}

}  // namespace
}  // namespace mission_vehicle_network

// The capacity comes from the vehicle's type, shared by its kind, whereas Fuel reads the single
// vehicle.
float NetworkMissionVehicleServices::FuelCapacity(const Entity& entity) {
  const Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity);
  return vehicle != nullptr ? vehicle->Type().Values().fuelCapacity : 0.0f;
}

float NetworkMissionVehicleServices::Fuel(const Entity& entity) {
  const Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity);
  return vehicle != nullptr ? vehicle->GetFuel() : 0.0f;
}

void NetworkMissionVehicleServices::Refuel(Entity& entity, float change) {
  if (Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity)) vehicle->Refuel(change);
}

void NetworkMissionVehicleServices::SetLock(Entity& entity, int32_t lock) {
  Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity);
  if (vehicle == nullptr) return;
  // A lock of 7 is stored as 3 and one of -2 as 0. The field is written directly, so the change
  // has to be marked afterwards.
  vehicle->lock = std::clamp(lock, 0, kLockedForPlayers);
  vehicle->MarkNetworkDirty(0);
}

void NetworkMissionVehicleServices::SetLicencePlate(Entity& entity, const std::string& plate) {
  if (Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity)) {
    vehicle->SetPlateText(RString(plate.c_str()));
    vehicle->MarkNetworkDirty(0);
  }
}

void NetworkMissionVehicleServices::PlaceOnSurface(Entity& entity, Matrix4& transform) {
  if (const Transport* const vehicle = mission_vehicle_network::CrewedVehicle(entity))
    vehicle->PlaceOnSurface(transform, false);
}

// The static object outlives the call, so the installed pointer stays valid; calling again
// installs the same object.
void InstallNetworkMissionVehicleServices() {
  static NetworkMissionVehicleServices services;
  InstallMissionVehicleServices(&services);
}
