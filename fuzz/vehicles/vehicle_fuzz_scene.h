#pragma once
// What the crewed-vehicle fuzz targets share: the configuration of a plain
// vehicle, a turret, a person and an item; loading it into a type bank; the
// crew stand-ins; and the seat checks every target holds after each input.
// Each target names its own simulation so that its types register apart.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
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

// The base vehicle class, every crewed-vehicle entry filled, whose types
// the `simulation` factory makes.
inline std::string VehicleBaseClass(std::string_view simulation) {
  return std::string(" class VehicleBase { scope = 0; simulation = \"") + std::string(simulation) +
         "\"; model = \"\"; getInRadius = 3;"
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
         "   selectionDashboard = \"\"; selectionLightFrontL = \"\"; selectionLightFrontR = \"\"; };";
}

// A turret with every entry filled, a person and an item, for the targets
// that seat people.
constexpr const char* kCrewClasses =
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

// `simulation` makes types of class `Type` from their entries.
template <typename Type>
void RegisterSimulation(const char* simulation) {
  VehicleTypeClasses().Register(simulation, [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new Type(entry));
  });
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
