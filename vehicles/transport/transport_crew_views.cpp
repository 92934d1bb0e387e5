// The crew's looks: the step that turns a seated person's head by its
// look input within its position's view limits. A server has no camera:
// the views the camera would show are the clients' own, and only the
// heads' directions are kept here.

#include "entities/entity_ai_type.h"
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
