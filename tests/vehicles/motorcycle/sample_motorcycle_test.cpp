// The sample motorbike and bicycle read as the two-wheelers they describe:
// every key their layers ask for is present, their hit points, rider's
// seat and wheel contacts are in the model, and the bicycle carries no
// fuel.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/support/source_tree.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/motorcycle/motorcycle_type.h"

namespace {

class SampleMotorcycleTest : public ground_test::TankOrCarTest {
 protected:
  SampleMotorcycleTest() {
    RegisterMotorcycleType();
    model_ = EnterModel("structures\\motorcycle_sample",
                        vorn::test::ReadSourceFile("data/sample/models/motorcycle_sample.json").c_str());
    UseConfig(vorn::test::WithoutLineComments(vorn::test::ReadSourceFile("data/sample/models/config.cpp")));
  }
  ~SampleMotorcycleTest() override { VehicleTypeClasses().Register("motorcycle", nullptr); }

  std::string AllReports() const {
    std::string all;
    for (const vorn::test::RecordedCall& call : recorder_.Calls()) all += call.text + "\n";
    return all;
  }

  LODShape* model_ = nullptr;
};

TEST_F(SampleMotorcycleTest, BothClassesGiveEveryKeyAndTheModelItsHitPointsSeatAndWheels) {
  ASSERT_NE(model_, nullptr);
  const auto* const bike = static_cast<const MotorcycleType*>(BoundType("Motorcycle_Sample"));
  const auto* const bicycle = static_cast<const MotorcycleType*>(BoundType("Bicycle_Sample"));
  ASSERT_TRUE(bike != nullptr && bicycle != nullptr);
  EXPECT_FALSE(Reported("No entry")) << AllReports();
  // Lights it has none of; every hit point of its own is in the model.
  for (const char* name : {"HitBody", "HitEngine", "HitFuel", "HitFWheel", "HitBWheel", "HitRGlass", "HitLGlass"}) {
    EXPECT_FALSE(Reported(std::string("HitPoints::") + name + " not found")) << AllReports();
  }
  for (const int32_t hit : {bike->hitBody, bike->hitEngine, bike->hitFuel, bike->hitFWheel, bike->hitBWheel,
                            bike->hitRGlass, bike->hitLGlass}) {
    EXPECT_GE(hit, 0);
  }
  EXPECT_FALSE(bike->isBicycle);
  EXPECT_GT(bike->Values().fuelCapacity, 0.0f);
  EXPECT_TRUE(bicycle->isBicycle);
  EXPECT_FLOAT_EQ(bicycle->Values().fuelCapacity, 0.0f);
  ASSERT_GT(bike->levelProxies.Size(), 0);
  EXPECT_TRUE(bike->levelProxies[0].driver.IsPlaced());
  // One wheel touches in front of the centre and one behind, both on the
  // bike's middle line.
  ASSERT_GE(model_->landContactLevel, 0);
  const Shape* const contacts = model_->LevelShape(model_->landContactLevel);
  ASSERT_NE(contacts, nullptr);
  const AutoArray<Vector3>& points = contacts->Data()->positions;
  ASSERT_EQ(points.Size(), 2);
  EXPECT_NEAR(std::fabs(points[0].z - points[1].z), 1.6f, 1e-4f);
  EXPECT_NEAR(points[0].x, points[1].x, 1e-4f);
}

}  // namespace
