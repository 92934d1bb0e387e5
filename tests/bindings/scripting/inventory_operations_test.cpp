// The operation families' own answers while no layer stands behind them:
// every operation answers the neutral value, and each family says so in
// the report log at most once however often it is asked.

#include "bindings/scripting/inventory_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "tests/support/recording_frame_functions.h"

namespace game::inventory_operations_test {
namespace {

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t LinesWith(const vorn::test::RecordingFrameFunctions& log, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : log.Texts(vorn::test::Slot::LstF))
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

TEST(OperationStandIns, EveryOperationAnswersNeutralAndEachFamilySaysSoOnce) {
  // Created before the first operation is asked, so a notice given in any of the rounds is
  // recorded.
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced lines;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<Person> person(new Person(nullptr, type.Get(), CreationRecord{}));
  const Ref<EntityAI> item(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  // Nothing is installed in this test, so the answers come from the operations' own defaults.
  InventoryOperations& inventory = Inventory();
  // One round would not show a repeated notice; with three, a family that reported on each call
  // would leave several lines.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(inventory.SetSlotLock(*item, 2, true));
    EXPECT_FALSE(inventory.UnlockInventoryWithKey(*item, *item));
    EXPECT_FALSE(inventory.UseItem(*item, *person));
    EXPECT_FALSE(inventory.HasAttachment(*person, item.Get()));
    EXPECT_EQ(inventory.InventoryLockWord(*item), 0u);
    EXPECT_EQ(inventory.GetCargo(*item), nullptr);
    EXPECT_EQ(inventory.CurrentLocation(*item).type, InventoryPlace::kUnknown);
    InventoryLocation hands;
    hands.SetHands(person.Get(), item.Get());
    EXPECT_FALSE(inventory.CanAddEntity(hands));
    EXPECT_FALSE(inventory.InventoryLocationMove(InventoryLocation{}, hands, true));
    // Made anew in each round, so a size of 0 means this gather added nothing.
    InventoryLocationArray found;
    inventory.GatherInventoryLocations(*person, *item, kLocationMaskHeld, found);
    EXPECT_EQ(found.Size(), 0u);
    EXPECT_FALSE(Persons().PlayMove(*person, RString("walk"), false));
    EXPECT_EQ(Weapons().MuzzlesCount(*item), 0);
    EXPECT_FALSE(Vehicles().IsTransport(*item));
    // The one neutral answer here that is true, so neutral must not be read as false throughout.
    EXPECT_TRUE(Cameras().GetCommitted(*item)) << "a camera that does not commit";
  }
  // The bound is at most one, not exactly one, so the test also passes when a family gave its
  // notice before this log began recording.
  for (const char* family :
       {"Game script inventory operations", "Game script character hands",
        "Game script weapon, muzzle", "Game script vehicle gauges", "Game script camera holder"})
    EXPECT_LE(LinesWith(log, family), 1u) << family;
}

}  // namespace
}  // namespace game::inventory_operations_test
