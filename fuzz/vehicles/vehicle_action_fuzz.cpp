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
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace vehicle_action_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kVehicleBase =
    " class VehicleBase { scope = 0; simulation = \"testtransport\"; model = \"\"; getInRadius = 3;"
    "   hasDriver = 1; driverForceOptics = 0; crewVulnerable = 0; driverFreelook = 1; crew = \"Man\";"
    "   driverAction = \"ManActDriver\"; driverInAction = \"DriverIn\"; getInAction = \"GetIn\";"
    "   getOutAction = \"GetOut\"; preciseGetInOut = 0; wheelCircumference = 2; cargoPreciseGetInOut[] = {};"
    "   transportSoldier = 0; cargoProxyIndexes[] = {}; cargoAction[] = {}; cargoGetInAction[] = {};"
    "   cargoGetOutAction[] = {}; driverCompartments = 1; cargoCompartments[] = {}; hideProxyInCombat = 0;"
    "   forceHideDriver = 0; insideSoundCoef = 0.5; outsideSoundFilter = 0; occludeSoundsWhenIn = 0;"
    "   obstructSoundsWhenIn = 0; driverOpticsColor[] = {1, 1, 1, 1}; class ViewCargo {}; class ViewOptics {};"
    "   extCameraPosition[] = {0, 2, -10}; viewDriverShadow = 0; viewDriverShadowDiff = 0;"
    "   viewDriverShadowAmb = 0; viewCargoShadow = 0; viewCargoShadowDiff = 0; viewCargoShadowAmb = 0;"
    "   ejectDeadDriver = 0; ejectDeadCargo = 0; hideWeaponsDriver = 0; hideWeaponsCargo = 0;"
    "   driverLeftHandAnimName = \"\"; driverRightHandAnimName = \"\"; driverLeftLegAnimName = \"\";"
    "   driverRightLegAnimName = \"\"; class Turrets {}; engineVitalParts[] = {}; electricalVitalParts[] = {};"
    "   fuelCapacity = 50; memoryPointsGetInDriver = \"\"; memoryPointsGetInDriverDir = \"\";"
    "   memoryPointsGetInCargo = \"\"; memoryPointsGetInCargoDir = \"\"; memoryPointsGetInCoDriver = \"\";"
    "   memoryPointsGetInCoDriverDir = \"\"; cargoIsCoDriver[] = {}; driverOpticsModel = \"\";"
    "   selectionDashboard = \"\"; selectionLightFrontL = \"\"; selectionLightFrontR = \"\"; };"
    " class TurretBase { minElev = -10; maxElev = 20; maxHorizontalRotSpeed = 1; maxVerticalRotSpeed = 1;"
    "   minTurn = -360; maxTurn = 360; soundServo[] = {\"\", 1, 1}; animationSourceBody = \"body\";"
    "   animationSourceGun = \"gun\"; animationSourceHatch = \"hatch\"; proxyType = 1; proxyIndex = 1;"
    "   lockWhenDriverOut = 0; lockWhenVehicleSpeed = 0; isCopilot = 0; gunnerName = \"gunner\";"
    "   gunnerAction = \"ManActGunner\"; gunnerInAction = \"manactGunnerIn\"; gunnerGetInAction = \"GetInGunner\";"
    "   gunnerGetOutAction = \"GetOutGunner\"; gunnerOpticsColor[] = {1, 1, 1, 1};"
    "   gunnerOutOpticsColor[] = {1, 1, 1, 1}; canEject = 1; class ViewOptics {}; class ViewGunner {};"
    "   startEngine = 0; outGunnerMayFire = 0; gunnerOutFireAlsoInInternalCamera = 0; inGunnerMayFire = 1;"
    "   gunnerFireAlsoInInternalCamera = 0; gunnerForceOptics = 0; gunnerOpticsShowCursor = 0;"
    "   gunnerOutForceOptics = 0; gunnerOutOpticsShowCursor = 0; castGunnerShadow = 0; viewGunnerShadow = 0;"
    "   viewGunnerShadowDiff = 0; viewGunnerShadowAmb = 0; ejectDeadGunner = 0; hideWeaponsGunner = 0;"
    "   forceHideGunner = 0; canHideGunner = 0; viewGunnerInExternal = 0; gunnerUsesPilotView = 0;"
    "   gunnerCompartments = 1; stabilizedInAxes = 0; gunnerOpticsEffect[] = {}; gunnerOutOpticsEffect[] = {};"
    "   turretFollowFreeLook = 0; class Turrets {}; weapons[] = {}; magazines[] = {}; primaryGunner = 0;"
    "   primaryObserver = 0; hasGunner = 1; commanding = 1; body = \"\"; gun = \"\"; gunBeg = \"\"; gunEnd = \"\";"
    "   missileBeg = \"\"; missileEnd = \"\"; memoryPointGunnerOptics = \"\"; memoryPointGunnerOutOptics = \"\";"
    "   memoryPointsGetInGunner = \"\"; memoryPointsGetInGunnerDir = \"\"; gunnerLeftHandAnimName = \"\";"
    "   gunnerRightHandAnimName = \"\"; gunnerLeftLegAnimName = \"\"; gunnerRightLegAnimName = \"\";"
    "   preciseGetInOut = 0; gunnerOpticsModel = \"\"; gunnerOutOpticsModel = \"\"; };"
    " class PersonBase { scope = 2; simulation = \"plainperson\"; model = \"\"; };"
    " class ItemBase { scope = 2; simulation = \"plainitem\"; model = \"\"; };";

