// The crew's looks: the step that turns a seated person's head by its
// look input within its position's view limits, and the cargo person's
// look around by its player's head keys. A server has no camera: the
// views the camera would show are the clients' own, and only the heads'
// directions are kept here.

#include "entities/entity_ai_type.h"
#include "game/characters/input_actions.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_input.h"
#include "network/manager/network_manager.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

CrewHeadLook* Transport::LookOf(const Person& person) {
  if (&person == Driver()) return &driverLook_;
  const int32_t seat = CargoSeatOf(person);
  return seat >= 0 ? &manCargo_[seat].look : nullptr;
}

void Transport::ApplyLookInput(float horizontal, float vertical, float deltaT, const ViewPars& limits, Person* unit) {
  const CrewLookRates rates = ClampLookRates(horizontal, vertical);
  if (unit == nullptr) return;
  if (CrewHeadLook* const look = LookOf(*unit)) look->Turn(rates, deltaT, limits);
}

void Transport::LookAroundCargo(Person& unit, float deltaT) {
  namespace ia = input_action;
  if (IsMarkedDeleted()) return;
  InputInterface& input = NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(unit.RemotePlayer());
  const float horizontal = input.Analog(ia::kAimHeadRight) - input.Analog(ia::kAimHeadLeft);
  const float vertical = input.Analog(ia::kAimHeadUp) - input.Analog(ia::kAimHeadDown);
  ApplyLookInput(horizontal, vertical, deltaT, Type().viewCargo, &unit);
}
