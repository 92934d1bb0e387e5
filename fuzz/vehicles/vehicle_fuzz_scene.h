#pragma once
// What the crewed-vehicle fuzz targets share beside the vehicle classes:
// loading a configuration into a type bank, the crew stand-ins, a client's
// world for one vehicle class, the message feed of the update targets, and
// the seat checks every target holds after each input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/registered_decode.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/turret/turret.h"

namespace vehicle_fuzz_scene {

inline void Require(bool holds) {
  if (!holds) std::abort();
}

inline bool InRange(float value, float low, float high) {
  return value >= low && value <= high;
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

// A client, or the server while `server` is set.
class EitherSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = false;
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

// A client's world for one vehicle class: silenced logs, the client side,
// crew brains, the known-object resolver, the entity and crewed-vehicle
// formats and those `registerKind` adds, and `classes` loaded over the
// test vehicle base of `simulation`.
class ClientVehicleWorld {
 public:
  ClientVehicleWorld(const char* file, const char* simulation, const std::string& classes, void (*registerKind)())
      : config(file) {
    SetLogsSilenced(true);
    InstallObjectNetwork(&client);
    InstallCrewBrains(&brains);
    InstallNetworkObjectResolver(&ResolveKnown);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    registerKind();
    LoadVehicles(config, bank, vorn::test::VehicleBaseClass(simulation) + vorn::test::kCrewClasses + classes);
  }
  ClientVehicleWorld(const ClientVehicleWorld&) = delete;
  ClientVehicleWorld& operator=(const ClientVehicleWorld&) = delete;

  ClientSide client;
  UnitBrains brains;
  ParamFile config;
  VehicleTypeBank bank;
};

// A message type and the update class it is applied with.
struct FedMessage {
  int32_t type;
  int32_t updateClass;
};

// Walks at most `maxMessages` records of the input: each a byte that picks
// one of `messages`, a little-endian 16-bit length and that many bytes (cut
// to what is left), decoded with the registered format. Each decoded record
// is handed to `apply` with the message picked.
template <size_t N, typename Apply>
void ForEachFedRecord(const FedMessage (&messages)[N], const uint8_t* data, size_t size, int32_t maxMessages,
                      Apply&& apply) {
  size_t at = 0;
  for (int32_t message = 0; message < maxMessages && at + 3 <= size; ++message) {
    const FedMessage& picked = messages[data[at] % N];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    const NetworkMessageRef record = fuzz_support::DecodeRegistered(picked.type, data + at, take);
    at += take;
    if (record) apply(picked, *record);
  }
}

// Transfers `record` into `vehicle` and works out its error for the update class.
template <typename Vehicle>
void ApplyRecord(Vehicle& vehicle, const FedMessage& picked, NetworkMessage& record) {
  NetworkMessageContext context(&record, nullptr, picked.updateClass, NetworkTransferDirection::RecordToObject);
  vehicle.TransferMsg(context);
  vehicle.CalculateKindError(record, picked.updateClass);
}

// Feeds `vehicle` the records of the input (as `ForEachFedRecord` reads
// them). Each decoded record is first handed to `decoded` (its type and the
// record), then applied to the vehicle and the vehicle stepped; then `check`
// runs.
template <typename Vehicle, size_t N, typename Check, typename Decoded>
void FeedUpdateMessages(Vehicle& vehicle, const FedMessage (&messages)[N], const uint8_t* data, size_t size,
                        int32_t maxMessages, Check&& check, Decoded&& decoded) {
  ForEachFedRecord(messages, data, size, maxMessages, [&](const FedMessage& picked, NetworkMessage& record) {
    decoded(picked.type, record);
    ApplyRecord(vehicle, picked, record);
    vehicle.Simulate(0.05f, 0);
    check(vehicle);
  });
}

template <typename Vehicle, size_t N, typename Check>
void FeedUpdateMessages(Vehicle& vehicle, const FedMessage (&messages)[N], const uint8_t* data, size_t size,
                        int32_t maxMessages, Check&& check) {
  FeedUpdateMessages(vehicle, messages, data, size, maxMessages, check, [](int32_t, NetworkMessage&) {});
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
