// Arbitrary bodies of the sea gull's creation and updates (98, 80 and 81),
// decoded with the registered formats and applied one after another to a
// client's copy of a bird, and to the server's own, each followed by a
// step. No crash; the server's bird keeps its own wishes, the autopilot's
// state stays one of its four, the wanted controls within their ranges and
// every position and speed a number.

#include <cmath>
#include <cstddef>
#include <cstdint>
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
#include "vehicles/aircraft/sea_gull.h"
#include "vehicles/aircraft/sea_gull_messages.h"
#include "vehicles/aircraft/sea_gull_type.h"

namespace sea_gull_message_fuzz {

using vehicle_fuzz_scene::Require;

// Creation and update records are applied to one fresh bird per input, on the side chosen by the
// lowest bit of the first byte. After each record the server's bird is compared with its state
// from before, then the bird is stepped and CheckBird tests its ranges. The world with its
// formats, type and classes is built once and shared. A bird is made as a non-AI vehicle, so
// unlike the parachute's run this one installs no crew brains and cleans up no crew.
constexpr const char* kClasses =
    " class Gull { scope = 2; simulation = \"seagull\"; model = \"\";"
    "  minHeight = 5; avgHeight = 15; maxHeight = 40; maxSpeed = 10; minSpeed = 2; straightDistance = 100;"
    "  acceleration = 1; turning = 1; airFriction2[] = {2, 6, 0.4}; airFriction1[] = {20, 60, 2};"
    "  airFriction0[] = {1, 1, 1}; canBeShot = 1; singSound[] = {\"\", 1, 1, 100}; flySound[] = {\"\", 1, 1, 50}; };";
constexpr int32_t kMaxMessages = 16;

// The constructor installs the network member by address, so the world has to outlive all use of
// it and must not move; the local static in TheFuzzWorld sees to both. The type is registered
// before the classes that name its simulation are loaded.
struct MessageFuzzWorld {
  MessageFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectNetwork(&network);
    InstallNetworkObjectResolver(&vehicle_fuzz_scene::ResolveKnown);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterSeaGullMessageFormats();
    RegisterSeaGullType();
    vehicle_fuzz_scene::LoadVehicles(config, bank, kClasses);
  }
  vehicle_fuzz_scene::EitherSide network;
  ParamFile config{"sea_gull_message_fuzz.cpp"};
  // Follows config so that it is destroyed first, while the configuration it was loaded from still
  // exists.
  VehicleTypeBank bank;
};

MessageFuzzWorld& TheFuzzWorld() {
  static MessageFuzzWorld world;
  return world;
}

using vehicle_fuzz_scene::InRange;

void CheckBird(const SeaGullAuto& bird) {
  Require(bird.state >= SeaGullAuto::kApproach && bird.state <= SeaGullAuto::kLanded);
  // The wanted main rotor may go far beyond the actual one: a wish of 50 passes here, but a
  // mainRotor of 50 fails in the loop below.
  Require(InRange(bird.rpmWanted, 0.0f, 1.0f) && InRange(bird.mainRotorWanted, -100.0f, 100.0f));
  // One band serves all four controls, so it is wider than some need: an rpm of 1.5 passes
  // although an rpmWanted of 1.5 does not.
  for (const float control : {bird.rpm, bird.mainRotor, bird.wingDive, bird.thrust}) {
    Require(InRange(control, -1.0f, 2.0f));
  }
  Require(bird.pilotSpeed.IsFinite() && std::isfinite(bird.pilotHeading) && std::isfinite(bird.pilotHeight));
  Require(bird.CurrentState().Position().IsFinite() && bird.CurrentState().Speed().IsFinite());
}

extern "C" int VORN_FUZZ_ENTRY(sea_gull_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The first byte picks the side, so an empty input has nothing to run, and size - 1 would wrap
  // round.
  if (size == 0) return 0;
  MessageFuzzWorld& world = TheFuzzWorld();
  world.network.server = (data[0] & 1) != 0;
  Ref<Object> made(NewNonAIVehicle("Gull", "", false, &world.bank));
  // The class Gull names the simulation "seagull", and the static_cast below relies on that; this
  // test rules out just a null.
  Require(made != nullptr);
  auto& bird = static_cast<SeaGullAuto&>(*made);
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {{NetworkMessageCreateSeagull::kType, NMCCreate},
                                                           {NetworkMessageUpdateSeagull::kType, NMCUpdateGeneric},
                                                           {NetworkMessageUpdatePositionSeagull::kType, NMCUpdatePosition}};
  vehicle_fuzz_scene::ForEachFedRecord(
      kMessages, data + 1, size - 1, kMaxMessages,
      [&](const vehicle_fuzz_scene::FedMessage& picked, NetworkMessage& record) {
        // Taken anew for each record, because the step may change the wanted height by itself.
        // Comparing before Simulate blames the record alone.
        const float heightBefore = bird.pilotHeight;
        vehicle_fuzz_scene::ApplyRecord(bird, picked, record);
        // Exact equality is right, since a refused record leaves the height untouched. The value
        // from before is a number after any earlier step, as CheckBird demands it, so the
        // comparison cannot fail through a NaN left by an earlier record.
        if (world.network.server) Require(bird.pilotHeight == heightBefore && bird.playerId == SeaGullAuto::kNoPlayer);
        bird.Simulate(SeaGull::kPeriod, 0);
        CheckBird(bird);
      });
  // The world outlives this input, so the side goes back to client instead of staying as the input
  // chose it.
  world.network.server = false;
  return 0;
}

}  // namespace sea_gull_message_fuzz
