// Arbitrary bodies of the crewed vehicle's generic update (60) and of its
// turret's messages (67, 113, 103), decoded with the registered formats and
// applied one after another to a client's copy of a vehicle (driver, a
// turret, three cargo seats) whose network knows three persons. No crash; no seat may hold a person another seat
// holds, a person is crew exactly when it sits in the vehicle, the seats
// stay the type's and the lock one of the known states.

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
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_messages.h"

namespace vehicle_message_fuzz {

using vehicle_fuzz_scene::Require;

constexpr const char* kClasses =
    " class Van : VehicleBase { scope = 2; transportSoldier = 3;"
    "   class Turrets { class Main : TurretBase {}; }; };";

constexpr int32_t kPersons = 3;
constexpr int32_t kMaxMessages = 16;

struct MessageFuzzWorld {
  MessageFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectNetwork(&client);
    InstallCrewBrains(&brains);
    InstallNetworkObjectResolver(&vehicle_fuzz_scene::ResolveKnown);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTurretMessageFormats();
    vorn::test::RegisterVehicleSimulation<TransportType>("messagetransport");
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("messagetransport") +
                                         vorn::test::kCrewClasses + kClasses);
    personType = vehicle_fuzz_scene::LoadPersonType(bank);
  }
  vehicle_fuzz_scene::ClientSide client;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"vehicle_message_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

MessageFuzzWorld& TheFuzzWorld() {
  static MessageFuzzWorld world;
  return world;
}

void CheckSeats(const Transport& van, const std::vector<Ref<Person>>& persons) {
  Require(van.CargoSeatCount() == 3);
  Require(van.lock >= 0 && van.lock <= 3);
  vehicle_fuzz_scene::RequireSeatsHold(van, persons);
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  MessageFuzzWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Van", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& van = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  for (int32_t i = 0; i < kPersons; ++i) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{}));
    persons.back()->SetNetworkId(NetworkId{2, 10 + i});
    vehicle_fuzz_scene::KnownNetworkObjects().push_back(persons.back().Get());
  }
  // Someone aboard to begin with: the gunner and a passenger.
  van.GetInTurret(van.GetTurret(0), *persons[2]);
  van.GetInCargo(*persons[1], 0);
  size_t at = 0;
  // The message a record's first byte picks, with its update class.
  constexpr int32_t kTypes[][2] = {{NetworkMessageUpdateTransport::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdateTurret::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdatePositionTurret::kType, NMCUpdatePosition},
                                   {NetworkMessageCreateTurret::kType, NMCCreate}};
  for (int32_t message = 0; message < kMaxMessages && at + 3 <= size; ++message) {
    const auto& [type, updateClass] = kTypes[data[at] % 4];
    const size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, take);
    at += take;
    if (!record) continue;
    if (type == NetworkMessageCreateTurret::kType) {
      const Ref<Turret> found = TurretFromCreation(static_cast<NetworkMessageCreateTurret&>(*record), nullptr);
      Require(!found || found.Get() == &van.GetTurret(0));
      continue;
    }
    NetworkMessageContext context(record.Get(), nullptr, updateClass, NetworkTransferDirection::RecordToObject);
    if (type == NetworkMessageUpdateTransport::kType) {
      van.TransferMsg(context);
    } else {
      van.GetTurret(0).TransferMsg(context);
    }
    CheckSeats(van, persons);
  }
  van.CleanUpCrew();
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  return 0;
}

}  // namespace vehicle_message_fuzz
