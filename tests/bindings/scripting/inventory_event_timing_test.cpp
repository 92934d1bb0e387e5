// When the script receivers of inventory events run: never inside the
// move that raised them. A bag's CargoIn method moves the item on into a
// box; it runs only in the postponed-event pass, sees the first move
// finished, and the item ends in exactly one place.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/inventory_location.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_value.h"
#include "game/inventory/inventory_location_operations.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/entity_ai_inventory_operations.h"
#include "bindings/scripting/native_objects.h"
#include "objects/object_world.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test::inventory_event_timing_test {

using ::testing::PrintToString;

// An object value of the test's own: what the raise puts in the argument
// array and the method call takes out again.
class TestObjectData final : public GameData {
 public:
  // Keeps a bare pointer without owning it, so the object must outlive the value.
  explicit TestObjectData(Object* object) : object_(object) {}
  const GameType& GetType() const override { return GameAny; }
  RString GetText() const override { return "object"; }
  const char* GetTypeName() const override { return "object"; }
  Object* Held() const { return object_; }

 private:
  Object* object_;
};
GameValue TestObjectValue(Object* object) { return GameValue(new TestObjectData(object)); }
// A value holding another kind of data, or none, gives null instead of a wrong object, because
// dynamic_cast yields null in both cases.
Object* TestObjectOf(const GameValue& value) {
  const auto* const data = dynamic_cast<const TestObjectData*>(value.GetData());
  return data != nullptr ? data->Held() : nullptr;
}

// Holds postponed events until the test runs the pass.
class QueueingWorld final : public ObjectWorld {
 public:
  // Installs itself as the object world for its whole lifetime and uninstalls on destruction, so
  // only one should exist at a time.
  QueueingWorld() { InstallObjectWorld(this); }
  ~QueueingWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  void RunPass() {
    // Indexed, with the size read again each round, because Process may postpone further events
    // and grow the vector, which would invalidate iterators. Those events run in the same pass:
    // one event that postpones two more makes three rounds.
    for (size_t i = 0; i < queue_.size(); ++i) {
      // A counted copy rather than a reference into the vector, since a push_back during Process
      // may move the elements.
      const Ref<PostponedObjectEvent> event = queue_[i];
      event->Process();
    }
    queue_.clear();
  }
  size_t Waiting() const { return queue_.size(); }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

constexpr const char* kObjectClass = "class Object : Managed {}\n";
// Bag's method records its observations in globals, which the small getter functions hand back to
// the test. It reads HasEntityInCargo before removing anything, so g_SawItIn describes the state
// the first move left. If the removal fails, the box is never tried and g_MovedOn stays false.
constexpr const char* kClasses =
    "class EntityAI extends Object\n"
    "{\n"
    "\tproto native bool HasEntityInCargo(EntityAI item);\n"
    "\tproto native bool RemoveEntityInCargo(EntityAI item);\n"
    "\tproto native bool AddEntityInCargo(EntityAI item);\n"
    "}\n"
    "class InventoryItem extends EntityAI {}\n"
    "InventoryItem g_Box;\n"
    "int g_Runs = 0;\n"
    "bool g_SawItIn = false;\n"
    "bool g_MovedOn = false;\n"
    "class Bag extends InventoryItem\n"
    "{\n"
    "\tvoid EECargoIn(EntityAI item)\n"
    "\t{\n"
    "\t\tg_Runs++;\n"
    "\t\tg_SawItIn = HasEntityInCargo(item);\n"
    "\t\tif (RemoveEntityInCargo(item)) g_MovedOn = g_Box.AddEntityInCargo(item);\n"
    "\t}\n"
    "}\n"
    "Bag g_Bag;\n"
    "InventoryItem g_Item;\n"
    "void Make() { g_Bag = new Bag(); g_Box = new InventoryItem(); g_Item = new InventoryItem(); }\n"
    "void Forget() { delete g_Bag; delete g_Box; delete g_Item; }\n"
    "int Runs() { return g_Runs; }\n"
    "bool SawItIn() { return g_SawItIn; }\n"
    "bool MovedOn() { return g_MovedOn; }\n";

// Being the first base, it outlives the script fixture and the members of the derived test, so the
// type cache is emptied last, just before config_ itself goes.
class BagConfiguration {
 protected:
  ~BagConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class InventoryEventTimingTest : private BagConfiguration, public GameScriptsTest {
 protected:
  InventoryEventTimingTest() {
    entities_test::ParseConfig(config_, "class Bag { scope = 2; itemsCargoSize[] = {3, 3}; };\n");
    type_ = new EntityAIType(config_.FindEntry("Bag"));
    // Bag, box and item are all created with this one type, so the box gets the same 3 by 3 cargo
    // configuration as the bag.
    type_->Load(config_.FindEntry("Bag"), nullptr);
    // The operations and both value hooks are in place before Load creates any entity. The two
    // hooks are a pair: one wraps an object for the event's argument array, the other unwraps it.
    InstallInventoryOperations(&inventory_);
    InstallEntityObjectValueHook(&TestObjectValue);
    InstallEntityFromValueHook(&TestObjectOf);
  }
  ~InventoryEventTimingTest() override {
    // Forget comes first, so the script objects are deleted while the hooks, the operations and
    // the queueing world are still installed. The operations are then uninstalled before the
    // member they point to is destroyed.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    InstallEntityFromValueHook(nullptr);
    InstallEntityObjectValueHook(nullptr);
    InstallInventoryOperations(nullptr);
  }
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, kObjectClass + GameWith("", kClasses), kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // Has to remain in scope until Make returns, as the three objects take their type from it.
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
    bag_ = Native("g_Bag");
    box_ = Native("g_Box");
    item_ = Native("g_Item");
    ASSERT_TRUE(bag_ != nullptr && box_ != nullptr && item_ != nullptr) << PrintToString(Errors());
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t Call(const char* function) {
    const zrn::Variable* const result = Game().CallFunction(function);
    // The fallback differs from the 0 and 1 the test expects, so a call without a result fails the
    // comparison instead of passing as zero or false. Script bools are read through the same
    // integer field.
    return result != nullptr ? result->value.i : -12345;
  }
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    return dynamic_cast<EntityAI*>(static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target());
  }

