// The cargo configuration of a type: where its keys are read, the grid
// size and its limits, the defaults and the compiled conditions.

#include "entities/cargo_config.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/entities/entity_fixtures.h"

namespace {

using entities_test::BankTest;

class CargoConfigTest : public BankTest {
 protected:
  // Each call fills a fresh CargoConfig, so nothing read for one class can show up in the next
  // result. The name is looked up directly in config_, so the classes of a test's text stand at
  // top level.
  CargoConfig Load(const char* className) {
    CargoConfig cargo;
    cargo.Load(config_.FindEntry(className));
    return cargo;
  }
};

TEST_F(CargoConfigTest, GridSizeAndItsLimits) {
  UseConfig(R"(
class Pouch { itemsCargoSize[] = {4, 3}; };
class OneSide { itemsCargoSize[] = {4}; };
class ThreeSides { itemsCargoSize[] = {4, 3, 2}; };
class Negative { itemsCargoSize[] = {-1, 3}; };
class Wide { itemsCargoSize[] = {1025, 1}; };
class Widest { itemsCargoSize[] = {1024, 64}; };
class Huge { itemsCargoSize[] = {1024, 65}; };
class Flat { itemsCargoSize[] = {0, 5}; };
class Unsized {};
)");
  // A size of 0 x 0 alone does not mean refusal: OneSide and ThreeSides end there with no
  // "refused" message, Negative and Wide with one.
  struct Case {
    const char* className;
    int32_t width;
    int32_t height;
    bool refused;
  };
  // Both a side and the cell count are limited. 1025 x 1 fails on its side, 1024 x 64 = 65536
  // cells passes, and 1024 x 65 = 66560 fails although 1024 wide is allowed. {0, 5} is kept as
  // read and merely has no space.
  const Case cases[] = {
      {"Pouch", 4, 3, false},  {"OneSide", 0, 0, false}, {"ThreeSides", 0, 0, false}, {"Negative", 0, 0, true},
      {"Wide", 0, 0, true},    {"Widest", 1024, 64, false}, {"Huge", 0, 0, true},     {"Flat", 0, 5, false},
      {"Unsized", 0, 0, false},
  };
  for (const Case& c : cases) {
    // Without this, a refusal logged for one row would still be found when the next row is
    // checked.
    recorder_.Clear();
    const CargoConfig cargo = Load(c.className);
    EXPECT_EQ(cargo.width, c.width) << c.className;
    EXPECT_EQ(cargo.height, c.height) << c.className;
    EXPECT_EQ(cargo.HasSpace(), c.width > 0 && c.height > 0) << c.className;
    EXPECT_EQ(Logged("refused"), c.refused) << c.className;
    if (c.refused) {
      EXPECT_TRUE(Logged(c.className)) << c.className;
    }
  }
  recorder_.Clear();
  Load("Unsized");
  EXPECT_TRUE(Logged("itemsCargoSize")) << "a missing size is reported by the configuration";
}

TEST_F(CargoConfigTest, TheCargoSubclassHidesTheClassKeys) {
  UseConfig(R"(
class Tent {
  itemsCargoSize[] = {9, 9};
  openable = 1;
  cargoClass = "outer";
  class Cargo { itemsCargoSize[] = {2, 5}; cargoKeys[] = {"Key_A", "Key_B"}; };
};
)");
  const CargoConfig cargo = Load("Tent");
  EXPECT_EQ(cargo.width, 2);
  EXPECT_EQ(cargo.height, 5);
  // The outer openable = 1 is no fallback: once a Cargo subclass exists, a key absent from it
  // takes its default.
  EXPECT_FALSE(cargo.openable);
  EXPECT_TRUE(cargo.cargoClass.IsEmpty());
  ASSERT_EQ(cargo.cargoKeys.Size(), 2);
  EXPECT_STREQ(cargo.cargoKeys[1].CStr(), "Key_B");
}

TEST_F(CargoConfigTest, DefaultsAndPresentKeys) {
  UseConfig(R"(
class Bare { itemsCargoSize[] = {1, 1}; };
class Full {
  itemsCargoSize[] = {1, 1};
  openable = 1; allowOwnedCargoManipulation = 0.6; cargoReceivesDamage = 1; cargoSingleItemMode = 0.4;
  cargoReceivedDamageCoeff = 0.5;
  cargoIncludes[] = {"Food"}; cargoExcludes = "notAnArray"; cargoProxies[] = {};
  conditionCargoIn = "true"; conditionLock = "";
  cargoClass = "Box";
};
)");
  const CargoConfig bare = Load("Bare");
  EXPECT_FALSE(bare.cargoReceivesDamage) << "an absent key is false whatever was constructed";
  EXPECT_FLOAT_EQ(bare.cargoReceivedDamageCoeff, 0.75f);
  EXPECT_TRUE(bare.conditionCargoIn.IsEmpty());
  const CargoConfig full = Load("Full");
  EXPECT_TRUE(full.openable);
  // A fractional number is neither cut off nor compared with zero: 0.6 reads as true here, while
  // 0.4 reads as false for cargoSingleItemMode below.
  EXPECT_TRUE(full.allowOwnedCargoManipulation);
  EXPECT_TRUE(full.cargoReceivesDamage);
  EXPECT_FALSE(full.cargoSingleItemMode);
  EXPECT_FLOAT_EQ(full.cargoReceivedDamageCoeff, 0.5f);
  ASSERT_EQ(full.cargoIncludes.Size(), 1);
  EXPECT_STREQ(full.cargoIncludes[0].CStr(), "Food");
  // A plain string where an array is expected gives an empty list, not a list of one name.
  EXPECT_EQ(full.cargoExcludes.Size(), 0);
  EXPECT_EQ(full.cargoProxies.Size(), 0);
  EXPECT_STREQ(full.conditionCargoIn.text.CStr(), "true");
  EXPECT_GT(full.conditionCargoIn.code.Size(), 0);
  EXPECT_TRUE(full.conditionLock.IsEmpty());
  EXPECT_STREQ(full.cargoClass.CStr(), "Box");
}

}  // namespace
