#pragma once
// What the crewed-vehicle fuzz targets share beside the vehicle classes:
// loading a configuration into a type bank, the crew stand-ins, and the
// seat checks every target holds after each input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"

namespace vehicle_fuzz_scene {

inline void Require(bool holds) {
  if (!holds) std::abort();
}

// Parses `class CfgVehicles { <classes> };` into `config` and lets `bank` make its types.
inline void LoadVehicles(ParamFile& config, VehicleTypeBank& bank, const std::string& classes) {
  const std::string text = "class CfgVehicles {" + classes + "};";
  Require(entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  bank.SetConfig(&config);
}

inline Ref<EntityType> LoadPersonType(VehicleTypeBank& bank) {
  Ref<EntityType> personType(bank.New("PersonBase"));
  Require(personType != nullptr);
  personType->AddShapeUse();
  return personType;
}

class ClientSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}
};

class UnitBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person&) override { return true; }
};

// The network objects a client's copy can resolve by id while one input runs.
inline std::vector<NetworkObject*>& KnownNetworkObjects() {
  static std::vector<NetworkObject*> known;
  return known;
}

inline NetworkObject* ResolveKnown(NetworkComponent*, const NetworkId& id) {
  for (NetworkObject* const object : KnownNetworkObjects()) {
    if (object->GetNetworkId() == id) return object;
  }
  return nullptr;
}

inline void CollectGunners(const Turret& turret, std::vector<const Person*>& seated) {
  if (turret.Gunner() != nullptr) seated.push_back(turret.Gunner());
  for (int32_t i = 0; i < turret.NestedCount(); ++i) CollectGunners(turret.Nested(i), seated);
}

// The driver, every gunner down the nested turrets and the cargo.
inline std::vector<const Person*> SeatedPersons(const Transport& vehicle) {
  std::vector<const Person*> seated;
  if (vehicle.Driver() != nullptr) seated.push_back(vehicle.Driver());
  for (int32_t i = 0; i < vehicle.TurretCount(); ++i) CollectGunners(vehicle.GetTurret(i), seated);
  for (int32_t i = 0; i < vehicle.CargoSeatCount(); ++i) {
    if (const Person* const man = vehicle.CargoItem(i).man.Get()) seated.push_back(man);
  }
  return seated;
}

// No person in two seats, and each of `persons` is crew of `vehicle`
// exactly when it sits in it.
template <typename Persons>
void RequireSeatsHold(const Transport& vehicle, const Persons& persons) {
  const std::vector<const Person*> seated = SeatedPersons(vehicle);
  for (size_t i = 0; i < seated.size(); ++i) {
    for (size_t j = i + 1; j < seated.size(); ++j) Require(seated[i] != seated[j]);
  }
  for (const auto& person : persons) {
    Require(vehicle.IsCrewMember(*person) == (SeatedVehicleOf(*person) == &vehicle));
  }
}

}  // namespace vehicle_fuzz_scene
