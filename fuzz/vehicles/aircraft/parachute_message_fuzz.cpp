// Arbitrary bodies of the parachute's update (74), the crewed vehicle's
// generic one (60) and the vehicle's position update (46), decoded with the
// registered formats and applied one after another to a client's copy of a
// parachute, and to the server's own, each followed by a step. No crash;
// the tail wish stays within its range (the server's at 0), the opening
// state within 0 ... 3 and every position and speed a number.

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
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/parachute.h"
#include "vehicles/aircraft/parachute_messages.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport_messages.h"

namespace parachute_message_fuzz {

using vehicle_fuzz_scene::Require;

// The lowest bit of an input's first byte chooses whether the parachute is stepped as the server's
// or as a client's copy, and the remaining bytes become update records. Each record is applied,
// followed by one step and one check, so a broken value shows up at the record that led to it. The
// world is shared by all inputs, so its side flag is set at the start of a run and put back at the
// end.
constexpr const char* kClasses = " class Chute : VehicleBase { scope = 2; maxSpeed = 30; armor = 2; };";
constexpr int32_t kMaxMessages = 16;
// Written as a plain number, unlike the other two types, which come from their message classes; it
// has to match the number under which the position format is registered.
constexpr int32_t kPositionVehicleType = 46;

// The members are constructed before the constructor's body runs, so the network and brains
// installed there by address already exist. Those addresses also mean the world must stay where it
// is, which the local static ensures.
struct MessageFuzzWorld {
  MessageFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectNetwork(&network);
    InstallCrewBrains(&brains);
    InstallNetworkObjectResolver(&vehicle_fuzz_scene::ResolveKnown);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterParachuteMessageFormats();
    RegisterParachuteType();
    // Formats and the parachute type are registered before the classes are loaded. VehicleBase
    // comes first in the text because Chute derives from it.
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("parachute") + vorn::test::kCrewClasses + kClasses);
  }
  vehicle_fuzz_scene::EitherSide network;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"parachute_message_fuzz.cpp"};
  // Declared after config, so it is destroyed before the configuration it was loaded from.
  VehicleTypeBank bank;
};

MessageFuzzWorld& TheFuzzWorld() {
  static MessageFuzzWorld world;
  return world;
}

using vehicle_fuzz_scene::InRange;

void CheckChute(const ParachuteAuto& chute, bool server) {
  Require(InRange(chute.backRotorWanted, -1.0f, 1.0f));
  // Nothing in this file writes the wish, so on the server any value other than 0 must have come
  // from an applied record or from the step.
  if (server) Require(chute.backRotorWanted == 0.0f);
  const ParachuteVisualState& state = chute.ChuteState();
  Require(InRange(state.openState, ParachuteVisualState::kClosed, ParachuteVisualState::kCollapsed));
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
}

extern "C" int VORN_FUZZ_ENTRY(parachute_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // Without a first byte there is no side to choose, and size - 1 below would wrap round to a huge
  // length.
  if (size == 0) return 0;
  MessageFuzzWorld& world = TheFuzzWorld();
  // Only bit 0 counts: 0x03 gives the server, 0x02 a client. It is set before the parachute is
  // made, so creation already sees the chosen side.
  world.network.server = (data[0] & 1) != 0;
  Ref<Object> made(NewVehicle("Chute", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& chute = static_cast<ParachuteAuto&>(*made);
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {{NetworkMessageUpdateParachute::kType, NMCUpdateGeneric},
                                                           {kPositionVehicleType, NMCUpdatePosition},
                                                           {NetworkMessageUpdateTransport::kType, NMCUpdateGeneric}};
  vehicle_fuzz_scene::ForEachFedRecord(
      kMessages, data + 1, size - 1, kMaxMessages,
      [&](const vehicle_fuzz_scene::FedMessage& picked, NetworkMessage& record) {
        vehicle_fuzz_scene::ApplyRecord(chute, picked, record);
        chute.Simulate(Parachute::kPeriod, 0);
        CheckChute(chute, world.network.server);
      });
  // Cleans up while the chosen side still holds; the reference in `made` is dropped on return,
  // when the flag is already back to false.
  chute.CleanUpCrew();
  world.network.server = false;
  return 0;
}

}  // namespace parachute_message_fuzz
