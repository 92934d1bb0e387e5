// The entity types the World resolves at start-up: the vehicle categories,
// the preload list and the marked targets.

#include <gtest/gtest.h>

#include <string>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "entities/vehicle_type_bank.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "tests/world/report_lines.h"
#include "world/marked_targets.h"
#include "world/vehicle_categories.h"

namespace vorn::test {
namespace {

// A configuration of the test's own that the bank reads.
class BankConfig {
 public:
  // The text is parsed before the bank is pointed at the file. A failed parse is only recorded,
  // since the fatal ASSERT macros cannot be used in a constructor.
  explicit BankConfig(const std::string& text) {
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file.ParseStream(in), LSOK);
    bank.SetConfig(&file);
  }

  // Declared before the bank that refers to it, so it is destroyed after the bank.
  ParamFile file;
  VehicleTypeBank bank;
};

// Vehicle types are "scripted"; "camera" makes a plain type of another kind.
constexpr const char* kVehicles =
    "class CfgVehicles {"
    "  class All { scope = 0; simulation = \"scripted\"; model = \"\"; };"
    "  class Static : All {}; class Building : Static {}; class House : Building {};"
    "  class Car : All {}; class Truck : Car {};"
    "  class Man : All { scope = 2; simulation = \"camera\"; };"
    "  class StaticObject { scope = 2; simulation = \"camera\"; model = \"\"; };"
    "};";

TEST(VehicleCategories, AClassOfTheWrongKindIsReportedAndLeftNull) {
  BankConfig config(kVehicles);
  VehicleTypeBank& bank = config.bank;
  // Constructed before Init so that the errors raised there are collected.
  const ReportLines report;
  int refreshes = 0;
  VehicleCategories categories;
  categories.Init(bank, [&refreshes] { ++refreshes; }, false);
  ASSERT_NE(categories.Get(VehicleCategories::kStatic), nullptr);
  EXPECT_EQ(categories.Get(VehicleCategories::kStatic)->GetClassName(), RString("Static"));
  EXPECT_NE(categories.Get(VehicleCategories::kCar), nullptr);
  // Man exists in the configuration, but its "camera" simulation makes it a plain type, so the
  // category stays null and one error names it.
  EXPECT_EQ(categories.Get(VehicleCategories::kMan), nullptr);
  EXPECT_TRUE(ReportLines::Has(report.Errors(), "Type Man is not EntityAIType"));
  // Classes the configuration lacks are null without a message.
  EXPECT_EQ(categories.Get(VehicleCategories::kTank), nullptr);
  EXPECT_EQ(report.Errors().size(), 1u);
  // The internal types take no kind check.
  EXPECT_NE(categories.Get(VehicleCategories::kStaticObject), nullptr);
  // Five refreshes over the categories, one after the internal types.
  EXPECT_EQ(refreshes, 6);
  // Init was given false as its last argument, which leaves the list unfilled.
  EXPECT_TRUE(categories.PreloadList().empty());
}

TEST(VehicleCategories, ThePreloadListLoadsTheModelsOfPositiveLoadStylesOnly) {
  // Each row takes a different path. Car has style 0 and is listed without its model being loaded;
  // Truck has style 2 and is listed with it loaded. Missing is no vehicle class, Man is of the
  // wrong kind despite its positive style, and notAClass is a plain value, so these three are
  // dropped.
  BankConfig config(std::string(kVehicles) +
                                "class PreloadVehicles {"
                                "  class Car { loadStyle = 0; };"
                                "  class Missing { loadStyle = 1; };"
                                "  class Truck { loadStyle = 2; };"
                                "  class Man { loadStyle = 1; };"
                                "  notAClass = 1;"
                                "};");
  VehicleTypeBank& bank = config.bank;
  const ReportLines report;
  VehicleCategories categories;
  // The refresh callback may be null.
  categories.Init(bank, nullptr, true);
  const std::vector<PreloadVehicle>& list = categories.PreloadList();
  // The two kept entries stay in the order of the configuration.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].type->GetClassName(), RString("Car"));
  EXPECT_EQ(list[0].loadStyle, 0);
  EXPECT_EQ(static_cast<EntityType*>(list[0].type.Get())->ShapeUses(), 0);
  EXPECT_EQ(list[1].type->GetClassName(), RString("Truck"));
  EXPECT_EQ(list[1].loadStyle, 2);
  EXPECT_EQ(static_cast<EntityType*>(list[1].type.Get())->ShapeUses(), 1);
  // Gives back the shape use that Init took for Truck, so that the count is balanced before the
  // bank goes away.
  static_cast<EntityType*>(list[1].type.Get())->ReleaseShapeUse();
}

TEST(MarkedTargets, ATypeDerivingFromSeveralGetsTheMostImportant) {
  BankConfig config(std::string(kVehicles) +
                                "class CfgMarkedTargets {"
                                "  class Houses { type = \"House\"; importance = 5; battleRadius = 10; farRadius = 20;"
                                "                 transportSoldiers = 1; };"
                                "  class Anything { type = \"Static\"; importance = 9; battleRadius = 1; farRadius = 2; };"
                                "  class Buildings { type = \"Building\"; importance = 1; battleRadius = 3; farRadius = 4; };"
                                "  class Unknown { type = \"Nothing\"; importance = 0; battleRadius = 0; farRadius = 0; };"
                                "};");
  VehicleTypeBank& bank = config.bank;
  MarkedTargets targets;
  targets.Load(bank, &*config.file.FindEntry("CfgMarkedTargets"));
  // An entry whose type cannot be resolved is kept with a null type, so Unknown counts as the
  // fourth.
  ASSERT_EQ(targets.Targets().size(), 4u);
  // Sorted by ascending importance.
  EXPECT_EQ(targets.Targets()[0].name, RString("Unknown"));
  EXPECT_EQ(targets.Targets()[0].type.Get(), nullptr);
  EXPECT_EQ(targets.Targets()[3].name, RString("Anything"));
  // By importance the order is Unknown 0, Buildings 1, Houses 5, Anything 9, so index 2 is Houses.
  // Buildings at index 1 omits transportSoldiers, which then reads as false.
  EXPECT_TRUE(targets.Targets()[2].transportSoldiers);
  EXPECT_FALSE(targets.Targets()[1].transportSoldiers);
  const EntityType* const house = bank.New("House");
  // House derives from Building, which derives from Static, so the entries at 1, 2 and 3 all cover
  // it. The list is ascending, so the highest matching index is the most important: Anything with
  // 9 wins over Houses with 5, although Houses names the class itself.
  EXPECT_EQ(targets.Find(house), 3);
  EXPECT_EQ(targets.Importance(house), 9.0f);
  // A type no marked target covers.
  const EntityType* const car = bank.New("Car");
  // Car derives from All alone, so no entry covers it, and the null type of Unknown does not match
  // it either. Its importance falls back to 1, not 0.
  EXPECT_EQ(targets.Find(car), -1);
  EXPECT_EQ(targets.Importance(car), 1.0f);
}

}  // namespace
}  // namespace vorn::test
