// The placement step on a change of location: the hierarchy parent, the
// hierarchy hooks and the economy's records by the kinds of place left and
// entered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_economy_records.h"
#include "tests/entities/entity_support.h"

namespace entity_placement_test {

// The hooks in the order they ran.
class Placed final : public EntityAI {
 public:
  // Takes the shared log by reference, so the hooks of several entities and the economy's records
  // fall into one sequence and their relative order can be compared.
  Placed(EntityAIType* type, std::vector<std::string>& log, const char* name)
      : EntityAI(nullptr, type, CreationRecord{}), log_(log), name_(name) {}
  void OnHierarchyAttached(EntityAI* parent) override {
    // Reads the parent at the moment the hook runs, not the argument. The expected "unset"
    // therefore fixes the order: the hook runs first and the hierarchy parent is set afterwards.
    log_.push_back(name_ + " attached, parent " + (HierParent() != nullptr ? "set" : "unset"));
  }
  void OnHierarchyDetached() override { log_.push_back(name_ + " detached"); }
  void OnPlacementNetworkUpdate() override { log_.push_back(name_ + " update"); }
  const std::string& Name() const { return name_; }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class RecordingRecords final : public InventoryEconomyRecords {
 public:
  explicit RecordingRecords(std::vector<std::string>& log) : log_(log) {}
  void UpdateEconomyRecord(EntityAI& entity) override {
    // The cast is unchecked, so every entity that can get a record in these tests must be made as
    // a Placed, as Make does.
    log_.push_back("record " + static_cast<Placed&>(entity).Name());
  }

 private:
  std::vector<std::string>& log_;
};

class EntityPlacementTest : public entities_test::EntityTest {
 protected:
  EntityPlacementTest() : records_(log_) { InstallInventoryEconomyRecords(&records_); }
  // Uninstalled before the member it points to is destroyed.
  ~EntityPlacementTest() override { InstallInventoryEconomyRecords(nullptr); }
  Ref<Placed> Make(const char* name) { return Ref<Placed>(new Placed(type_.Get(), log_, name)); }
  // The parent is ignored for the ground. Any kind without a case of its own becomes an attachment
  // in slot 1, which is how the attachment rows get their location.
  static InventoryLocation Place(int32_t type, EntityAI* parent, EntityAI& item) {
    InventoryLocation location;
    switch (type) {
      case InventoryPlace::kGround: location.SetGround(&item, kIdentityMatrix4); break;
      case InventoryPlace::kCargo: location.SetCargo(parent, &item, 0, 0); break;
      case InventoryPlace::kHands: location.SetHands(parent, &item); break;
      default: location.SetAttachment(parent, &item, 1); break;
    }
    return location;
  }

  // Must come before the records, which are constructed with a reference to it.
  std::vector<std::string> log_;
  RecordingRecords records_;
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
};

TEST_F(EntityPlacementTest, EachMoveRunsTheActionOfItsKinds) {
  using Log = std::vector<std::string>;
  // One move. The kind of place left is not listed, because it is whatever the row before reached.
  struct Step {
    const char* name;
    int32_t to;
    const char* parent;
    char action;
    Log ran;
    const char* hierarchyParent;
  };
  const Ref<Placed> item = Make("item");
  const Ref<Placed> backpack = Make("backpack");
  const Ref<Placed> person = Make("person");
  const Ref<Placed> pouch = Make("pouch");
  // Turns the names in the table into entities. A null name is replaced by empty text first, since
  // a string cannot be built from null, and then matches nothing and gives a null parent.
  const auto named = [&](const char* name) -> EntityAI* {
    const std::string text(name != nullptr ? name : "");
    return text == "backpack" ? backpack.Get() : text == "person" ? person.Get() : text == "pouch" ? pouch.Get()
                                                                                                     : nullptr;
  };
  // The rows form one journey of a single item, so changing their order or taking one out changes
  // where the next one starts. The attached hook appears when the item leaves the ground and the
  // detached hook when it lands there. Moves between holders, such as backpack to pouch, change
  // the parent with neither hook. In both 'C' rows the new holder is recorded before the old one,
  // while a move within one person records that person once.
  const Step steps[] = {
      {"new, onto the ground", InventoryPlace::kGround, nullptr, 'L', {"item detached"}, nullptr},
      {"ground into a backpack", InventoryPlace::kCargo, "backpack", 'E',
       {"item attached, parent unset", "record backpack"}, "backpack"},
      {"cargo to cargo", InventoryPlace::kCargo, "pouch", 'C', {"record pouch", "record backpack"}, "pouch"},
      {"cargo onto the ground", InventoryPlace::kGround, nullptr, 'H',
       {"record pouch", "item detached", "item update", "record item"}, nullptr},
      {"ground into the hands", InventoryPlace::kHands, "person", 'B', {"item attached, parent unset"}, "person"},
      {"hands onto the ground", InventoryPlace::kGround, nullptr, 'J',
       {"item detached", "item update", "record item"}, nullptr},
      {"ground attached", InventoryPlace::kAttachment, "person", 'B', {"item attached, parent unset"}, "person"},
      {"attachment into the hands", InventoryPlace::kHands, "person", 'F', {"record person"}, "person"},
      {"hands into a cargo", InventoryPlace::kCargo, "backpack", 'C', {"record backpack", "record person"},
       "backpack"},
  };
  for (const Step& step : steps) {
    // Keeps the comparison to the hooks of this move alone.
    log_.clear();
    // Must be read before the move, which changes the placement type to the step's target.
    const int32_t from = item->PlacementType();
    EXPECT_EQ(EntityAI::PlacementAction(from, step.to), step.action) << step.name;
    // The expected action letter was checked through the static lookup; this call checks that the
    // entity really runs the matching hooks.
    item->SetCurrentInventoryLocation(Place(step.to, named(step.parent), *item));
    EXPECT_EQ(log_, step.ran) << step.name;
    EXPECT_EQ(item->HierParent(), named(step.hierarchyParent)) << step.name;
    EXPECT_EQ(item->PlacementType(), step.to) << step.name;
  }
  // A kind outside the table runs nothing.
  EXPECT_EQ(EntityAI::PlacementAction(0, 0), '\0');
  EXPECT_EQ(EntityAI::PlacementAction(7, 1), '\0');
}

}  // namespace entity_placement_test
