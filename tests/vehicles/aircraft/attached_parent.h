#pragma once
// An aircraft hanging on a live entity's update schedule, and the owner of
// that schedule counting the updates asked for at once.

#include "core/ref_count.h"
#include "objects/scheduled_update.h"

namespace aircraft_test {

class CountingScheduleOwner final : public ScheduledUpdate::Owner {
 public:
  void UpdateSoon() override { ++asked; }
  int asked = 0;
};

// The vehicle class made by hand over its type, as its type would make it.
template <class Vehicle, class VehicleType>
class HangingOn final : public Vehicle {
 public:
  HangingOn(VehicleType& type, ScheduledUpdate& parent) : Vehicle(&type, false), parent_(parent) {}
  ScheduledUpdate* QueryAttachedParent() const override { return &parent_; }

 private:
  ScheduledUpdate& parent_;
};

template <class Vehicle, class VehicleType>
Ref<Vehicle> MakeHangingOn(VehicleType& type, ScheduledUpdate& parent) {
  type.AddShapeUse();
  Ref<Vehicle> made(new HangingOn<Vehicle, VehicleType>(type, parent));
  type.ReleaseShapeUse();
  return made;
}

}  // namespace aircraft_test
