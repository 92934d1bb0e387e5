#include "missions/mission_vehicle_network.h"

#include "entities/entity.h"
#include "entities/person.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"

void NetworkMissionVehicleServices::AnnounceCreation(Entity& entity, int32_t list, const RString& varName,
                                                     int32_t unitId) {
  if (auto* const client = dynamic_cast<NetworkClient*>(GetNetworkManager().Client()))
    client->Objects().CreateVehicle(&entity, list, varName.CStr(), unitId);
}

void NetworkMissionVehicleServices::ApplyPlayerIdentity(Entity& person) {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return;
  auto& played = static_cast<Person&>(person);
  played.SetRemotePlayer(1);
  played.ApplyPlayerIdentity();
}

void InstallNetworkMissionVehicleServices() {
  static NetworkMissionVehicleServices services;
  InstallMissionVehicleServices(&services);
}
