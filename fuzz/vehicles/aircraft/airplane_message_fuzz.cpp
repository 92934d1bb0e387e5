// Arbitrary bodies of the airplane's updates (70 and 71) and of the crewed
// vehicle's generic one (60), decoded with the registered formats and
// applied one after another to a client's copy of an airplane, each
// followed by a step. No crash; the wishes stay within their ranges, the
// autopilot state one of its twelve, the stop mode one of its four and
// every position and speed a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_messages.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport_messages.h"

namespace airplane_message_fuzz {

using vehicle_fuzz_scene::InRange;
using vehicle_fuzz_scene::Require;

// An input drives one fresh airplane through up to kMaxMessages update records, with CheckPlane as
// the judge of the airplane's fields. The world, with its registered formats, types and parsed
// classes, is shared by all inputs, while the airplane and the list of known network objects start
// anew for each. The entry function makes the airplane, empties the list, names the three accepted
// messages, feeds the bytes and then cleans up the crew.
constexpr const char* kClasses =
    " class Plane : VehicleBase { scope = 2; maxSpeed = 300; gunAimDown = 0; minGunElev = -10; maxGunElev = 10;"
    "   minGunTurn = -5; maxGunTurn = 5; gearRetracting = 1; cabinOpening = 1; vtol = 3; lightOnGear = 0;"
    "   gearDownTime = 3; gearUpTime = 2; leftDustEffect = \"\"; rightDustEffect = \"\"; damageEffect = \"\";"
    "   dustEffect = \"\"; waterEffect = \"\"; envelope[] = {0, 0.2, 0.9, 2.1, 2.5, 3.3, 3.5, 3.6, 3.8, 3.8, 3.5};"
    "   aileronSensitivity = 1; elevatorSensitivity = 1; wheelSteeringSensitivity = 1; landingSpeed = 0;"
    "   flapsFrictionCoef = 0.5; flaps = 1; airBrake = 1; landingAoa = 0.17; ejectDamageLimit = 0.6;"
    "   ejectSpeed[] = {0, 40, 0}; };";

// Bounds the work one input can cause, however long its data is.
constexpr int32_t kMaxMessages = 16;

void RegisterKind() {
  RegisterAirplaneMessageFormats();
  RegisterAirplaneType();
}

// Built on the first call and kept for the life of the process, so registration and class loading
// are not repeated for each input.
vehicle_fuzz_scene::ClientVehicleWorld& TheFuzzWorld() {
  static vehicle_fuzz_scene::ClientVehicleWorld world("airplane_message_fuzz.cpp", "airplane", kClasses, &RegisterKind);
  return world;
}

// Wishes taken from a message are held more loosely than the controls that follow them. An
// elevatorWanted of 5 passes, since it need only be finite, but a state.elevator of 5 fails, so
// the step has to limit what it takes from the wish.
void CheckPlane(const AirplaneAuto& plane) {
  Require(InRange(plane.thrustWanted, 0.0f, 1.0f));
  Require(InRange(plane.thrustVectorWanted, -1.0f, 1.0f));
  Require(std::isfinite(plane.elevatorWanted) && std::isfinite(plane.rudderWanted) &&
          std::isfinite(plane.aileronWanted));
  Require(InRange(plane.pilotBrake, 0.0f, 1.0f));
  Require(std::isfinite(plane.pilotSpeed));
  // The cast gives all three arguments one type; whole numbers this small convert to float
  // exactly, so the bounds stay sharp at 0 and 2.
  Require(InRange(static_cast<float>(plane.pilotFlaps), 0.0f, 2.0f));
  Require(plane.planeState >= AirplaneAuto::kTaxiIn && plane.planeState <= AirplaneAuto::kLastPlaneState);
  Require(plane.stopMode >= PlaneOrHeli::kStopNone && plane.stopMode <= PlaneOrHeli::kStopGetOut);
  Require(plane.stopPosition.IsFinite());
  const AirplaneVisualState& state = plane.PlaneState();
  Require(InRange(state.elevator, -1.0f, 1.0f) && InRange(state.aileron, -1.0f, 1.0f));
  Require(InRange(state.thrustVector, -1.0f, 1.0f) && InRange(state.rpm, 0.0f, 1.0f));
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
}

extern "C" int VORN_FUZZ_ENTRY(airplane_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  vehicle_fuzz_scene::ClientVehicleWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Plane", "", false, &world.bank));
  // The static_cast below checks nothing at run time, so a null or another kind of object has to
  // stop here. That the transport is an airplane rests on the class Plane in kClasses.
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& plane = static_cast<AirplaneAuto&>(*made);
  // The list lives outside the airplane and would otherwise carry entries from one input into the
  // next, making a failure depend on earlier inputs.
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  // Each entry pairs a message type with its update class. Two entries share NMCUpdateGeneric, so
  // the class alone does not tell which message is meant.
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {
      {NetworkMessageUpdateAirplane::kType, NMCUpdateGeneric},
      {NetworkMessageUpdatePositionAirplane::kType, NMCUpdatePosition},
      {NetworkMessageUpdateTransport::kType, NMCUpdateGeneric}};
  vehicle_fuzz_scene::FeedUpdateMessages(plane, kMessages, data, size, kMaxMessages, CheckPlane);
  // Runs while `made` still holds the airplane; that reference is dropped when the function
  // returns.
  plane.CleanUpCrew();
  return 0;
}

}  // namespace airplane_message_fuzz
