// Arbitrary records of players' action requests (who asks, the action
// type, the target, the parameter bytes, and changes of the vehicle's
// speed, lock and the asker's distance between them) replayed through the
// server's offer check on one crewed vehicle (driver, a turret with a
// nested one, three cargo seats) and two players' persons. No seat may
// ever hold a person another seat holds, and a person is crew of the
// vehicle exactly when it sits in it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_action_requests.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"

namespace vehicle_action_fuzz {

using vehicle_fuzz_scene::Require;

// Replays action requests against a new Car and two new persons per input, inside a server world
// built once. Each record has a four-byte header that may first change the car or the asker and
// then describes one request, followed by its parameter bytes. The request goes through
// TheEntityActionRequests, and the seats are checked after every record, so a broken rule shows at
// the request that caused it.
constexpr const char* kClasses =
    " class Car : VehicleBase { scope = 2; transportSoldier = 3; driverCanEject = 1; cargoCanEject = 1;"
    "   getInRadius = 4; driverCompartments = 1; cargoCompartments[] = {1, 1, 2}; hideProxyInCombat = 1;"
    "   class Turrets { class Main : TurretBase { canHideGunner = 1; primaryGunner = 1;"
    "       class Turrets { class Top : TurretBase { primaryObserver = 1; }; }; }; }; };";

// Answers as the server, and ignores objects offered for creation on the network.
class ServerSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// Every person counts as having a unit, while being a player depends on the person's own id, which
// the entry point sets through SetRemotePlayer.
class PlayerBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
};

// The installed network and brains are pointers to members, so this object must outlive their use;
// it is held as a static. Members are destroyed in reverse order, so personType goes before the
// bank, and the bank before the config it points to.
struct ActionFuzzWorld {
  ActionFuzzWorld() {
    InstallObjectNetwork(&server);
    InstallCrewBrains(&brains);
    RegisterVehicleActionTypes();
    // Has to come before the classes are loaded, since they name this simulation.
    vorn::test::RegisterVehicleSimulation<TransportType>("testtransport");
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("testtransport") +
                                         vorn::test::kCrewClasses + kClasses);
    personType = vehicle_fuzz_scene::LoadPersonType(bank);
  }
  ServerSide server;
  PlayerBrains brains;
  ParamFile config{"vehicle_action_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

ActionFuzzWorld& TheFuzzWorld() {
  static ActionFuzzWorld world;
  return world;
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_action_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ActionFuzzWorld& world = TheFuzzWorld();
  // Leaves room for every record the loop can read: 64 records of at most 4 + 40 bytes are 2816
  // bytes.
  if (size > 4096) return 0;
  Ref<Object> made(NewVehicle("Car", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& car = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  const Ref<Person> persons[2] = {Ref<Person>(new Person(nullptr, personType, CreationRecord{})),
                                  Ref<Person>(new Person(nullptr, personType, CreationRecord{}))};
  // Two ids that differ from each other and from kNoPlayer.
  const int32_t players[2] = {Person::kNoPlayer + 1, Person::kNoPlayer + 2};
  for (int32_t i = 0; i < 2; ++i) {
    persons[i]->SetRemotePlayer(players[i]);
    persons[i]->CurrentState().SetPosition(Vector3(2.0f, 0.0f, 0.0f));
  }
  // Plain pointers for the seat checks; the references in `persons` keep them valid until the
  // function returns.
  const Person* const watched[2] = {persons[0].Get(), persons[1].Get()};
  size_t at = 0;
  for (int32_t record = 0; record < 64 && at + 4 <= size; ++record) {
    const uint8_t flags = data[at];
    // Maps the byte to 0 through 89, so 200 becomes type 20.
    const int32_t type = data[at + 1] % 90;
    const uint8_t targetChoice = data[at + 2] % 3;
    const size_t length = data[at + 3] % 41;
    at += 4;
    // A record whose parameters are cut short ends the replay instead of being shortened. With 10
    // bytes of input and a first length of 7, 4 + 7 exceeds 10 and no request is made.
    if (at + length > size) break;
    // Bit 0 picks the asker; bits 1, 3 and 6 enable a change of speed, lock and position, and the
    // bits after each give the value. For 0x5B, person 1 asks, the speed becomes 1.5, the lock
    // (0x5B >> 4) & 3 = 1, and the asker moves to x = 2. Without its enabling bit, a value stays
    // as earlier records left it.
    const int32_t who = flags & 1;
    if (flags & 2) car.CurrentState().SetSpeed(Vector3(0.0f, 0.0f, (flags & 4) ? 1.6f : 1.5f));
    if (flags & 8) car.lock = (flags >> 4) & 3;
    if (flags & 64) persons[who]->CurrentState().SetPosition(Vector3((flags & 128) ? 30.0f : 2.0f, 0.0f, 0.0f));
    InputAction request;
    request.type = type;
    request.params.assign(data + at, data + at + length);
    at += length;
    // Choice 0 is the car, 1 the person who is not asking, and 2 no target at all.
    Object* const target = targetChoice == 0 ? static_cast<Object*>(&car)
                           : targetChoice == 1 ? static_cast<Object*>(persons[1 - who].Get())
                                               : nullptr;
    TheEntityActionRequests().Start(players[who], persons[who].Get(), request, target);
    vehicle_fuzz_scene::RequireSeatsHold(car, watched);
  }
  // The persons are still alive here, so the second check shows that seats and crew membership
  // also agree once the crew has been cleaned up.
  car.CleanUpCrew();
  vehicle_fuzz_scene::RequireSeatsHold(car, watched);
  return 0;
}

}  // namespace vehicle_action_fuzz
