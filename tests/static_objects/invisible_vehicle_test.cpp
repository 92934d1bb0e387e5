/*
 * Builds a vehicle type from a small config text whose model name is empty, makes a vehicle of it
 * through the global type bank, and checks that it has no shape and reports each refusal. The
 * fixture fills the bank before the test and empties it afterwards.
 */
#include "static_objects/invisible_vehicle.h"

#include <gtest/gtest.h>

#include "entities/type_creation.h"
#include "static_objects/static_object_creation.h"
#include "tests/entities/type_model_fixtures.h"

namespace invisible_vehicle_test {
namespace {

const char* const kConfig =
    "class CfgVehicles {"
    " class Observer { scope = 2; simulation = \"invisible\"; model = \"\"; }; };";

class InvisibleVehicleTest : public entities_test::TypeModelTest {
 protected:
  InvisibleVehicleTest() {
    InstallStaticObjectCreation();
    UseConfig(kConfig);
    // The bank is global, so it is cleared first, then given the config, and only then told to
    // cache the classes found there.
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
  }
  // Detaches the bank from config_ while that object still exists, so no later test meets a stale
  // pointer.
  ~InvisibleVehicleTest() override {
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
  }
};

// A type without a model initialises without a shape and still makes its
// vehicles, which refuse actions and crew places.
TEST_F(InvisibleVehicleTest, AVehicleWithoutAModelIsMadeAndRefusesActionsAndCrewPlaces) {
  const Ref<EntityType> type(GVehicleTypeBank().New("Observer"));
  ASSERT_NE(dynamic_cast<InvisibleVehicleType*>(type.Get()), nullptr);
  const Ref<Object> made(NewVehicle("Observer", "", false, &GVehicleTypeBank()));
  auto* const vehicle = dynamic_cast<InvisibleVehicle*>(made.Get());
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->GetShape(), nullptr);
  EXPECT_FALSE(vehicle->PerformAction("GetIn"));
  EXPECT_TRUE(Reported("InvisibleVehicle cannot perform actions"));
  EXPECT_FALSE(vehicle->UseAsCrew());
  EXPECT_TRUE(Reported("InvisibleVehicle cannot be used as a vehicle crew"));
}

}  // namespace
}  // namespace invisible_vehicle_test
