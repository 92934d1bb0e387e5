// Arbitrary bodies of the boat's updates (75 and 76) and of the land
// vehicle's generic one (64), decoded with the registered formats and
// applied one after another to a client's copy of a boat, each followed
// by a step. No crash; the wanted thrusts stay within -1 ... 1, the
// heading change within -1 ... 1, the sunken line within 0 ... 50 m, the
// stop state one of its four and every position and speed a number.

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
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank_or_car_messages.h"
#include "vehicles/transport/transport_messages.h"
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_messages.h"
#include "vehicles/water/ship_type.h"

namespace ship_message_fuzz {

using vehicle_fuzz_scene::Require;

// Boat derives from VehicleBase, which this text does not define, so it has to be parsed together
// with a text that does.
constexpr const char* kClasses =
    " class Boat : VehicleBase { scope = 2; simulation = \"ship\"; maxSpeed = 40; canFloat = 1;"
    "   defaultThrust = 0.6; gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 0;"
    "   oilCapacity = 4; coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\";"
    "   leftWaterEffect = \"\"; rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
    "   electricConsumptionEngine = 0; electricConsumptionLights = 0; electricOutputEngine = 3;"
    "   leftEngineEffect = \"\"; rightEngineEffect = \"\"; };";

// Bounds the work a single long input can cause.
constexpr int32_t kMaxMessages = 16;

// Given to the world's constructor as a function pointer. The tank-or-car formats are needed
// because the third message fed to the boat is of that kind.
void RegisterKind() {
  RegisterTankOrCarMessageFormats();
  RegisterShipMessageFormats();
  RegisterShipType();
}

vehicle_fuzz_scene::ClientVehicleWorld& TheFuzzWorld() {
  // A function-local static is built on the first call and then shared by all later inputs, so the
  // class text is not set up again for each one; what changes per input is the boat.
  static vehicle_fuzz_scene::ClientVehicleWorld world("ship_message_fuzz.cpp", "ship", kClasses, &RegisterKind);
  return world;
}

// Passed to FeedUpdateMessages as its check. Comparisons with NaN are false, so the range tests
// reject a NaN as well as a value outside the limits.
void CheckBoat(const ShipWithAI& boat) {
  Require(boat.thrustLWanted >= -1.0f && boat.thrustLWanted <= 1.0f);
  Require(boat.thrustRWanted >= -1.0f && boat.thrustRWanted <= 1.0f);
  Require(boat.turnSpeedWanted >= -1.0f && boat.turnSpeedWanted <= 1.0f);
  Require(boat.sink >= 0.0f && boat.sink <= Ship::kMaxSink);
  // Works as a range test only while kStopNone stays the lowest and kStopStop the highest of the
  // states.
  Require(boat.stopState >= ShipWithAI::kStopNone && boat.stopState <= ShipWithAI::kStopStop);
  Require(boat.stopPosition.IsFinite());
  const ShipVisualState& state = boat.ShipState();
  // These are the thrusts held in the visual state, separate from the wanted ones above, and they
  // must keep the same limits.
  Require(state.thrustL >= -1.0f && state.thrustL <= 1.0f);
  Require(state.thrustR >= -1.0f && state.thrustR <= 1.0f);
}

extern "C" int VORN_FUZZ_ENTRY(ship_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  vehicle_fuzz_scene::ClientVehicleWorld& world = TheFuzzWorld();
  // Each input gets a new boat, so nothing one input did to its boat carries over to the next.
  Ref<Object> made(NewVehicle("Boat", "", false, &world.bank));
  // The class text is fixed, so a missing boat means the setup is broken and aborts; it is not an
  // input to skip.
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& boat = static_cast<ShipWithAI&>(*made);
  // The list is shared between calls, so objects left from an earlier input must go before
  // messages are applied.
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  // Each message type is paired with the update class it is applied under: the two generic updates
  // share one, the position update has its own.
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {{NetworkMessageUpdateShip::kType, NMCUpdateGeneric},
                                                          {NetworkMessageUpdatePositionShip::kType, NMCUpdatePosition},
                                                          {NetworkMessageUpdateTankOrCar::kType, NMCUpdateGeneric}};
  vehicle_fuzz_scene::FeedUpdateMessages(boat, kMessages, data, size, kMaxMessages, CheckBoat);
  // The crew is cleared while made still holds the boat; that reference ends at the return.
  boat.CleanUpCrew();
  return 0;
}

}  // namespace ship_message_fuzz
