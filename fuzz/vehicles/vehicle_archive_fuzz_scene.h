#pragma once
// What the crewed-vehicle archive targets share: a world without objects
// to link to, the crew stand-ins, one vehicle class loaded over the test
// vehicle base, and the load, step and save every target runs an input
// through.

#include <cstddef>
#include <cstdint>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"

namespace vehicle_fuzz_scene {

// No object is found by id, and postponed events run at once.
class NoObjectWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
};

// Silenced logs, the world and crew brains installed, the vehicle kind
// `registerKind` registers, and `classes` loaded over the test vehicle
// base of `simulation`.
class ArchiveVehicleWorld {
 public:
  ArchiveVehicleWorld(const char* file, const char* simulation, const std::string& classes, void (*registerKind)())
      : config(file) {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    registerKind();
    LoadVehicles(config, bank, vorn::test::VehicleBaseClass(simulation) + vorn::test::kCrewClasses + classes);
  }
  ArchiveVehicleWorld(const ArchiveVehicleWorld&) = delete;
  ArchiveVehicleWorld& operator=(const ArchiveVehicleWorld&) = delete;

  NoObjectWorld world;
  UnitBrains brains;
  ParamFile config;
  VehicleTypeBank bank;
};

// Loads the input as an archive (both passes) into a new vehicle of
// `className`, runs `check`, steps it three times by `deltaT` running
// `check` and `checkMoving` after each, and saves it again. Nothing for an
// input over 64 KiB or one that is no archive.
template <typename Vehicle, typename Check, typename CheckMoving>
void LoadStepAndSaveArchive(ArchiveVehicleWorld& world, const char* className, float deltaT, const uint8_t* data,
                            size_t size, Check&& check, CheckMoving&& checkMoving) {
  if (size > (1u << 16)) return;
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return;
  Ref<Object> made(NewVehicle(className, "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& vehicle = static_cast<Vehicle&>(*made);
  (void)vehicle.Serialize(load);
  load.SetPass(2);
  (void)vehicle.Serialize(load);
  check(vehicle);
  for (int i = 0; i < 3; ++i) {
    vehicle.Simulate(deltaT, 0);
    check(vehicle);
    checkMoving(vehicle);
  }
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(load.GetArVersion());
  (void)vehicle.Serialize(save);
  vehicle.CleanUpCrew();
}

}  // namespace vehicle_fuzz_scene
