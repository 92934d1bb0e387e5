// Arbitrary save-archive text loaded in both passes into a tank, then saved
// again at the archive's version. No crash; the tank's thrusts stay within
// -1 ... 1, its wanted turn within a quarter turn either way, the fire
// dust's times numbers that are not negative, and the tank steps on from
// what it loaded without its motion becoming no number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank.h"
#include "vehicles/ground/tank_type.h"

namespace tank_archive_fuzz {

using vehicle_fuzz_scene::Require;

// The simulation word "tank" is what makes the cast to Tank in the entry valid. The consumption
// and output values are zero, so electric load plays no part in these steps.
constexpr const char* kClasses =
    " class Panzer : VehicleBase { scope = 2; simulation = \"tank\"; transportSoldier = 1; fuelCapacity = 100;"
    "   canFloat = 0; defaultThrust = 0.6; gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; maxSpeed = 60;"
    "   brakeFluidCapacity = 1; oilCapacity = 4; coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\";"
    "   leftWaterEffect = \"\"; rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0;"
    "   gearBox[] = {-8, 0, 10, 6, 4.5, 3}; gunnerHasFlares = 0; fireDustEffect = \"\"; turnCoef = 1;"
    "   memoryPointCargoLight = \"\"; class CargoLight { color[] = {0, 0, 0}; ambient[] = {0, 0, 0}; radius = 0; }; };";

class NoWorld final : public ObjectWorld {
 public:
  // Runs the event at once inside the caller, so nothing is left queued when the tank of this
  // input is gone.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  // No id is ever found, so object links read from an archive resolve to an empty link.
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
};

struct ArchiveFuzzWorld {
  // The tank type is registered before LoadVehicles reads classes that use it. The world and
  // brains are installed by address and must outlive each input, which the static in TheFuzzWorld
  // ensures.
  ArchiveFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    RegisterTankType();
    vehicle_fuzz_scene::LoadVehicles(config, bank, vorn::test::VehicleBaseClass("tank") + vorn::test::kCrewClasses +
                                                       kClasses);
  }
  NoWorld world;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"tank_archive_fuzz.cpp"};
  VehicleTypeBank bank;
};

ArchiveFuzzWorld& TheFuzzWorld() {
  static ArchiveFuzzWorld world;
  return world;
}

// Run after loading and again after each step, so a bad loaded value and a bad computed one both
// stop the run. NaN fails each comparison; infinity passes >= 0, hence the separate finite tests
// on the dust times.
void Check(const Tank& tank) {
  for (const float thrust : {tank.thrustL, tank.thrustR, tank.thrustLWanted, tank.thrustRWanted}) {
    Require(thrust >= -1.0f && thrust <= 1.0f);
  }
  Require(std::fabs(tank.turnSpeedWanted) <= 1.5707964f);
  Require(tank.fireDustTimeLeft >= 0.0f && std::isfinite(tank.fireDustTimeLeft));
  Require(tank.invFireDustTimeTotal >= 0.0f && std::isfinite(tank.invFireDustTimeTotal));
}

extern "C" int VORN_FUZZ_ENTRY(tank_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Inputs up to 65536 bytes are taken, which also keeps the size within int32_t for the stream.
  if (size > (1u << 16)) return 0;
  ArchiveFuzzWorld& world = TheFuzzWorld();
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  // Text the archive cannot read ends here, before a vehicle is built.
  if (!load.LoadStream(in, false)) return 0;
  Ref<Object> made(NewVehicle("Panzer", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& tank = static_cast<Tank&>(*made);
  (void)tank.Serialize(load);
  // The second pass goes into the same tank. Results of both passes are dropped on purpose: a load
  // that fails halfway leaves a partly filled tank, and that too must meet Check.
  load.SetPass(2);
  (void)tank.Serialize(load);
  Check(tank);
  // Three steps of 0.1 let a loaded value feed into the next one, which a single step would not
  // show.
  for (int i = 0; i < 3; ++i) {
    tank.SimulateEngine(0.1f);
    tank.StepThrusts(0.1f);
    tank.DecayTurn(0.1f);
    Check(tank);
  }
  // Clears what a failed load may have left behind before the save begins.
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(load.GetArVersion());
  (void)tank.Serialize(save);
  tank.CleanUpCrew();
  return 0;
}

}  // namespace tank_archive_fuzz
