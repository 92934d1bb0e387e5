// The inventory and object natives as game scripts call them: items made
// by the script under a construction record, passed to the natives as the
// script machine passes them; the configuration arrays filled and emptied,
// the bound inventory operations, the swap test and the Try natives, which
// on the server perform at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/native_objects.h"
#include "game/inventory/person_inventory.h"
#include "bindings/scripting/person_hands.h"
#include "bindings/scripting/player_identity_scripts.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/bindings/scripting/inventory_fixture.h"

namespace game::test {
namespace {

using ::testing::PrintToString;

// Ahead of the game class, whose natives take objects.
constexpr const char* kObjectClass =
    "class LOD\n"
    "{\n"
    "\tproto native int GetSelectionCount();\n"
    "}\n"
    "class Object : Managed\n"
    "{\n"
    "\tproto native bool GetLODS(out array<LOD> lods);\n"
    "\tproto native void ConfigGetTextArray(string entry, out array<string> values);\n"
    "\tproto native void ConfigGetIntArray(string entry, out array<int> values);\n"
    "\tproto native vector ConfigGetVector(string entry);\n"
    "\tproto native void GetSelectionList(out array<string> names);\n"
    "\tproto native int GetMemoryPointIndex(string name);\n"
    "}\n";
// The script half of the tests, driven by name through Call and TextAt. Objects live in globals,
// so the C++ side passes in only plain values and finds the entities through those globals. The
// array functions insert old entries before calling the native, so one that failed to empty the
// array would show up in the count or sum. Sticky alone has hands conditions, both governed by
// g_Releases.
constexpr const char* kClasses =
    "class EntityAI extends Object\n"
    "{\n"
    "\tproto native bool HasAttachment(EntityAI item);\n"
    "\tproto native bool RemoveAttachmentEx(EntityAI item, int slot);\n"
    "\tproto native EntityAI GetOwner();\n"
    "}\n"
    "class InventoryItem extends EntityAI {}\n"
    "bool g_Releases = true;\n"
    "class Sticky extends InventoryItem\n"
    "{\n"
    "\tbool ConditionIntoHands(EntityAI person) { return person != NULL && g_Releases; }\n"
    "\tbool ConditionOutOfHands(EntityAI person) { return g_Releases; }\n"
    "}\n"
    "Sticky g_Sticky;\n"
    "void SetReleases(bool releases) { g_Releases = releases; }\n"
    "proto native bool CanSwapEntities(EntityAI item1, EntityAI item2);\n"
    "proto native bool TryTakeEntityToCargo(EntityAI parent, EntityAI item);\n"
    "proto native bool TrySwapEntities(EntityAI actor, EntityAI item1, EntityAI item2);\n"
    "array<string> g_Path;\n"
    "InventoryItem g_Box;\n"
    "InventoryItem g_Item;\n"
    "array<string> g_Texts;\n"
    "void Make()\n"
    "{\n"
    "\tg_Box = new InventoryItem(); g_Item = new InventoryItem(); g_Sticky = new Sticky();\n"
    "}\n"
    "void Forget()\n"
    "{\n"
    "\tdelete g_Box; delete g_Item; delete g_Sticky;\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tif (g_Path) delete g_Path;\n"
    "}\n"
    "int PathOf(bool ofTheBox)\n"
    "{\n"
    "\tif (g_Path) delete g_Path;\n"
    "\tg_Path = new array<string>(); g_Path.Insert(\"old\");\n"
    "\tObject target = NULL;\n"
    "\tif (ofTheBox) target = g_Box;\n"
    "\tGetGame().ConfigGetObjectFullPath(target, g_Path);\n"
    "\treturn g_Path.Count();\n"
    "}\n"
    "string PathAt(int n) { return g_Path.Get(n); }\n"
    "int Texts(string entry)\n"
    "{\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tg_Texts = new array<string>(); g_Texts.Insert(\"old\"); g_Texts.Insert(\"older\");\n"
    "\tg_Box.ConfigGetTextArray(entry, g_Texts);\n"
    "\treturn g_Texts.Count();\n"
    "}\n"
    "string TextAt(int n) { return g_Texts.Get(n); }\n"
    "int Selections()\n"
    "{\n"
    "\tif (g_Texts) delete g_Texts;\n"
    "\tg_Texts = new array<string>(); g_Texts.Insert(\"old\");\n"
    "\tg_Box.GetSelectionList(g_Texts);\n"
    "\treturn g_Texts.Count();\n"
    "}\n"
    "int MemoryPoint() { return g_Box.GetMemoryPointIndex(\"lamp\"); }\n"
    "int Levels()\n"
    "{\n"
    "\tarray<LOD> levels = new array<LOD>(); levels.Insert(NULL);\n"
    "\tint count = -1;\n"
    "\tif (g_Box.GetLODS(levels)) count = levels.Count();\n"
    "\tdelete levels;\n"
    "\treturn count;\n"
    "}\n"
    "int SumOfInts(string entry)\n"
    "{\n"
    "\tarray<int> values = new array<int>(); values.Insert(100);\n"
    "\tg_Box.ConfigGetIntArray(entry, values);\n"
    "\tint sum = 0;\n"
    "\tfor (int i = 0; i < values.Count(); i++) sum = sum + values.Get(i);\n"
    "\tdelete values;\n"
    "\treturn sum;\n"
    "}\n"
    "bool Attached() { return g_Box.HasAttachment(g_Item); }\n"
    "bool Detach(int slot) { return g_Box.RemoveAttachmentEx(g_Item, slot); }\n"
    "bool Swappable() { return CanSwapEntities(g_Item, g_Box); }\n"
    "bool SwapWithNothing() { return TrySwapEntities(g_Box, g_Item, NULL); }\n"
    "bool TakeToCargo() { return TryTakeEntityToCargo(g_Box, g_Item); }\n"
    "bool OwnedByTheBox() { return g_Item.GetOwner() == g_Box; }\n";

// The test's configuration, which outlives the script module: the entities
// the scripts made give their named type back to the process's type cache
// when the module goes, and the cache must be emptied before the
// configuration those types read goes.
class BoxConfiguration {
 protected:
  ~BoxConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

// The order of the bases matters. Bases are destroyed in reverse, so GameScriptsTest goes first
// and BoxConfiguration last, which lets the type cache be emptied after the scripts are gone and
// before config_ is destroyed.
class InventoryNativesScript : private BoxConfiguration, public GameScriptsTest {
 protected:
  InventoryNativesScript() {
    // Box offers one entry for each case: an array of strings, an array of numbers and a scalar.
    // Its base Crate gives the configuration path a second step.
    entities_test::ParseConfig(
        config_,
        "class Crate {};\n"
        "class Box : Crate { tags[] = {\"wood\", \"nailed\", \"heavy\"}; sizes[] = {1, 2, 3}; "
        "mass = 4; };\n");
    type_ = new EntityAIType(config_.FindEntry("Box"));
    InstallInventoryOperations(&inventory_);
  }
  ~InventoryNativesScript() override {
    // The script objects are deleted while the module and the fake inventory still exist. When
    // Load failed before there was a module, there is nothing to delete.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    InstallInventoryOperations(nullptr);
  }
  // Call this inside ASSERT_NO_FATAL_FAILURE: a failed assertion here leaves only this function,
  // and the test body would otherwise go on with null entities.
  void Load() {
    WriteSources(
        kCoreSource, kGameLibSource,
        kObjectClass + GameWith("\tproto native void ConfigGetObjectFullPath(Object target, out "
                                "array<string> names);\n",
                                kClasses),
        kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    // The objects the script creates with `new` take their entity type from this record, so the
    // scope must be open while Make runs. The box, the item and the sticky item all get the Box
    // type this way.
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
    box_ = Native("g_Box");
    item_ = Native("g_Item");
    ASSERT_NE(box_, nullptr) << PrintToString(Errors());
    ASSERT_NE(item_, nullptr);
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t Call(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Game().CallFunction(function, args);
    // Script bools come back as 0 or 1. A call without a result gives -12345, so it cannot pass
    // for an expected 0, or for the -1 that some functions answer.
    return result != nullptr ? result->value.i : -12345;
  }
  static std::string TextAt(int32_t n, const char* reader = "TextAt") {
    const zrn::Variable* const result = Game().CallFunction(reader, {zrn::ScriptArg(n)});
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
  // The errors of running the scripts (the fixture's sources declare no
  // natives for the rows they lack, which the link reports).
  static std::vector<std::string> RunErrors() {
    std::vector<std::string> errors;
    for (const std::string& error : Errors())
      if (error.find("Linking non-existing") == std::string::npos) errors.push_back(error);
    return errors;
  }
  // The entity behind a script global holding a tracked reference.
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    // The global holds a tracker, not the entity itself, so the entity is reached through the
    // tracker's target. A null target, or an object of another class, comes out as null.
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }

  Ref<EntityAIType> type_;
  FakeInventory inventory_;
  // Borrowed from the script globals, which own the objects: both pointers are good until Forget
  // runs in the destructor.
  EntityAI* box_ = nullptr;
  EntityAI* item_ = nullptr;
};

TEST_F(InventoryNativesScript, ArraysAreEmptiedThenFilledFromTheTypesEntry) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Texts starts with two old strings, so 3 means they were dropped before the three tags went in;
  // without the emptying the count would be 5.
  EXPECT_EQ(Call("Texts", {"tags"}), 3);
  EXPECT_EQ(TextAt(0), "wood");
  EXPECT_EQ(TextAt(2), "heavy");
  EXPECT_EQ(Call("Texts", {"missing"}), 0) << "the strings held before are gone";
  EXPECT_EQ(Call("Texts", {"mass"}), 0) << "a scalar fills nothing";
  // 1 + 2 + 3 = 6, where an array that was not emptied would sum to 106.
  EXPECT_EQ(Call("SumOfInts", {"sizes"}), 6) << "the 100 held before is gone";
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

// The object's path is its type's configuration class and that class's
// bases, nearest first; what was in the array before is gone.
TEST_F(InventoryNativesScript, AnObjectsConfigurationPathIsItsTypesClassAndItsBases) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Stops the test on a wrong count, since the lines below read entries 0 and 1 of the array.
  // PathOf puts in one old entry first, so 3 would mean it had stayed.
  ASSERT_EQ(Call("PathOf", {zrn::ScriptArg(true)}), 2) << PrintToString(RunErrors());
  EXPECT_EQ(TextAt(0, "PathAt"), "Box");
  EXPECT_EQ(TextAt(1, "PathAt"), "Crate");
  EXPECT_EQ(Call("PathOf", {zrn::ScriptArg(false)}), 0) << "no object: the array is emptied";
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

// A script's array of levels is the kind the native fills: taken (true)
// and emptied, the box having no model.
TEST_F(InventoryNativesScript, AScriptsArrayOfLevelsIsTakenAndEmptied) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // One value covers both claims: Levels gives -1 when the native answers false, and 1 if the NULL
  // inserted beforehand were still there.
  EXPECT_EQ(Call("Levels"), 0);
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

TEST_F(InventoryNativesScript, TheBoundOperationsReachTheInventoryWithTheScriptsObjects) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(Call("Attached"), 0);
  // The attachment is made in two halves because they serve different questions: HasAttachment
  // reads the fake's list, while the owner follows the hierarchy parent.
  inventory_.attachments[box_] = {item_};
  item_->SetHierarchyParent(box_);
  EXPECT_EQ(Call("Attached"), 1);
  EXPECT_EQ(Call("OwnedByTheBox"), 1);
  // The fake's RemoveAttachment is given no slot, so 99 makes no difference. It takes the item off
  // the list and clears its parent, which is why both answers below turn to 0.
  EXPECT_EQ(Call("Detach", {zrn::ScriptArg(99)}), 1) << "another slot still detaches";
  EXPECT_EQ(Call("Attached"), 0);
  EXPECT_EQ(Call("OwnedByTheBox"), 0);
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

TEST_F(InventoryNativesScript, TheGlobalNativesTestAndPerformOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(Load());
  InventoryLocation ground;
  ground.type = InventoryPlace::kGround;
  // Placing on the ground also clears the hierarchy parent, so neither entity contains the other
  // when the swap is first tested.
  inventory_.Place(*box_, ground);
  inventory_.Place(*item_, ground);
  EXPECT_EQ(Call("Swappable"), 0) << "both on the ground";
  EXPECT_EQ(Call("SwapWithNothing"), 0);
  InventoryLocation cell;
  cell.type = InventoryPlace::kCargo;
  cell.parent = box_;
  cell.row = 0;
  cell.col = 0;
  // The one place the fake's gather can offer under the box. The location names no item, since the
  // gather writes it into its own copy.
  inventory_.freePlaces[box_] = {cell};
  EXPECT_EQ(Call("TakeToCargo"), 1);
  // The fake notes a move only when it succeeds, so one entry means the item has already arrived,
  // with its parent set to the box.
  ASSERT_EQ(inventory_.moves.size(), 1u) << "performed at once";
  EXPECT_EQ(item_->HierParent(), box_);
  EXPECT_EQ(Call("Swappable"), 0) << "an item and its container";
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
  // Forget deletes the box before the item, so the item is detached first and is not left with a
  // deleted parent.
  item_->SetHierarchyParent(nullptr);
}

// The item's own script conditions decide whether it goes into a person's
// hands and comes out again; an item without them is not asked.
TEST_F(InventoryNativesScript, AnItemsHandsConditionsAreAskedWithThePerson) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EntityAI* const sticky = Native("g_Sticky");
  ASSERT_NE(sticky, nullptr);
  const Ref<Person> person(new Person(nullptr, type_.Get(), CreationRecord{}));
  PersonInventory inventory;
  // The code under test here is PersonHands over a PersonInventory, not the fakes; the local
  // inventory must stay installed for as long as the hands are asked.
  InstallPersonHandsInventory(&inventory);
  PersonHands hands;
  EXPECT_TRUE(hands.CanAddEntityInHands(*person, item_));
  // Sticky's condition is `person != NULL && g_Releases`, so true also shows that the person
  // reached the script.
  EXPECT_TRUE(hands.CanAddEntityInHands(*person, sticky)) << "asked with the person itself";
  Call("SetReleases", {zrn::ScriptArg(false)});
  // With g_Releases false the sticky item refuses, while the plain item on the next line is still
  // accepted because its class declares no condition.
  EXPECT_FALSE(hands.CanAddEntityInHands(*person, sticky));
  EXPECT_TRUE(hands.CanAddEntityInHands(*person, item_));

  // The sticky item is put into the hands first, so that the removal question is about an item the
  // person really holds.
  person->SetItemInHands(sticky);
  EXPECT_FALSE(hands.CanRemoveEntityInHands(*person, sticky, false));
  Call("SetReleases", {zrn::ScriptArg(true)});
  EXPECT_TRUE(hands.CanRemoveEntityInHands(*person, sticky, false));
  // The hands are emptied and the inventory is uninstalled before these locals go out of scope;
  // the sticky item itself is deleted later by Forget.
  person->SetItemInHands(nullptr);
  InstallPersonHandsInventory(nullptr);
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

// The object's selection and memory-point natives are bound: a box
// without a model has neither, and the list it fills is emptied first.
TEST_F(InventoryNativesScript, AModellessObjectListsNoSelectionsAndNoMemoryPoint) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Selections inserts one old string first, so 0 shows that the list was emptied and 1 would mean
  // it was left alone.
  EXPECT_EQ(Call("Selections"), 0);
  // The script looks for a point called "lamp"; -1 is the answer for a point that is not there, as
  // 0 could be a real index.
  EXPECT_EQ(Call("MemoryPoint"), -1);
  EXPECT_TRUE(RunErrors().empty()) << PrintToString(RunErrors());
}

TEST_F(InventoryNativesScript, AnIdentityWithoutAPlayerRecordHasEmptyTexts) {
  ASSERT_NO_FATAL_FAILURE(Load());
  PlayerIdentityNative unnamed(nullptr);
  // The three instantiations share one signature, so their addresses fit in one list and each goes
  // through the same checks.
  for (const auto native :
       {&IdentityFieldNative<IdentityField::kName>, &IdentityFieldNative<IdentityField::kFullName>,
        &IdentityFieldNative<IdentityField::kId>}) {
    zrn::Variable result = NativeResult(zrn::kKindString);
    native(&unnamed, nullptr, &result);
    ASSERT_NE(result.value.text, nullptr) << "the empty string, not null";
    EXPECT_STREQ(result.value.text, "");
    // Lets go of the text the native stored before the record goes out of scope; each round starts
    // with a new record.
    zrn::ScriptStringSet(&result.value.text, nullptr);
  }
}

}  // namespace
}  // namespace game::test