  // Declared first and so destroyed last of the members, which keeps an object world installed
  // while the others are torn down.
  QueueingWorld queue_;
  Ref<EntityAIType> type_;
  EntityAIInventoryOperations inventory_;
  // Borrowed pointers to the entities behind the script globals, filled by Load; Forget deletes
  // those objects.
  EntityAI* bag_ = nullptr;
  EntityAI* box_ = nullptr;
  EntityAI* item_ = nullptr;
};

TEST_F(InventoryEventTimingTest, AMovesReceiverRunsAfterTheMoveAndMayMoveTheItemOn) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Held as the World holds what lies in it: the receiver's own move takes
  // the item out before it puts it in again.
  Ref<EntityAI> held(item_);
  InventoryLocation ground;
  ground.SetGround(item_, kIdentityMatrix4);
  ASSERT_TRUE(LocationAddEntity(ground));
  // Empties the queue of whatever the placement on the ground raised, so that the later checks on
  // waiting events and runs concern the move into the bag alone.
  queue_.RunPass();

  // The move, as the inventory moves make it: out of the old place, into
  // the new one.
  InventoryLocation cell;
  cell.SetCargo(bag_, item_, 0, 0);
  // The removal uses the item's current location, here the ground, so it must precede the add that
  // gives the item its new place.
  ASSERT_TRUE(LocationRemoveEntity(item_->CurrentLocation()));
  ASSERT_TRUE(LocationAddEntity(cell));
  EXPECT_EQ(Call("Runs"), 0) << "no script receiver inside the move";
  // A lower bound, because the removal and the add may each postpone events and the exact number
  // is not the point.
  EXPECT_GE(queue_.Waiting(), 1u);

  // The pass runs EECargoIn, which moves the item from bag to box. Events raised by that second
  // move are handled in this pass too, but the box is a plain InventoryItem without the method, so
  // the count stays at 1.
  queue_.RunPass();
  EXPECT_EQ(Call("Runs"), 1) << PrintToString(Errors());
  EXPECT_EQ(Call("SawItIn"), 1) << "the receiver sees the move finished";
  EXPECT_EQ(Call("MovedOn"), 1);
  EXPECT_FALSE(bag_->HasEntityInCargo(item_));
  EXPECT_TRUE(box_->HasEntityInCargo(item_)) << "in exactly one place";
  // Checks the item's own record of its place against the box's cargo, since the two could
  // disagree after a half-finished move.
  EXPECT_EQ(item_->CurrentLocation().parent.Get(), box_);
  // Lets go of the extra reference before the fixture's destructor has the script delete the item.
  held.Free();
}

}  // namespace game::test::inventory_event_timing_test
