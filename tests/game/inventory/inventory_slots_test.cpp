// The slot table: ids by name in any case, priorities and selections, the
// standard slots and the magazine slots of the muzzles.

#include "game/inventory/inventory_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"

namespace {

// A fatal assertion leaves only the function it stands in, so after a parse error the calling test
// still runs on with whatever the file then holds. The message prints the config text to show
// which one failed.
void Parse(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in), LSOK) << text;
}

TEST(InventorySlotsTest, IdsPrioritiesAndSelections) {
  ParamFile config;
  Parse(config, R"(class CfgSlots {
  class Slot_Headgear { name = "Headgear"; priority = 5; selection = "head"; };
  notASlot = 1;
  class Slot_Mask { name = "Mask"; };
  class Slot_Mag { name = "Magazine"; priority = 7; };
  class Slot_Mag3 { name = "magazine3"; priority = 9; };
};)");
  InventorySlots slots;
  // Ids count the classes in the order they are declared. The plain value notASlot takes no
  // number, so Headgear is 0, Mask 1, Magazine 2 and magazine3 3.
  slots.Load(config);
  for (const char* name : {"Headgear", "headgear", "HEADGEAR", "hEaDgEaR"}) EXPECT_EQ(slots.SlotId(name), 0) << name;
  EXPECT_EQ(slots.SlotId("Mask"), 1);
  EXPECT_EQ(slots.SlotId("Back"), -1);
  EXPECT_EQ(slots.SlotId(nullptr), -1);
  ASSERT_NE(slots.Slot(0), nullptr);
  EXPECT_EQ(slots.Slot(0)->priority, 5);
  EXPECT_EQ(slots.Slot(0)->selection, "head");
  ASSERT_NE(slots.Slot(1), nullptr);
  // Mask sets neither a priority nor a selection, so it reads back the defaults, 128 and an empty
  // name.
  EXPECT_EQ(slots.Slot(1)->priority, 128);
  EXPECT_TRUE(slots.Slot(1)->selection.empty());
  EXPECT_EQ(slots.Slot(7), nullptr);

  EXPECT_EQ(slots.StandardId(StandardSlot::Headgear), 0);
  EXPECT_EQ(slots.StandardPriority(StandardSlot::Headgear), 5);
  EXPECT_EQ(slots.StandardId(StandardSlot::Back), -1);
  EXPECT_EQ(slots.StandardPriority(StandardSlot::Back), 128);
  struct Case {
    int32_t index;
    int32_t id;
  };
  // Muzzle index 15 leads to "Magazine" (id 2) and 17 to "magazine3" (id 3), found despite its
  // small letter. Index 16 is in range, but the config declares no such slot, so it gives -1 just
  // as the indexes outside the range do.
  for (const Case c : {Case{15, 2}, Case{16, -1}, Case{17, 3}, Case{3, -1}, Case{14, -1}, Case{18, -1}}) {
    EXPECT_EQ(slots.GetMagazineSlotId(c.index), c.id) << c.index;
  }
  EXPECT_EQ(slots.StandardPriority(StandardSlot::Magazine2), 128);
  EXPECT_EQ(slots.StandardPriority(StandardSlot::Magazine3), 9);

  slots.Clear();
  EXPECT_EQ(slots.SlotId("Headgear"), -1);
  EXPECT_EQ(slots.Slot(0), nullptr);
}

TEST(InventorySlotsTest, ASlotNamedTwiceKeepsItsIdAndTakesTheLaterData) {
  ParamFile config;
  Parse(config, R"(class CfgSlots {
  class A { name = "Back"; priority = 1; };
  class B { name = "Feet"; };
  class C { name = "BACK"; priority = 3; selection = "late"; };
};)");
  InventorySlots slots;
  slots.Load(config);
  EXPECT_EQ(slots.SlotId("back"), 0);
  EXPECT_EQ(slots.SlotId("feet"), 1);
  // "BACK" matches "Back" without regard to case, so the third class overwrites record 0 instead
  // of adding a third one.
  EXPECT_EQ(slots.SlotCount(), 2);
  EXPECT_EQ(slots.Slot(0)->priority, 3);
  EXPECT_EQ(slots.Slot(0)->selection, "late");
}

TEST(InventorySlotsTest, NoSlotClassLeavesTheTableEmpty) {
  ParamFile config;
  Parse(config, "class CfgVehicles {};");
  InventorySlots slots;
  slots.Load(config);
  EXPECT_EQ(slots.SlotCount(), 0);
  // A missing CfgSlots class is no error: lookups answer -1 and priorities fall back to 128.
  EXPECT_EQ(slots.GetMagazineSlotId(15), -1);
  EXPECT_EQ(slots.StandardPriority(StandardSlot::Feet), 128);
}

}  // namespace
