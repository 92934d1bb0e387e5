// Arbitrary bodies of the land vehicle's generic update (64) and of the
// crewed vehicle's (60), decoded with the registered formats and applied
// one after another to a client's copy of a land vehicle (driver and two
// cargo seats) whose network knows three persons. No crash; the fluids and
// the charge stay numbers, no seat holds a person another seat holds and a
// person is crew exactly when it sits in the vehicle.

#include <cmath>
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
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_messages.h"
#include "vehicles/ground/tank_or_car_type.h"
#include "vehicles/transport/transport_messages.h"

namespace land_vehicle_message_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kVehicleBase =
    " class VehicleBase { scope = 0; simulation = \"messagetankorcar\"; model = \"\"; getInRadius "
    "= 3;"
    "   hasDriver = 1; driverForceOptics = 0; crewVulnerable = 0; driverFreelook = 1; crew = "
    "\"Man\";"
    "   driverAction = \"ManActDriver\"; driverInAction = \"DriverIn\"; getInAction = \"GetIn\";"
    "   getOutAction = \"GetOut\"; preciseGetInOut = 0; wheelCircumference = 2; "
    "cargoPreciseGetInOut[] = {};"
    "   transportSoldier = 0; cargoProxyIndexes[] = {}; cargoAction[] = {}; cargoGetInAction[] = "
    "{};"
    "   cargoGetOutAction[] = {}; driverCompartments = 1; cargoCompartments[] = {}; "
    "hideProxyInCombat = 0;"
    "   forceHideDriver = 0; insideSoundCoef = 0.5; outsideSoundFilter = 0; occludeSoundsWhenIn = "
    "0;"
    "   obstructSoundsWhenIn = 0; driverOpticsColor[] = {1, 1, 1, 1}; class ViewCargo {}; class "
    "ViewOptics {};"
    "   extCameraPosition[] = {0, 2, -10}; viewDriverShadow = 0; viewDriverShadowDiff = 0;"
    "   viewDriverShadowAmb = 0; viewCargoShadow = 0; viewCargoShadowDiff = 0; viewCargoShadowAmb "
    "= 0;"
    "   ejectDeadDriver = 0; ejectDeadCargo = 0; hideWeaponsDriver = 0; hideWeaponsCargo = 0;"
    "   driverLeftHandAnimName = \"\"; driverRightHandAnimName = \"\"; driverLeftLegAnimName = "
    "\"\";"
    "   driverRightLegAnimName = \"\"; class Turrets {}; engineVitalParts[] = {}; "
    "electricalVitalParts[] = {};"
    "   fuelCapacity = 50; memoryPointsGetInDriver = \"\"; memoryPointsGetInDriverDir = \"\";"
    "   memoryPointsGetInCargo = \"\"; memoryPointsGetInCargoDir = \"\"; memoryPointsGetInCoDriver "
    "= \"\";"
    "   memoryPointsGetInCoDriverDir = \"\"; cargoIsCoDriver[] = {}; driverOpticsModel = \"\";"
    "   selectionDashboard = \"\"; selectionLightFrontL = \"\"; selectionLightFrontR = \"\"; };"
    " class TurretBase { minElev = -10; maxElev = 20; maxHorizontalRotSpeed = 1; "
    "maxVerticalRotSpeed = 1;"
    "   minTurn = -360; maxTurn = 360; soundServo[] = {\"\", 1, 1}; animationSourceBody = \"body\";"
    "   animationSourceGun = \"gun\"; animationSourceHatch = \"hatch\"; proxyType = 1; proxyIndex "
    "= 1;"
    "   lockWhenDriverOut = 0; lockWhenVehicleSpeed = 0; isCopilot = 0; gunnerName = \"gunner\";"
    "   gunnerAction = \"ManActGunner\"; gunnerInAction = \"manactGunnerIn\"; gunnerGetInAction = "
    "\"GetInGunner\";"
    "   gunnerGetOutAction = \"GetOutGunner\"; gunnerOpticsColor[] = {1, 1, 1, 1};"
    "   gunnerOutOpticsColor[] = {1, 1, 1, 1}; canEject = 1; class ViewOptics {}; class ViewGunner "
    "{};"
    "   startEngine = 0; outGunnerMayFire = 0; gunnerOutFireAlsoInInternalCamera = 0; "
    "inGunnerMayFire = 1;"
    "   gunnerFireAlsoInInternalCamera = 0; gunnerForceOptics = 0; gunnerOpticsShowCursor = 0;"
    "   gunnerOutForceOptics = 0; gunnerOutOpticsShowCursor = 0; castGunnerShadow = 0; "
    "viewGunnerShadow = 0;"
    "   viewGunnerShadowDiff = 0; viewGunnerShadowAmb = 0; ejectDeadGunner = 0; hideWeaponsGunner "
    "= 0;"
    "   forceHideGunner = 0; canHideGunner = 0; viewGunnerInExternal = 0; gunnerUsesPilotView = 0;"
    "   gunnerCompartments = 1; stabilizedInAxes = 0; gunnerOpticsEffect[] = {}; "
    "gunnerOutOpticsEffect[] = {};"
    "   turretFollowFreeLook = 0; class Turrets {}; weapons[] = {}; magazines[] = {}; "
    "primaryGunner = 0;"
    "   primaryObserver = 0; hasGunner = 1; commanding = 1; body = \"\"; gun = \"\"; gunBeg = "
    "\"\"; gunEnd = \"\";"
    "   missileBeg = \"\"; missileEnd = \"\"; memoryPointGunnerOptics = \"\"; "
    "memoryPointGunnerOutOptics = \"\";"
    "   memoryPointsGetInGunner = \"\"; memoryPointsGetInGunnerDir = \"\"; gunnerLeftHandAnimName "
    "= \"\";"
    "   gunnerRightHandAnimName = \"\"; gunnerLeftLegAnimName = \"\"; gunnerRightLegAnimName = "
    "\"\";"
    "   preciseGetInOut = 0; gunnerOpticsModel = \"\"; gunnerOutOpticsModel = \"\"; };"
    " class PersonBase { scope = 2; simulation = \"plainperson\"; model = \"\"; };"
    " class ItemBase { scope = 2; simulation = \"plainitem\"; model = \"\"; };";

