/*
 * Supplies config text and a factory registration that together let a scene create crewed vehicles
 * of its own C++ type. The simulation name ties the two: VehicleBaseClass writes it into the base
 * class, and RegisterVehicleSimulation puts a factory under the same name, so both must get the
 * same string. The factory has to be registered before a type is made from the text, and
 * UnregisterVehicleSimulation takes it away again afterwards. PersonBase and ItemBase carry fixed
 * simulation names, plainperson and plainitem, which need factories of their own.
 */
#pragma once
// The crewed-vehicle classes the vehicle tests, fuzz targets and benchmarks
// configure: a base vehicle class with every crewed-vehicle entry filled, a
// turret, a person and an item, and the registration of the simulation that
// makes the scene's vehicle types. Each scene names its own simulation so
// that its types register apart.

#include <string>
#include <string_view>

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"

namespace vorn::test {

// The base vehicle class, every crewed-vehicle entry filled, whose types
// the `simulation` factory makes.
inline std::string VehicleBaseClass(std::string_view simulation) {
  // The text starts with a space and forms one complete class, so a scene can append it straight
  // after an opening such as "class CfgVehicles {" and derive its vehicles from VehicleBase. The
  // name goes between the quotes unchanged, so it must not contain a quote itself. As it stands
  // the vehicle has a driver, no cargo seats and no turrets; a scene overrides transportSoldier or
  // Turrets to seat more people. The crew entry names a class Man, which neither text here
  // defines. The view is copied into a string because it cannot be joined with + directly.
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

// A turret with every entry filled, a person and an item, for the scenes
// that seat people.
inline constexpr const char* kCrewClasses =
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
void RegisterVehicleSimulation(const char* simulation) {
  // The lambda captures nothing: Type is fixed at compile time, and the constructor gets only the
  // config entry, while the bank and the name are ignored. Type therefore needs a constructor that
  // takes a ParamEntryPtr. Each call makes a new object and hands its ownership to the caller.
  VehicleTypeClasses().Register(simulation, [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    // The cast gives the lambda the return type EntityType* whatever Type is, and a Type unrelated
    // to EntityType fails to compile here.
    return static_cast<EntityType*>(new Type(entry));
  });
}

// Registers a null factory under the name. The table is shared by the whole program, so without
// this a scene's factory would stay in it for later tests.
inline void UnregisterVehicleSimulation(const char* simulation) {
  VehicleTypeClasses().Register(simulation, nullptr);
}

}  // namespace vorn::test