constexpr const char* kClasses =
    " class Car : VehicleBase { scope = 2; transportSoldier = 3; driverCanEject = 1; cargoCanEject = 1;"
    "   getInRadius = 4; driverCompartments = 1; cargoCompartments[] = {1, 1, 2}; hideProxyInCombat = 1;"
    "   class Turrets { class Main : TurretBase { canHideGunner = 1; primaryGunner = 1;"
    "       class Turrets { class Top : TurretBase { primaryObserver = 1; }; }; }; }; };";

class ServerSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class PlayerBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return person.HasPlayerId(); }
};

struct ActionFuzzWorld {
  ActionFuzzWorld() {
    InstallObjectNetwork(&server);
    InstallCrewBrains(&brains);
    RegisterVehicleActionTypes();
    VehicleTypeClasses().Register("testtransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TransportType(entry));
    });
    const std::string text = std::string("class CfgVehicles {") + kVehicleBase + kClasses + "};";
    Require(entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    bank.SetConfig(&config);
    personType = Ref<EntityType>(bank.New("PersonBase"));
    Require(personType != nullptr);
    personType->AddShapeUse();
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

void CollectGunners(const Turret& turret, std::vector<const Person*>& seated) {
  if (turret.Gunner() != nullptr) seated.push_back(turret.Gunner());
  for (int32_t i = 0; i < turret.NestedCount(); ++i) CollectGunners(turret.Nested(i), seated);
}

void CheckSeats(const Transport& car, const Person* const (&persons)[2]) {
  std::vector<const Person*> seated;
  if (car.Driver() != nullptr) seated.push_back(car.Driver());
  for (int32_t i = 0; i < car.TurretCount(); ++i) CollectGunners(car.GetTurret(i), seated);
  for (int32_t i = 0; i < car.CargoSeatCount(); ++i) {
    if (const Person* const man = car.CargoItem(i).man.Get()) seated.push_back(man);
  }
  for (size_t i = 0; i < seated.size(); ++i) {
    for (size_t j = i + 1; j < seated.size(); ++j) Require(seated[i] != seated[j]);
  }
  for (const Person* const person : persons) {
    Require(car.IsCrewMember(*person) == (SeatedVehicleOf(*person) == &car));
  }
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_action_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ActionFuzzWorld& world = TheFuzzWorld();
  if (size > 4096) return 0;
  Ref<Object> made(NewVehicle("Car", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& car = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  const Ref<Person> persons[2] = {Ref<Person>(new Person(nullptr, personType, CreationRecord{})),
                                  Ref<Person>(new Person(nullptr, personType, CreationRecord{}))};
  const int32_t players[2] = {Person::kNoPlayer + 1, Person::kNoPlayer + 2};
  for (int32_t i = 0; i < 2; ++i) {
    persons[i]->SetRemotePlayer(players[i]);
    persons[i]->CurrentState().SetPosition(Vector3(2.0f, 0.0f, 0.0f));
  }
  const Person* const watched[2] = {persons[0].Get(), persons[1].Get()};
  size_t at = 0;
  for (int32_t record = 0; record < 64 && at + 4 <= size; ++record) {
    const uint8_t flags = data[at];
    const int32_t type = data[at + 1] % 90;
    const uint8_t targetChoice = data[at + 2] % 3;
    const size_t length = data[at + 3] % 41;
    at += 4;
    if (at + length > size) break;
    const int32_t who = flags & 1;
    if (flags & 2) car.CurrentState().SetSpeed(Vector3(0.0f, 0.0f, (flags & 4) ? 1.6f : 1.5f));
    if (flags & 8) car.lock = (flags >> 4) & 3;
    if (flags & 64) persons[who]->CurrentState().SetPosition(Vector3((flags & 128) ? 30.0f : 2.0f, 0.0f, 0.0f));
    InputAction request;
    request.type = type;
    request.params.assign(data + at, data + at + length);
    at += length;
    Object* const target = targetChoice == 0 ? static_cast<Object*>(&car)
                           : targetChoice == 1 ? static_cast<Object*>(persons[1 - who].Get())
                                               : nullptr;
    TheEntityActionRequests().Start(players[who], persons[who].Get(), request, target);
    CheckSeats(car, watched);
  }
  car.CleanUpCrew();
  CheckSeats(car, watched);
  return 0;
}

}  // namespace vehicle_action_fuzz
