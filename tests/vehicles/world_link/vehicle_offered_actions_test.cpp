// The cursor's offered list of a crewed vehicle carries the vehicle's own
// actions for the player's person, each naming the id asked for and the
// parameters the player's request will carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/vehicles/vehicle_fixtures.h"
#include "tests/world/world_fixture.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"
#include "world/camera_objects.h"
#include "world/world.h"
#include "world/world_object_actions.h"

namespace {

constexpr int32_t kOfferPlayer = 7;

// Puts one van under a network id and one person as a player's camera object, the two things from
// which the offered list is worked out.
class VehicleOfferedActionsTest : public vehicles_test::VehicleTest {
 protected:
  VehicleOfferedActionsTest() {
    UseVehicles(" class Van : VehicleBase { scope = 2; transportSoldier = 1; };");
    van_ = MakeVehicle("Van");
    person_ = MakePerson();
    // The request names the van by id alone, so the fake network needs this entry to lead from the
    // id to the object. vanId_ already has its value here, as members are initialised before the
    // constructor's body runs.
    if (van_) seams_.network.objects.emplace_back(vanId_, van_.Get());
    // One above kNoPlayer, so that the person counts as a player's and not as nobody's.
    person_->SetRemotePlayer(Person::kNoPlayer + 1);
    world_.CameraObjects().SetPlayerCameraObject(kOfferPlayer, person_.Get());
  }
  ~VehicleOfferedActionsTest() override {
    // The destructor's body runs before the members go, so the World drops its link while person_
    // is still alive.
    world_.CameraObjects().SetPlayerCameraObject(kOfferPlayer, nullptr);
    if (van_) van_->CleanUpCrew();
  }

  std::vector<OfferedAction> Offered() {
    std::vector<OfferedAction> offered;
    ListWorldObjectActions(kOfferPlayer, vanId_, offered);
    return offered;
  }

  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  Ref<Transport> van_;
  Ref<Person> person_;
  const NetworkId vanId_{3, 77};
};

TEST_F(VehicleOfferedActionsTest, TheVehiclesGetInActionsAreOfferedWithTheIdAndTheirParameters) {
  ASSERT_TRUE(van_);
  const std::vector<OfferedAction> offered = Offered();
  // Gives end() when the type is not offered, so each result is asserted before it is read.
  const auto find = [&](int32_t type) {
    return std::find_if(offered.begin(), offered.end(), [&](const OfferedAction& o) { return o.action.type == type; });
  };
  const auto driver = find(vehicle_action::kGetInDriver);
  ASSERT_NE(driver, offered.end());
  EXPECT_EQ(driver->action.target, vanId_);
  EXPECT_TRUE(driver->action.params.empty());
  const auto cargo = find(vehicle_action::kGetInCargo);
  ASSERT_NE(cargo, offered.end());
  // The expected parameters are written by the same action class for cargo seat 0, which keeps the
  // test free of their format.
  EXPECT_EQ(cargo->action.params, ActionBasic(vehicle_action::kGetInCargo, van_.Get(), {0}).WriteParams());

  // The lock must empty the whole list, cargo included, and not just take away the driver's seat.
  van_->lock = kLockedForPlayers;
  EXPECT_TRUE(Offered().empty()) << "nothing a player could get into";
}

}  // namespace
