#pragma once
// A bench World and a configuration of one parked crewed vehicle class
// ("BenchCar", two cargo seats) and one plain thing ("BenchThing"), shared
// by the vehicle benchmarks.

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace transport_bench {

// The keys every crewed vehicle class reads, with a parked car of them.
inline constexpr const char* kBenchConfig =
    "class CfgVehicles {"
    " class VehicleBase { scope = 0; simulation = \"benchtransport\"; model = \"\"; getInRadius = 3;"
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
    " class BenchCar : VehicleBase { scope = 2; transportSoldier = 2; };"
    " class BenchThing { scope = 2; simulation = \"thing\"; model = \"\"; };"
    "};";

class BenchWorld final : public EntityWorld {
 public:
  int32_t GetListType(const EntityList*) const override { return 0; }
  void QueueMoveOutOrDelete(EntityList&, Entity&) override {}
  void QueueDisabled(Entity&) override {}
  void QueueReenable(Entity&) override {}
  void MoveSleepingItemOut(Entity&) override {}
  void AddFrameListener(EntityFrameListener&) override {}
  void RemoveFrameListener(EntityFrameListener&) override {}
  void AddAnimal(Entity&) override {}
  GridRect ObjectGridRange(float, float, float) const override { return GridRect{}; }
  int32_t GridSize() const override { return 64; }
  bool IsAreaPrepared(const GridRect&, bool) const override { return true; }
  bool RequestArea(AreaRequest&) override { return true; }
  float GetObjectViewDistance() const override { return 900.0f; }
  Object* GetCameraObject() const override { return nullptr; }
  Time GetGameTime() const override { return Time(100000); }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }
};

struct StepScene {
  StepScene() {
    SetLogsSilenced(true);
    InstallEntityWorld(&world);
    VehicleTypeClasses().Register("benchtransport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TransportType(entry));
    });
    const std::string text = kBenchConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    bank.SetConfig(&config);
    plainType = Ref<EntityType>(new EntityType(config.FindEntry("CfgVehicles")->FindEntry("BenchThing"), 0));
  }
  BenchWorld world;
  ParamFile config;
  VehicleTypeBank bank;
  Ref<EntityType> plainType;
};

// Never destroyed: the types outlive every benchmark and the exit.
inline StepScene& TheStepScene() {
  static StepScene* const scene = new StepScene;
  return *scene;
}

}  // namespace transport_bench
