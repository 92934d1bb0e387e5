/*
 * Keeps one process-wide pointer to the receiver of door changes and answers with a null object
 * while none is installed.
 */
#include "static_objects/door_navigation.h"

#include "core/diagnostics.h"

namespace door_navigation {
namespace {

NullDoorNavigation& NullNavigation() {
  static NullDoorNavigation navigation;
  return navigation;
}

std::atomic<DoorNavigation*>& Installed() {
  // Only the pointer is kept here: replacing a receiver does not delete it.
  static std::atomic<DoorNavigation*> installed{nullptr};
  return installed;
}

}  // namespace
}  // namespace door_navigation

void NullDoorNavigation::OnDoorChanged(const Vector3&, int32_t, Building&) {
  // The exchange hands back the old value, so one caller alone sees false and logs.
  if (!reported_.exchange(true)) LstF("Doors: the world has no navigation mesh to tell of door changes");
}

DoorNavigation& CurrentDoorNavigation() {
  DoorNavigation* const installed = door_navigation::Installed().load(std::memory_order_acquire);
  return installed != nullptr ? *installed : door_navigation::NullNavigation();
}

DoorNavigation* InstallDoorNavigation(DoorNavigation* navigation) {
  return door_navigation::Installed().exchange(navigation, std::memory_order_acq_rel);
}
