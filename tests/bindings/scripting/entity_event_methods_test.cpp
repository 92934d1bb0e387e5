// The script methods that receive an entity's events ("EE" and the
// event's name): a method with fewer parameters than the event passes gets
// the leading arguments, one with more keeps its defaults for the rest, a
// class without the method is no receiver, and each class's methods are
// looked up once.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_script_events.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/native_objects.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test::entity_event_methods_test {

using ::testing::PrintToString;

constexpr int32_t kItemAttached = 33;
constexpr int32_t kCargoIn = 35;

constexpr const char* kClasses =
    "class EntityAI extends Object {}\n"
    "class InventoryItem extends EntityAI {}\n"
    "string g_Got = \"nothing\";\n"
    "class Short extends InventoryItem\n"
    "{\n"
    "\tvoid EEItemAttached(EntityAI item) { g_Got = \"short\"; }\n"
    "}\n"
    "class Long extends InventoryItem\n"
    "{\n"
    "\tvoid EEItemAttached(EntityAI item, string slot, int extra = 7) { g_Got = slot + \" \" + extra.ToString(); }\n"
    "}\n"
    "class Derived extends Long {}\n"
    "Short g_Short;\n"
    "Long g_Long;\n"
    "Derived g_Derived;\n"
    "InventoryItem g_Plain;\n"
    "void Make()\n"
    "{\n"
    "\tg_Short = new Short(); g_Long = new Long(); g_Derived = new Derived(); g_Plain = new InventoryItem();\n"
    "}\n"
    "void Forget() { delete g_Short; delete g_Long; delete g_Derived; delete g_Plain; }\n"
    "string Got() { return g_Got; }\n";

constexpr const char* kObjectClass = "class Object : Managed {}\n";

class ItemConfiguration {
 protected:
  ~ItemConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class EntityEventMethodsTest : private ItemConfiguration, public GameScriptsTest {
 protected:
  EntityEventMethodsTest() {
    entities_test::ParseConfig(config_, "class Item {};\n");
    type_ = new EntityAIType(config_.FindEntry("Item"));
  }
  ~EntityEventMethodsTest() override {
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
  }
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, kObjectClass + GameWith("", kClasses), kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static std::string Got() {
    const zrn::Variable* const result = Game().CallFunction("Got");
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }

  Ref<EntityAIType> type_;
};

TEST_F(EntityEventMethodsTest, AMethodTakesTheLeadingArgumentsAndKeepsItsDefaultsForTheRest) {
  Load();
  EntityAI* const shortOne = Native("g_Short");
  EntityAI* const longOne = Native("g_Long");
  EntityAI* const derived = Native("g_Derived");
  EntityAI* const plain = Native("g_Plain");
  ASSERT_TRUE(shortOne != nullptr && longOne != nullptr && derived != nullptr && plain != nullptr)
      << PrintToString(Errors());

  EXPECT_TRUE(shortOne->HasEventHandler(kItemAttached));
  EXPECT_FALSE(shortOne->HasEventHandler(kCargoIn));
  EXPECT_FALSE(plain->HasEventHandler(kItemAttached)) << "a class without the method";
  EXPECT_TRUE(derived->HasEventHandler(kItemAttached)) << "a base's method";

  // Raised without a World, the event runs at once.
  shortOne->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
  EXPECT_EQ(Got(), "short");
  longOne->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
  EXPECT_EQ(Got(), "Battery 7");
  derived->OnEventWithObjectAndText(kItemAttached, nullptr, "Lens");
  EXPECT_EQ(Got(), "Lens 7");
  // Each class's methods are looked up once, all events at a time.
  EXPECT_EQ(ScriptEventMethodsOf(longOne->GetClass()), ScriptEventMethodsOf(longOne->GetClass()));
}

// Scripts compiled again free their classes, and a new class may be made
// where a freed one was: it gets a table of its own methods, not the old
// class's.
TEST(ScriptEventMethodTables, AClassMadeWhereAFreedClassWasGetsATableOfItsOwn) {
  alignas(zrn::Class) unsigned char storage[sizeof(zrn::Class)];
  auto* const first = new (storage) zrn::Class("First", nullptr, 1, nullptr, 0);
  const uint64_t firstSerial = first->Serial();
  EXPECT_EQ(ScriptEventMethodsOf(first)->ClassSerial(), firstSerial);
  first->~Class();
  auto* const second = new (storage) zrn::Class("Second", nullptr, 2, nullptr, 0);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_NE(second->Serial(), firstSerial);
  EXPECT_EQ(ScriptEventMethodsOf(second)->ClassSerial(), second->Serial());
  second->~Class();
}

}  // namespace game::test::entity_event_methods_test
