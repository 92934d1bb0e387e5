// The crew's looks: the step that turns a seated person's head by its
// look input within its position's view limits, and the AI crew's heads
// turned to where their units watch. A server has no camera:
// the views the camera would show are the clients' own, and only the
// heads' directions are kept here.

#include <cmath>
#include <optional>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/turret_context.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

CrewHeadLook* Transport::LookOf(const Person& person) {
  if (&person == Driver()) return &driverLook_;
  const int32_t seat = CargoSeatOf(person);
  if (seat >= 0) return &manCargo_[seat].look;
  TurretContext context;
  return FindTurret(person, context) && context.turret != nullptr ? &context.turret->gunnerLook : nullptr;
}

void Transport::LookAroundCargo(Person& unit, float deltaT) {
  LookAroundCargoBy(unit, NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer()), deltaT);
}

void Transport::LookAroundCargoBy(Person& unit, InputInterface& input, float deltaT) {
  if (IsMarkedDeleted()) return;
  const AimInputRates look = ReadHeadLookInput(input);
  ApplyLookInput(look.horizontal, look.vertical, deltaT, Type().viewCargo, &unit);
  // The person view is the camera's, and a server has none: its replayed
  // press is not taken there.
  if (!CurrentObjectNetwork().IsServer() && ReadPersonViewPressed(input)) CurrentVehicleWorld().TogglePersonView();
}

void Transport::ApplyLookInput(float horizontal, float vertical, float deltaT, const ViewPars& limits, Person* unit) {
  const CrewLookRates rates = ClampLookRates(horizontal, vertical);
  if (unit == nullptr) return;
  if (CrewHeadLook* const look = LookOf(*unit)) look->Turn(rates, deltaT, limits);
  // Taken after the look and before any zoom moves, so a held "LockTarget"
  // holds the zoom from this step on.
  UpdateZoomHold(unit, NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit->RemotePlayer()));
}

void Transport::ResetCrewViews() {
  CrewBrains& brains = CurrentCrewBrains();
  const Matrix3 orientation = CurrentState().Transform().orientation;
  const auto face = [&](const Person* person, CrewHeadLook& look, const ViewPars& limits) {
    if (person == nullptr || !brains.HasUnit(*person) || brains.IsAnyPlayer(*person)) return;
    const std::optional<Vector3> watched = brains.WatchDirection(*person);
    if (!watched) return;
    const Vector3 local = orientation.Transform(*watched);
    if (!std::isfinite(local.x) || !std::isfinite(local.z) || (local.x == 0.0f && local.z == 0.0f)) return;
    look.Face(std::atan2(local.x, local.z), limits);
  };
  face(Driver(), driverLook_, Type().ViewPilot());
  for (ManCargoItem& seat : manCargo_) face(seat.man.Get(), seat.look, Type().viewCargo);
}
