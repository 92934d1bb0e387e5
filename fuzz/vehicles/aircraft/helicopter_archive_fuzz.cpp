// Arbitrary save-archive text loaded in both passes into a helicopter, then
// saved again at the archive's version. No crash; the helicopter's rotor,
// controls, wishes and autopilot state stay within their ranges, and it
// flies on from what it loaded without its motion becoming no number.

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
#include "fuzz/vehicles/vehicle_archive_fuzz_scene.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/helicopter_type.h"
#include "vehicles/crew_brains.h"

namespace helicopter_archive_fuzz {

using vehicle_fuzz_scene::InRange;
using vehicle_fuzz_scene::Require;

// Each input's text is loaded into a helicopter of the class Heli below, which is then stepped and
// saved by the shared scene code. Check holds the rotor, controls, wishes and autopilot fields to
// their ranges, and the lambda in the entry function holds position and speed to finite numbers.
// The world is a local static, so the class text is handed over once and all inputs of a process
// use the same world.
constexpr const char* kClasses =
    " class Heli : VehicleBase { scope = 2; maxSpeed = 250; armor = 30; gearRetracting = 1; gearDownTime = 2;"
    "   gearUpTime = 4; mainRotorSpeed = 1; backRotorSpeed = 3; minMainRotorDive = -10; maxMainRotorDive = 10;"
    "   envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5}; };";

void RegisterKind() {
  RegisterHelicopterType();
}

vehicle_fuzz_scene::ArchiveVehicleWorld& TheFuzzWorld() {
  static vehicle_fuzz_scene::ArchiveVehicleWorld world("helicopter_archive_fuzz.cpp", "helicopter", kClasses,
                                                       &RegisterKind);
  return world;
}

void Check(const HelicopterAuto& heli) {
  const HelicopterVisualState& state = heli.HeliState();
  // The back rotor is read from the helicopter itself, the other actual values in this list from
  // its visual state.
  for (const float value : {state.cyclicForward, state.cyclicAside, state.rotorDive, state.gearsUp, heli.backRotor,
                            heli.backRotorWanted, heli.cyclicForwardWanted, heli.rotorDiveWanted}) {
    Require(InRange(value, -1.0f, 1.0f));
  }
  Require(InRange(state.rotorSpeed, 0.0f, 1.0f) && InRange(heli.rotorSpeedWanted, 0.0f, 1.0f));
  // Some wishes may reach further than the value that follows them. A cyclicAsideWanted of 1.5
  // passes here, while a state.cyclicAside of 1.5 fails in the loop above; likewise
  // mainRotorWanted may be 2 though state.mainRotor ends at 1.
  Require(InRange(state.mainRotor, -0.2f, 1.0f) && InRange(heli.cyclicAsideWanted, -2.0f, 2.0f));
  Require(InRange(heli.mainRotorWanted, -1.0f, 2.0f));
  // The rotor position has to be kept wrapped: a loaded value beyond kRotorWrap fails even though
  // it is finite.
  Require(InRange(state.rotorPosition, 0.0f, HelicopterVisualState::kRotorWrap));
  // Relies on kFar and kReached being the first and last states in enumerator order; a state added
  // outside them needs new bounds here.
  Require(heli.state >= HelicopterAuto::kFar && heli.state <= HelicopterAuto::kReached);
  Require(heli.stopMode >= PlaneOrHeli::kStopNone && heli.stopMode <= PlaneOrHeli::kStopGetOut);
  Require(heli.stopPosition.IsFinite() && heli.pilotSpeed.IsFinite());
  Require(std::isfinite(heli.pilotHeight) && std::isfinite(heli.defPilotHeight));
}

extern "C" int VORN_FUZZ_ENTRY(helicopter_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The 0.1f is the step length. Position and speed are tested in the lambda alone, not in Check.
  vehicle_fuzz_scene::LoadStepAndSaveArchive<HelicopterAuto>(
      TheFuzzWorld(), "Heli", 0.1f, data, size, Check, [](const HelicopterAuto& moving) {
        Require(moving.HeliState().Position().IsFinite() && moving.HeliState().Speed().IsFinite());
      });
  return 0;
}

}  // namespace helicopter_archive_fuzz
