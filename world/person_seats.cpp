/*
 * Answers seat queries through one process-wide atomic pointer, with a constant built-in object
 * used while the pointer is null.
 */
#include "world/person_seats.h"

#include <atomic>

#include "entities/entity.h"

namespace person_seats {

const PersonSeats gStandIn;
std::atomic<const PersonSeats*> gSeats{nullptr};

}  // namespace person_seats

Entity* PersonSeats::VehicleOf(const Entity& person) const {
  return person.HierState() == Entity::kAttached ? person.HierParent() : nullptr;
}

const PersonSeats& ThePersonSeats() {
  const PersonSeats* const seats = person_seats::gSeats.load(std::memory_order_acquire);
  return seats != nullptr ? *seats : person_seats::gStandIn;
}

const PersonSeats* InstallPersonSeats(const PersonSeats* seats) {
  // The replaced object is handed back, not deleted, so its lifetime stays the installer's
  // concern.
  return person_seats::gSeats.exchange(seats, std::memory_order_acq_rel);
}
