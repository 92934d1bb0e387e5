// Arbitrary bodies of the two-wheeler's updates (77 and 78) and of the land
// vehicle's generic one (64), decoded with the registered formats and
// applied one after another to a client's copy of a motorbike, each
// followed by a step. No crash; the rider's wishes and the applied
// throttle and analogue steering stay within -1 ... 1, the plate short and
// without control characters, and every position and speed a number.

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
#include "vehicles/ground/car.h"
#include "vehicles/ground/tank_or_car_messages.h"
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_messages.h"
#include "vehicles/motorcycle/motorcycle_type.h"
#include "vehicles/transport/transport_messages.h"

namespace motorcycle_message_fuzz {

using vehicle_fuzz_scene::Require;

// Replays the input as a run of network updates on a freshly made Bike, in a client world that is
// built once and kept for the whole process. The shared feed picks a message by one byte, decodes
// it, transfers it into the bike, steps the bike and calls CheckBike. Changes pile up from record
// to record within an input, but the next input starts with a new bike.
constexpr const char* kClasses =
    " class Bike : VehicleBase { scope = 2; simulation = \"motorcycle\"; maxSpeed = 90; fuelCapacity = 10;"
    "   canFloat = 0; defaultThrust = 0.6; gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000;"
    "   brakeFluidCapacity = 0; oilCapacity = 1; coolantCapacity = 1; leftDustEffect = \"\";"
    "   rightDustEffect = \"\"; leftWaterEffect = \"\"; rightWaterEffect = \"\"; tracksSpeed = 1;"
    "   electricPowerResName = \"power\"; electricConsumptionEngine = 0; electricConsumptionLights = 0;"
    "   electricOutputEngine = 0; gearBox[] = {-8, 0, 10, 6, 4.5, 3}; turnCoef = 1; terrainCoef = 1;"
    "   isBicycle = 0; damperSize = 0.1; damperForce = 2; damperDamping = 1; };";

// The feed steps the bike by 0.05 per decoded record, so one input simulates at most 16 * 0.05 =
// 0.8 seconds.
constexpr int32_t kMaxMessages = 16;

// Runs inside the world's constructor, after the common formats and before the classes are loaded.
// The records are decoded by registered format, and the Bike class names the "motorcycle"
// simulation, so both must be known by then.
void RegisterKind() {
  RegisterTankOrCarMessageFormats();
  RegisterMotorcycleMessageFormats();
  RegisterMotorcycleType();
}

vehicle_fuzz_scene::ClientVehicleWorld& TheFuzzWorld() {
  // Built on the first call only, so the formats and the simulation are registered once, not per
  // input.
  static vehicle_fuzz_scene::ClientVehicleWorld world("motorcycle_message_fuzz.cpp", "motorcycle", kClasses,
                                                      &RegisterKind);
  return world;
}

void CheckBike(const Motorcycle& bike) {
  // NaN fails these comparisons as well, so a wish that is not a number is caught here.
  for (const float wish : {bike.thrustWanted, bike.turnWanted}) Require(wish >= -1.0f && wish <= 1.0f);
  const MotorcycleVisualState& state = bike.BikeState();
  Require(state.thrust >= -1.0f && state.thrust <= 1.0f);
  Require(state.turnBySpeed >= -1.0f && state.turnBySpeed <= 1.0f);
  Require(std::isfinite(state.turn) && std::isfinite(state.wheelPhase));
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
  const RString& plate = bike.plateNumber;
  Require(plate.GetLength() <= static_cast<int>(Car::kMaxPlateLength));
  // The cast matters where char is signed: byte 0xC3 would be negative and fail, but as 195 it
  // passes. 0x0A fails the lower bound, and 0x7F needs its own test because it lies above it.
  for (const char* c = plate.CStr(); *c != 0; ++c) Require(static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F);
}

extern "C" int VORN_FUZZ_ENTRY(motorcycle_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  vehicle_fuzz_scene::ClientVehicleWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Bike", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& bike = static_cast<Motorcycle&>(*made);
  // The list is a static that outlives the input. With it empty, ResolveKnown answers null for
  // every id a record carries.
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  // The picking byte is taken modulo 3, so 7 selects the position update. The second value is the
  // update class that both the transfer and the error calculation receive, so it has to suit the
  // message type beside it.
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {
      {NetworkMessageUpdateMotorcycle::kType, NMCUpdateGeneric},
      {NetworkMessageUpdatePositionMotorcycle::kType, NMCUpdatePosition},
      {NetworkMessageUpdateTankOrCar::kType, NMCUpdateGeneric}};
  // CheckBike runs only after a record that decodes; one that does not is skipped without a step.
  vehicle_fuzz_scene::FeedUpdateMessages(bike, kMessages, data, size, kMaxMessages, CheckBike);
  bike.CleanUpCrew();
  return 0;
}

}  // namespace motorcycle_message_fuzz
