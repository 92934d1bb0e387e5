// The two-wheeler's type: its keys (a bicycle carries no fuel), the hit
// points it binds and reports missing, the animation sources it offers,
// the AI's path costs, and the bike it makes.

#include "vehicles/motorcycle/motorcycle_type.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"
#include "vehicles/motorcycle/motorcycle.h"

namespace {

using motorcycle_test::MotorcycleTest;

TEST_F(MotorcycleTest, KeysAndHitPointsAreReadAndABicycleCarriesNoFuel) {
  const MotorcycleType* const bike = BikeTypeOf("TestBike");
  const MotorcycleType* const bicycle = BikeTypeOf("TestBicycle");
  ASSERT_TRUE(bike != nullptr && bicycle != nullptr);
  EXPECT_FLOAT_EQ(bike->turnCoef, 1.0f);
  EXPECT_FLOAT_EQ(bike->terrainCoef, 1.0f);
  EXPECT_FALSE(bike->isBicycle);
  EXPECT_FLOAT_EQ(bike->Values().fuelCapacity, 10.0f);
  EXPECT_TRUE(bicycle->isBicycle);
  EXPECT_FLOAT_EQ(bicycle->Values().fuelCapacity, 0.0f) << "whatever its class says";
  // An index of 0 or above means bound. A hit point that was not found stays at -1, as the next
  // test shows for a missing front wheel.
  for (const int32_t hit : {bike->hitBody, bike->hitFuel, bike->hitFWheel, bike->hitBWheel, bike->hitRGlass,
                            bike->hitLGlass, bike->hitEngine}) {
    EXPECT_GE(hit, 0);
  }
  // Two wheels bound to one hit point would pass the range check above, so their difference is
  // checked on its own.
  EXPECT_NE(bike->hitFWheel, bike->hitBWheel);
  for (const char* name : {"HitBody", "HitFuel", "HitFWheel", "HitBWheel", "HitRGlass", "HitLGlass", "HitEngine"}) {
    EXPECT_FALSE(Reported(std::string("HitPoints::") + name + " not found in TestBike")) << name;
  }
}

TEST_F(MotorcycleTest, AMissingWheelHitPointIsReportedAndLeftUnbound) {
  const MotorcycleType* const type = BikeTypeOf("NoFrontWheelBike");
  ASSERT_NE(type, nullptr);
  // A missing hit point leaves -1 and a report, but the type still loads, and the back wheel binds
  // regardless of the front one.
  EXPECT_EQ(type->hitFWheel, -1);
  EXPECT_GE(type->hitBWheel, 0);
  EXPECT_TRUE(Reported("class HitPoints::HitFWheel not found in NoFrontWheelBike"));
}

TEST_F(MotorcycleTest, TheSimulationWordMakesATwoWheeler) {
  EXPECT_NE(VehicleTypeClasses().Find("motorcycle"), nullptr);
  const Ref<Transport> made = MakeVehicle("TestBike");
  ASSERT_TRUE(made);
  // MakeVehicle hands back a plain Transport, so the dynamic casts prove that both the vehicle and
  // its visual state are the two-wheeler's own classes. The static cast below relies on the first.
  EXPECT_NE(dynamic_cast<Motorcycle*>(made.Get()), nullptr);
  EXPECT_NE(dynamic_cast<MotorcycleVisualState*>(&made->TransportState()), nullptr);
  static_cast<Motorcycle*>(made.Get())->CleanUpCrew();
}

TEST_F(MotorcycleTest, PathCostsFollowFieldsAndGradients) {
  const MotorcycleType* const type = BikeTypeOf("TestBike");
  ASSERT_NE(type, nullptr);
  // Two seconds a metre at the top speed's pace: 3.6 / 90 * 2.
  const float base = 3.6f / 90.0f * 2.0f;
  struct Case {
    uint32_t flags;
    bool terrain;
    float cost;
  };
  // The base is 0.08 s a metre, so 0x180 off terrain costs 0.112 and 0x80 on terrain 0.084. The
  // terrain factor sits from bit 11 up: factor 4 on terrain doubles the cost to 0.16, while factor
  // 5 with terrain false adds nothing.
  const Case cases[] = {
      {0x0, false, base},
      {0x180, false, base * 1.4f},
      {0x80, true, base * 1.05f},
      // Terrain factors 4 and 5, then the impassable 6.
      {4u << 11, true, base * 2.0f},
      {5u << 11, false, base},
      {6u << 11, true, MotorcycleType::kImpassable},
      // Water without its clear bit, and the forbidden bit.
      {0x1, false, MotorcycleType::kImpassable},
      {0x1 | 0x10, false, base},
      {0x4, false, MotorcycleType::kImpassable},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(type->FieldCost(c.flags, c.terrain), c.cost) << std::hex << c.flags;
  // The negative gradients fit between the positive ones by size: -0.1 costs 1.05, between 0.05 at
  // 1.02 and 0.15 at 1.1. Downhill is priced by steepness just as uphill is.
  const float gradients[][2] = {{0.0f, 1.0f},  {0.05f, 1.02f}, {-0.1f, 1.05f}, {0.15f, 1.1f},
                                {0.25f, 2.0f}, {-0.4f, 3.0f},  {0.6f, MotorcycleType::kImpassable}};
  for (const auto& [gradient, cost] : gradients) {
    EXPECT_FLOAT_EQ(MotorcycleType::GradientCost(gradient), cost) << gradient;
  }
  // NaN fails every ordered comparison, so it could slip through a ladder of limits. The answer
  // must still be the impassable cost.
  EXPECT_EQ(MotorcycleType::GradientCost(std::nanf("")), MotorcycleType::kImpassable);
}

}  // namespace
