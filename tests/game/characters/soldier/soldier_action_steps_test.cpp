// The door a soldier closes behind himself on getting in is his vehicle's:
// the one he sits in is asked to close it, and a soldier in none asks
// nobody.

#include "game/characters/soldier/soldier_action_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "entities/person_get_out.h"
#include "game/characters/soldier/soldier.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace soldier_action_steps_test {
namespace {

// A vehicle that records the doors it is asked to close.
class DoorVehicle final : public EntityAI, public IGetOutTransport {
 public:
  using EntityAI::EntityAI;
  const Object* Driver() const override { return nullptr; }
  int32_t CargoSeatCount() const override { return 0; }
  const Object* CargoSeat(int32_t) const override { return nullptr; }
  const TurretGetOutKeys* TurretOf(const Object&) const override { return nullptr; }
  const TransportGetOutKeys& TypeKeys() const override { return keys_; }
  void CloseDoor(int32_t door) override { closed.push_back(door); }
  std::vector<int32_t> closed;

 private:
  TransportGetOutKeys keys_;
};

class SoldierActionStepsTest : public man_type_test::ManTypeTest {
 protected:
  SoldierActionStepsTest() { UseMen("class Rifleman: ManBase {};"); }
  ManType& Rifleman() { return *static_cast<ManType*>(BoundType("Rifleman")); }
};

TEST_F(SoldierActionStepsTest, TheDoorHeClosesIsTheOneOfTheVehicleHeSitsIn) {
  const Ref<Soldier> soldier(
      static_cast<Soldier*>(CreateSoldier(Rifleman(), true, CreationRecord{})));
  const Ref<DoorVehicle> vehicle(new DoorVehicle(nullptr, &Rifleman(), CreationRecord{}));
  SoldierActionSteps steps;
  steps.CloseVehicleDoor(*soldier, 2);
  EXPECT_TRUE(vehicle->closed.empty()) << "on foot";
  soldier->SetHierarchyParent(vehicle.Get());
  steps.CloseVehicleDoor(*soldier, 2);
  EXPECT_EQ(vehicle->closed, std::vector<int32_t>{2});
  soldier->SetHierarchyParent(nullptr);
}

}  // namespace
}  // namespace soldier_action_steps_test
