// Arbitrary bodies of the helicopter's creation and updates (85, 72 and
// 73) and of the crewed vehicle's generic one (60), decoded with the
// registered formats and applied one after another to a client's copy of a
// helicopter, each followed by a step; each creation also goes through a
// client's entity factory, whose copy must keep the same ranges. No crash; the wishes stay within
// their ranges, the autopilot state one of its five, the stop mode one of
// its four and every position and speed a number.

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
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/aircraft/helicopter_messages.h"
#include "vehicles/aircraft/helicopter_type.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport_messages.h"

namespace helicopter_message_fuzz {

using vehicle_fuzz_scene::InRange;
using vehicle_fuzz_scene::Require;

constexpr const char* kClasses =
    " class Heli : VehicleBase { scope = 2; maxSpeed = 250; armor = 30; gearRetracting = 1; gearDownTime = 2;"
    "   gearUpTime = 4; mainRotorSpeed = 1; backRotorSpeed = 3; minMainRotorDive = -10; maxMainRotorDive = 10;"
    "   envelope[] = {0.0, 0.4, 1.0, 1.5, 1.6, 1.5}; };";

constexpr int32_t kMaxMessages = 16;

void RegisterKind() {
  RegisterHelicopterMessageFormats();
  RegisterHelicopterType();
}

vehicle_fuzz_scene::ClientVehicleWorld& TheFuzzWorld() {
  static vehicle_fuzz_scene::ClientVehicleWorld world("helicopter_message_fuzz.cpp", "helicopter", kClasses,
                                                      &RegisterKind);
  return world;
}

// The client's factory that knows the helicopter's creation, over the
// world's classes.
EntityRemoteFactory& TheFactory() {
  static EntityRemoteFactory factory = [] {
    EntityRemoteFactory made(&TheFuzzWorld().bank);
    made.AcceptAICreationKind(NetworkMessageCreateHelicopter::kType);
    return made;
  }();
  return factory;
}

void CheckHeli(const HelicopterAuto& heli) {
  Require(InRange(heli.rotorSpeedWanted, 0.0f, 1.0f));
  for (const float wish : {heli.backRotorWanted, heli.mainRotorWanted, heli.cyclicForwardWanted, heli.cyclicAsideWanted,
                           heli.rotorDiveWanted}) {
    Require(std::isfinite(wish));
  }
  Require(std::isfinite(heli.pilotHeight) && heli.pilotSpeed.IsFinite() && std::isfinite(heli.pilotHeading));
  Require(heli.state >= HelicopterAuto::kFar && heli.state <= HelicopterAuto::kReached);
  Require(heli.stopMode >= PlaneOrHeli::kStopNone && heli.stopMode <= PlaneOrHeli::kStopGetOut);
  Require(heli.stopPosition.IsFinite());
  const HelicopterVisualState& state = heli.HeliState();
  Require(InRange(state.rotorSpeed, 0.0f, 1.0f) && InRange(state.mainRotor, -0.2f, 1.0f));
  Require(InRange(state.cyclicForward, -1.0f, 1.0f) && InRange(state.cyclicAside, -1.0f, 1.0f));
  Require(InRange(state.rotorPosition, 0.0f, HelicopterVisualState::kRotorWrap));
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
}

// A creation's copy from the factory: a helicopter within its ranges, or
// nothing (another kind's class, a bad transform).
void MakeCopy(int32_t type, NetworkMessage& record) {
  if (type != NetworkMessageCreateHelicopter::kType) return;
  const Ref<NetworkObject> made = TheFactory().Create(type, record);
  if (made == nullptr) return;
  auto* const copy = dynamic_cast<HelicopterAuto*>(made.Get());
  Require(copy != nullptr);
  CheckHeli(*copy);
  copy->CleanUpCrew();
}

extern "C" int VORN_FUZZ_ENTRY(helicopter_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  vehicle_fuzz_scene::ClientVehicleWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Heli", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& heli = static_cast<HelicopterAuto&>(*made);
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  constexpr vehicle_fuzz_scene::FedMessage kMessages[] = {
      {NetworkMessageUpdateHelicopter::kType, NMCUpdateGeneric},
      {NetworkMessageUpdatePositionHelicopter::kType, NMCUpdatePosition},
      {NetworkMessageCreateHelicopter::kType, NMCCreate},
      {NetworkMessageUpdateTransport::kType, NMCUpdateGeneric}};
  vehicle_fuzz_scene::FeedUpdateMessages(heli, kMessages, data, size, kMaxMessages, CheckHeli, MakeCopy);
  heli.CleanUpCrew();
  return 0;
}

}  // namespace helicopter_message_fuzz