constexpr const char* kClasses =
    " class Jeep : VehicleBase { scope = 2; transportSoldier = 2; canFloat = 0; defaultThrust = "
    "0.6;"
    "   gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
    "   electricConsumptionEngine = 1; electricConsumptionLights = 2; electricOutputEngine = 3; };";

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

class MessageLand final : public TankOrCar {
 public:
  using TankOrCar::TankOrCar;
};

class MessageLandType final : public TankOrCarType {
 public:
  using TankOrCarType::TankOrCarType;
  Object* CreateEntity(bool flag) override { return new MessageLand(this, flag); }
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
    RegisterTankOrCarMessageFormats();
    VehicleTypeClasses().Register("messagetankorcar",
                                  [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
                                    return static_cast<EntityType*>(new MessageLandType(entry));
                                  });
    const std::string text = std::string("class CfgVehicles {") + kVehicleBase + kClasses + "};";
    Require(entity_types_fuzz::ParseInput(config, reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size()));
    bank.SetConfig(&config);
    personType = Ref<EntityType>(bank.New("PersonBase"));
    Require(personType != nullptr);
    personType->AddShapeUse();
  }
  ClientSide client;
  UnitBrains brains;
  ParamFile config{"land_vehicle_message_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

MessageFuzzWorld& TheFuzzWorld() {
  static MessageFuzzWorld world;
  return world;
}

void CheckVehicle(const TankOrCar& jeep, const std::vector<Ref<Person>>& persons) {
  Require(jeep.CargoSeatCount() == 2);
  for (const float value : {jeep.GetBrakeFluid(), jeep.GetOil(), jeep.GetCoolant(),
                            jeep.GetElectricPower(), jeep.GetElectricCapacity()}) {
    Require(std::isfinite(value));
  }
  std::vector<const Person*> seated;
  if (jeep.Driver() != nullptr) seated.push_back(jeep.Driver());
  for (int32_t i = 0; i < jeep.CargoSeatCount(); ++i) {
    if (const Person* const man = jeep.CargoItem(i).man.Get()) seated.push_back(man);
  }
  for (size_t i = 0; i < seated.size(); ++i) {
    for (size_t j = i + 1; j < seated.size(); ++j) Require(seated[i] != seated[j]);
  }
  for (const Ref<Person>& person : persons) {
    Require(jeep.IsCrewMember(*person) == (SeatedVehicleOf(*person) == &jeep));
  }
}

extern "C" int VORN_FUZZ_ENTRY(land_vehicle_message_fuzz, TestOneInput)(const uint8_t* data,
                                                                        size_t size) {
  MessageFuzzWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Jeep", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& jeep = static_cast<TankOrCar&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  gKnown.clear();
  for (int32_t i = 0; i < kPersons; ++i) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{}));
    persons.back()->SetNetworkId(NetworkId{2, 10 + i});
    gKnown.push_back(persons.back().Get());
  }
  jeep.GetInCargo(*persons[1], 0);
  size_t at = 0;
  constexpr int32_t kTypes[][2] = {{NetworkMessageUpdateTankOrCar::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdateTankOrCar::kType, NMCUpdatePosition},
                                   {NetworkMessageUpdateTransport::kType, NMCUpdateGeneric}};
  for (int32_t message = 0; message < kMaxMessages && at + 3 <= size; ++message) {
    const auto& [type, updateClass] = kTypes[data[at] % 3];
    const size_t length =
        static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, take);
    at += take;
    if (!record) continue;
    NetworkMessageContext context(record.Get(), nullptr, updateClass,
                                  NetworkTransferDirection::RecordToObject);
    jeep.TransferMsg(context);
    jeep.CalculateKindError(*record, updateClass);
    CheckVehicle(jeep, persons);
  }
  jeep.CleanUpCrew();
  gKnown.clear();
  return 0;
}

}  // namespace land_vehicle_message_fuzz
