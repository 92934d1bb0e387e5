#pragma once
// Vehicle classes of a test configuration made through the type bank: the
// test registers the simulation "testtransport" as a plain crewed vehicle
// type, and persons and items of plain inventory types to sit and hold.

#include <string>

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_creation.h"
#include "tests/entities/type_model_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace vehicles_test {

// The keys every test vehicle and turret class has, so that the reports a
// test looks for are its own.
inline constexpr const char* kVehicleBase =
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

class VehicleTest : public entities_test::TypeModelTest {
 protected:
  VehicleTest() {
    VehicleTypeClasses().Register("testtransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TransportType(entry));
    });
  }
  ~VehicleTest() override { VehicleTypeClasses().Register("testtransport", nullptr); }

  // CfgVehicles with the base classes and the given classes.
  void UseVehicles(const std::string& classes) {
    UseConfig(std::string("class CfgVehicles {") + kVehicleBase + classes + "};");
  }

  const TransportType* Type(const char* name) {
    return static_cast<const TransportType*>(BoundType(name));
  }

  Ref<Transport> MakeVehicle(const char* name) {
    Ref<Object> made(NewVehicle(name, "", false, &bank_));
    EXPECT_TRUE(made) << name;
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) return Ref<Transport>();
    return Ref<Transport>(static_cast<Transport*>(made.Get()));
  }

  EntityAIType* PlainType(const char* base) {
    return static_cast<EntityAIType*>(BoundType(base));
  }

  Ref<Person> MakePerson() { return Ref<Person>(new Person(nullptr, PlainType("PersonBase"), CreationRecord{})); }
  Ref<EntityAI> MakeItem(const char* className = "ItemBase") {
    return Ref<EntityAI>(new EntityAI(nullptr, PlainType(className), CreationRecord{}));
  }
};

}  // namespace vehicles_test
