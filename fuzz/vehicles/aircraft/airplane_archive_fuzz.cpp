// Arbitrary save-archive text loaded in both passes into an airplane, then
// saved again at the archive's version. No crash; the airplane's controls,
// wishes and autopilot state stay within their ranges, and the airplane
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
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/crew_brains.h"

namespace airplane_archive_fuzz {

using vehicle_fuzz_scene::InRange;
using vehicle_fuzz_scene::Require;

// Each input's text goes into an airplane of the class Plane below, and two callbacks judge the
// result: Check holds the controls, wishes and autopilot fields to their ranges, and a lambda in
// the entry function holds position and speed to finite numbers. The world that knows the class is
// built once and shared by all inputs of the process, so what an input leaves in it is still there
// for the next one. The entry function itself only joins the world, the step length and the two
// callbacks.
constexpr const char* kClasses =
    " class Plane : VehicleBase { scope = 2; maxSpeed = 300; gunAimDown = 0; minGunElev = -10; maxGunElev = 10;"
    "   minGunTurn = -5; maxGunTurn = 5; gearRetracting = 1; cabinOpening = 1; vtol = 1; lightOnGear = 0;"
    "   gearDownTime = 3; gearUpTime = 2; leftDustEffect = \"\"; rightDustEffect = \"\"; damageEffect = \"\";"
    "   dustEffect = \"\"; waterEffect = \"\"; envelope[] = {0, 0.2, 0.9, 2.1, 2.5, 3.3, 3.5, 3.6, 3.8, 3.8, 3.5};"
    "   aileronSensitivity = 1; elevatorSensitivity = 1; wheelSteeringSensitivity = 1; landingSpeed = 0;"
    "   flapsFrictionCoef = 0.5; flaps = 1; airBrake = 1; landingAoa = 0.17; ejectDamageLimit = 0.6;"
    "   ejectSpeed[] = {0, 40, 0}; };";

void RegisterKind() {
  RegisterAirplaneType();
}

// The local static is built on the first call and then kept, so the class text is handed over once
// rather than for each input. RegisterKind goes in as a function pointer.
vehicle_fuzz_scene::ArchiveVehicleWorld& TheFuzzWorld() {
  static vehicle_fuzz_scene::ArchiveVehicleWorld world("airplane_archive_fuzz.cpp", "airplane", kClasses,
                                                       &RegisterKind);
  return world;
}

void Check(const AirplaneAuto& plane) {
  const AirplaneVisualState& state = plane.PlaneState();
  // Controls and their wishes share the signed range here, so a loaded wish of 1.5 fails just as
  // an actual deflection of 1.5 does. The gear value is held to the signed range too, not to 0 ...
  // 1.
  for (const float value : {state.elevator, state.rudder, state.aileron, state.thrustVector, state.gearsUp,
                            plane.elevatorWanted, plane.rudderWanted, plane.aileronWanted, plane.thrustVectorWanted}) {
    Require(InRange(value, -1.0f, 1.0f));
  }
  for (const float value :
       {state.flaps, state.brake, state.cabinPos, state.rpm, plane.thrust, plane.thrustWanted, plane.pilotBrake}) {
    Require(InRange(value, 0.0f, 1.0f));
  }
  // The rotor position has no upper bound here; it just has to stay a finite number.
  Require(std::isfinite(state.rotorPosition));
  // The pilot's flaps are a setting from 0 to 2, while state.flaps above is a fraction from 0 to
  // 1.
  Require(plane.pilotFlaps >= 0 && plane.pilotFlaps <= 2);
  // Both tests compare enumerators by order, so a state or stop mode added outside the named ends
  // would be rejected until the bounds move with it.
  Require(plane.planeState >= AirplaneAuto::kTaxiIn && plane.planeState <= AirplaneAuto::kLastPlaneState);
  Require(plane.stopMode >= PlaneOrHeli::kStopNone && plane.stopMode <= PlaneOrHeli::kStopGetOut);
  Require(plane.stopPosition.IsFinite());
  Require(std::isfinite(plane.pilotHeight) && std::isfinite(plane.defPilotHeight));
}

extern "C" int VORN_FUZZ_ENTRY(airplane_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Check leaves position and speed alone; the lambda is the one place where they are tested.
  vehicle_fuzz_scene::LoadStepAndSaveArchive<AirplaneAuto>(
      TheFuzzWorld(), "Plane", 0.1f, data, size, Check, [](const AirplaneAuto& moving) {
        Require(moving.PlaneState().Position().IsFinite() && moving.PlaneState().Speed().IsFinite());
      });
  return 0;
}

}  // namespace airplane_archive_fuzz
