// Arbitrary save-archive text loaded in both passes into a motorbike, then
// saved again at the archive's version. No crash; the bike's wishes, its
// applied throttle and its analogue steering stay within -1 ... 1, its
// steering a number, and the bike steps on from what it loaded without its
// motion becoming no number.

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
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_type.h"

namespace motorcycle_archive_fuzz {

using vehicle_fuzz_scene::Require;

// The simulation word "motorcycle" is what makes the cast to Motorcycle in the entry valid.
// isBicycle = 0 and a filled gearBox give the bike an engine's drive to step.
constexpr const char* kClasses =
    " class Bike : VehicleBase { scope = 2; simulation = \"motorcycle\"; transportSoldier = 1; fuelCapacity = 10;"
    "   canFloat = 0; defaultThrust = 0.6; gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; maxSpeed = 90;"
    "   brakeFluidCapacity = 0; oilCapacity = 1; coolantCapacity = 1; leftDustEffect = \"\"; rightDustEffect = \"\";"
    "   leftWaterEffect = \"\"; rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 0;"
    "   gearBox[] = {-8, 0, 10, 6, 4.5, 3}; turnCoef = 1; terrainCoef = 1; isBicycle = 0;"
    "   damperSize = 0.1; damperForce = 2; damperDamping = 1; };";

class NoWorld final : public ObjectWorld {
 public:
  // Handled on the spot, in the caller's own stack, so no event outlives the bike it may concern.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
};

struct ArchiveFuzzWorld {
  // Registration comes before LoadVehicles, whose classes name the motorcycle simulation. The bank
  // and config are filled once and shared by later inputs; each input builds its own bike from
  // them.
  ArchiveFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    RegisterMotorcycleType();
    vehicle_fuzz_scene::LoadVehicles(config, bank, vorn::test::VehicleBaseClass("motorcycle") +
                                                       vorn::test::kCrewClasses + kClasses);
  }
  NoWorld world;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"motorcycle_archive_fuzz.cpp"};
  VehicleTypeBank bank;
};

ArchiveFuzzWorld& TheFuzzWorld() {
  static ArchiveFuzzWorld world;
  return world;
}

// The wishes sit on the bike itself, while the applied throttle and steering sit in its visual
// state, so both places are checked. A NaN fails the range test as well.
void Check(const Motorcycle& bike) {
  const MotorcycleVisualState& state = bike.BikeState();
  for (const float value : {bike.thrustWanted, bike.turnWanted, bike.turnSpeedWanted, state.thrust, state.turnBySpeed}) {
    Require(value >= -1.0f && value <= 1.0f);
  }
  // Steering is held to no range here, only to being finite.
  Require(std::isfinite(state.turn));
}

extern "C" int VORN_FUZZ_ENTRY(motorcycle_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The limit is inclusive: 65536 bytes are still loaded, 65537 are not.
  if (size > (1u << 16)) return 0;
  ArchiveFuzzWorld& world = TheFuzzWorld();
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return 0;
  Ref<Object> made(NewVehicle("Bike", "", false, &world.bank));
  // The kind is confirmed before the unchecked cast on the next line.
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& bike = static_cast<Motorcycle&>(*made);
  (void)bike.Serialize(load);
  // Both passes fill the same bike, and their results are ignored because even a broken load has
  // to leave values that pass Check.
  load.SetPass(2);
  (void)bike.Serialize(load);
  Check(bike);
  // The engine runs first, then the controls, then the steering decay, with Check after each
  // round, so a value that drifts out of range is caught in the round that caused it.
  for (int i = 0; i < 3; ++i) {
    bike.SimulateEngine(0.1f);
    bike.StepControls(0.1f);
    bike.DecaySteering(0.1f);
    Check(bike);
  }
  ParamArchive::ClearErrorContext();
  // Saves at the version the archive declared, so the writing branches for older versions are
  // reached too.
  ParamArchiveSave save(load.GetArVersion());
  (void)bike.Serialize(save);
  // The crew is cleared while the bike is still held by made.
  bike.CleanUpCrew();
  return 0;
}

}  // namespace motorcycle_archive_fuzz
