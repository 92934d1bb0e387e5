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
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_messages.h"

namespace vehicle_message_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kVehicleBase =
    " class VehicleBase { scope = 0; simulation = \"messagetransport\"; model = \"\"; getInRadius = 3;"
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
    " class Van : VehicleBase { scope = 2; transportSoldier = 3;"
    "   class Turrets { class Main : TurretBase {}; }; };";

constexpr int32_t kPersons = 3;
constexpr int32_t kMaxMessages = 16;

class ClientSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}
};

class UnitBrains final : public CrewBrains {
 public:
  bool HasUnit(const Person&) override { return true; }
};

std::vector<NetworkObject*> gKnown;

NetworkObject* Resolve(NetworkComponent*, const NetworkId& id) {
  for (NetworkObject* const object : gKnown) {
    if (object->GetNetworkId() == id) return object;
  }
  return nullptr;
}

struct MessageFuzzWorld {
  MessageFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectNetwork(&client);
    InstallCrewBrains(&brains);
    InstallNetworkObjectResolver(&Resolve);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTurretMessageFormats();
    VehicleTypeClasses().Register("messagetransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TransportType(entry));
    });
    const std::string text = std::string("class CfgVehicles {") + kVehicleBase + kClasses + "};";
    Require(entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    bank.SetConfig(&config);
    personType = Ref<EntityType>(bank.New("PersonBase"));
    Require(personType != nullptr);
    personType->AddShapeUse();
  }
  ClientSide client;
  UnitBrains brains;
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
  std::vector<const Person*> seated;
  if (van.Driver() != nullptr) seated.push_back(van.Driver());
  if (van.GetTurret(0).Gunner() != nullptr) seated.push_back(van.GetTurret(0).Gunner());
  for (int32_t i = 0; i < van.CargoSeatCount(); ++i) {
    if (const Person* const man = van.CargoItem(i).man.Get()) seated.push_back(man);
  }
  for (size_t i = 0; i < seated.size(); ++i) {
    for (size_t j = i + 1; j < seated.size(); ++j) Require(seated[i] != seated[j]);
  }
  for (const Ref<Person>& person : persons) {
    Require(van.IsCrewMember(*person) == (SeatedVehicleOf(*person) == &van));
  }
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  MessageFuzzWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Van", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& van = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  gKnown.clear();
  for (int32_t i = 0; i < kPersons; ++i) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{}));
    persons.back()->SetNetworkId(NetworkId{2, 10 + i});
    gKnown.push_back(persons.back().Get());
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
  gKnown.clear();
  return 0;
}

}  // namespace vehicle_message_fuzz
