/*
 * Hands out the installed view object, or a shared default one while none is installed.
 */
#include "vehicles/crew_person_view.h"

#include <atomic>

namespace crew_person_view {
namespace {

std::atomic<const CrewPersonView*> gInstalled{nullptr};

}  // namespace
}  // namespace crew_person_view

const CrewPersonView& CurrentCrewPersonView() {
  static const CrewPersonView standIn;
  // Acquire pairs with the release in the exchange, so a reader that sees a new pointer also sees
  // its finished object.
  const CrewPersonView* const installed = crew_person_view::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : standIn;
}

const CrewPersonView* InstallCrewPersonView(const CrewPersonView* view) {
  return crew_person_view::gInstalled.exchange(view, std::memory_order_acq_rel);
}
