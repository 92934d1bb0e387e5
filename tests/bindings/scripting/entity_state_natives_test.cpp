// An entity's own state as game scripts reach it: named variables read
// into and written from script values by their declared types, events a
// script raises on the entity, the lock word, the type's slot facts and
// the special AI behaviour.

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_value.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/native_objects.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test::entity_state_natives_test {

using ::testing::PrintToString;

// Checks an entity's state from both sides of the script boundary. A small script module declares
// the natives and wraps each in a function; the tests call those functions by name and compare the
// answers with the C++ entity behind the script's lamp. Load() has to run first in every test,
// since it compiles the scripts, creates the lamp and finds its native object. Values are set on
// one side and read on the other, which shows how types are converted on the way.
constexpr const char* kObjectClass = "class Object : Managed {}\n";

// The readers start from marked values so that outcomes stay apart: IntOf gives 77 if the variable
// was found but the argument left alone, and -100 if it was not found. VectorOf packs three
// components into one number, so "1 2 3" comes back as 100 + 20 + 3 = 123. TextOf ignores the
// answer, so a miss shows as "old".
constexpr const char* kClasses =
    "class EntityAI extends Object\n"
    "{\n"
    "\tproto bool GetVariable(string name, out void value);\n"
    "\tproto void SetVariable(string name, void value);\n"
    "\tproto void OnEvent(int eventId, void first, void second, void third);\n"
    "\tproto native void LockInventory(int mask);\n"
    "\tproto native void UnlockInventory(int mask);\n"
    "\tproto native int GetSlotId();\n"
    "\tproto native int GetSlotsCount();\n"
    "\tproto native bool HasKeys();\n"
    "\tproto native void SetSpecialAIBehaviour(string name);\n"
    "\tproto native int GetSpecialAIBehaviour();\n"
    "\tproto native EntityAI GetAttachmentFromIndex(int index);\n"
    "\tproto native bool HasActions(EntityAI player, EntityAI second);\n"
    "}\n"
    "class InventoryItem extends EntityAI {}\n"
    "string g_Got = \"nothing\";\n"
    "class Lamp extends InventoryItem\n"
    "{\n"
    "\tvoid EEItemAttached(EntityAI item, string slot) { g_Got = slot; }\n"
    "}\n"
    "Lamp g_Lamp;\n"
    "void Make() { g_Lamp = new Lamp(); }\n"
    "void Forget() { delete g_Lamp; }\n"
    "string Got() { return g_Got; }\n"
    "int IntOf(string name) { int value = 77; if (!g_Lamp.GetVariable(name, value)) return -100; return value; }\n"
    "float FloatOf(string name) { float value = 5; if (!g_Lamp.GetVariable(name, value)) return -100; return value; }\n"
    "float VectorOf(string name)\n"
    "{\n"
    "\tvector value = \"1 2 3\";\n"
    "\tif (!g_Lamp.GetVariable(name, value)) return -100;\n"
    "\treturn value[0] * 100 + value[1] * 10 + value[2];\n"
    "}\n"
    "string TextOf(string name) { string value = \"old\"; g_Lamp.GetVariable(name, value); return value; }\n"
    "void SetFloat(string name, float value) { g_Lamp.SetVariable(name, value); }\n"
    "void SetInt(string name, int value) { g_Lamp.SetVariable(name, value); }\n"
    "void SetText(string name, string value) { g_Lamp.SetVariable(name, value); }\n"
    "void SetVector(string name) { vector value = \"4 5 6\"; g_Lamp.SetVariable(name, value); }\n"
    "void Raise(int eventId) { g_Lamp.OnEvent(eventId, g_Lamp, NULL, \"Battery\"); }\n"
    "void Lock(int mask) { g_Lamp.LockInventory(mask); }\n"
    "void Unlock(int mask) { g_Lamp.UnlockInventory(mask); }\n"
    "int SlotId() { return g_Lamp.GetSlotId(); }\n"
    "int SlotsCount() { return g_Lamp.GetSlotsCount(); }\n"
    "bool Keys() { return g_Lamp.HasKeys(); }\n"
    "int Behaviour(string name) { g_Lamp.SetSpecialAIBehaviour(name); return g_Lamp.GetSpecialAIBehaviour(); }\n"
    "bool AttachmentOutside(int index) { return g_Lamp.GetAttachmentFromIndex(index) == NULL; }\n"
    "Lamp g_Holder;\n"
    "void MakeHolder() { g_Holder = new Lamp(); }\n"
    "void ForgetHolder() { delete g_Holder; }\n"
    "bool OffersHolder() { return g_Lamp.HasActions(g_Holder, NULL); }\n"
    "bool OffersItself() { return g_Lamp.HasActions(g_Lamp, NULL); }\n";

// A base class because of destruction order: listed first, it is destroyed last. The bank's cache
// is therefore released after the fixture's type_ and the script module's fixture are gone, while
// config_ still exists.
class LampConfiguration {
 protected:
  ~LampConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class EntityStateNativesTest : private LampConfiguration, public GameScriptsTest {
 protected:
  EntityStateNativesTest() {
    // The cargoKeys entry is what HasKeys reports later. No inventory slot or attachment slot is
    // declared, hence the -1 and 0 in the slot checks.
    entities_test::ParseConfig(config_, "class Lamp { scope = 2; cargoKeys[] = {\"Key\"}; };\n");
    type_ = new EntityAIType(config_.FindEntry("Lamp"));
    type_->Load(config_.FindEntry("Lamp"), nullptr);
  }
  ~EntityStateNativesTest() override {
    // Load() may have failed before there was a module, so this asks first. The script's lamp has
    // to be deleted while the module and type_ are still there.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
  }
  // A failed ASSERT only leaves this function, not the test that called it, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null lamp_.
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, kObjectClass + GameWith("", kClasses), kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // The script's "new Lamp()" has no way to pass a native type, so the type is supplied by this
    // scope, which must be open while Make runs.
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
    const zrn::Variable* const variable = GameGlobal("g_Lamp");
    ASSERT_TRUE(variable != nullptr && variable->value.p != nullptr) << PrintToString(Errors());
    // The script global holds a weak tracker, not the entity, so the object is reached through its
    // target. The cast gives null if that is no EntityAI.
    lamp_ = dynamic_cast<EntityAI*>(static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target());
    ASSERT_NE(lamp_, nullptr);
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static const zrn::Variable* Call(const char* function, zrn::ScriptArgs args = {}) {
    return Game().CallFunction(function, args);
  }
  // -12345 means that the call itself gave no result, distinct from the -100 the scripts return
  // for a missing variable. Script bools are read through here too.
  static int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Call(function, args);
    return result != nullptr ? result->value.i : -12345;
  }
  static float CallFloat(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Call(function, args);
    return result != nullptr ? result->value.f : -12345.0f;
  }
  static std::string CallText(const char* function, zrn::ScriptArgs args = {}) {
    const zrn::Variable* const result = Call(function, args);
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
  // Reads the entity's variables directly, without the script natives, so a mistake made alike in
  // writing and reading cannot hide.
  GameValue Stored(const char* name) const {
    GameValue value;
    lamp_->Variables().VarGet(name, value);
    return value;
  }

  Ref<EntityAIType> type_;
  // Not owned: the script's g_Lamp decides its lifetime, and the pointer is good until Forget
  // runs.
  EntityAI* lamp_ = nullptr;
};

TEST_F(EntityStateNativesTest, AVariableIsReadByTheOutArgumentsType) {
  ASSERT_NO_FATAL_FAILURE(Load());
  lamp_->SetVariable("health", GameValue(2.9f));
  // The negative value separates cutting off from rounding down: -2.9 must become -2, where a
  // floor would give -3.
  lamp_->SetVariable("down", GameValue(-2.9f));
  lamp_->SetVariable("label", GameValue("bright"));
  GameArrayType pair;
  pair.Add(GameValue(7.0f));
  pair.Add(GameValue(8.0f));
  lamp_->SetVariable("pair", GameValue(pair));
  // A copy, extended on its own; the stored "pair" must keep two elements for the check that a
  // wrong length leaves the vector alone.
  GameArrayType triple = pair;
  triple.Add(GameValue(9.0f));
  lamp_->SetVariable("triple", GameValue(triple));

  EXPECT_EQ(CallInt("IntOf", {"Health"}), 2) << "any case of the name, toward zero";
  EXPECT_EQ(CallInt("IntOf", {"down"}), -2);
  EXPECT_EQ(CallInt("IntOf", {"label"}), 0) << "a text reads as 0";
  EXPECT_FLOAT_EQ(CallFloat("FloatOf", {"health"}), 2.9f);
  EXPECT_FLOAT_EQ(CallFloat("FloatOf", {"label"}), 0.0f) << "found: true and 0";
  EXPECT_FLOAT_EQ(CallFloat("FloatOf", {"missing"}), -100.0f) << "not found: false";
  EXPECT_FLOAT_EQ(CallFloat("VectorOf", {"pair"}), 123.0f) << "two elements: true, the vector left alone";
  EXPECT_FLOAT_EQ(CallFloat("VectorOf", {"triple"}), 789.0f);
  EXPECT_EQ(CallText("TextOf", {"label"}), "bright");
  EXPECT_EQ(CallText("TextOf", {"missing"}), "old");
}

TEST_F(EntityStateNativesTest, AScriptValueIsStoredByItsDeclaredType) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Written with a capital and looked up below in lower case, which shows that the name is folded
  // when it is stored.
  Call("SetFloat", {"Power", zrn::ScriptArg(0.75f)});
  Call("SetInt", {"count", zrn::ScriptArg(3)});
  Call("SetText", {"label", "dim"});
  Call("SetVector", {"aim"});
  EXPECT_EQ(Stored("power").GetType(), GameScalar) << "under the lower-case name";
  EXPECT_FLOAT_EQ(Stored("power").GetScalar(), 0.75f);
  EXPECT_EQ(Stored("count").GetType(), GameScalar);
  EXPECT_FLOAT_EQ(Stored("count").GetScalar(), 3.0f);
  EXPECT_STREQ(Stored("label").GetString().CStr(), "dim");
  const GameValue aim = Stored("aim");
  // A fatal check, as is the size below, because the element access after them relies on an array
  // of three.
  ASSERT_EQ(aim.GetType(), GameArray);
  ASSERT_EQ(aim.GetArray().Size(), 3);
  EXPECT_FLOAT_EQ(aim.GetArray()[2].GetScalar(), 6.0f);
  EXPECT_FLOAT_EQ(CallFloat("VectorOf", {"aim"}), 456.0f) << "and read back";
}

TEST_F(EntityStateNativesTest, AScriptRaisesAnEventOnlyToAnEntityWithAReceiver) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // Lamp has a method for this event and none for the next one. Raise passes the lamp, NULL and
  // "Battery"; the method receives the last two, so its slot parameter is "Battery".
  constexpr int32_t kItemAttached = 33;
  constexpr int32_t kCargoIn = 35;
  // Without a World the event is dispatched at once.
  Call("Raise", {zrn::ScriptArg(kItemAttached)});
  EXPECT_EQ(CallText("Got"), "Battery") << "the list after the entity goes to the method";
  Call("Raise", {zrn::ScriptArg(kCargoIn)});
  Call("Raise", {zrn::ScriptArg(99)});
  EXPECT_EQ(CallText("Got"), "Battery") << "no receiver, no event";
}

TEST_F(EntityStateNativesTest, TheLockWordAndTheTypesFacts) {
  ASSERT_NO_FATAL_FAILURE(Load());
  Call("Lock", {zrn::ScriptArg(5)});
  EXPECT_EQ(lamp_->InventoryLockWord(), 5u);
  // 5 is binary 101; taking away mask 1 leaves 100, which is 4.
  Call("Unlock", {zrn::ScriptArg(1)});
  EXPECT_EQ(lamp_->InventoryLockWord(), 4u) << "only the mask's bits";
  EXPECT_EQ(CallInt("SlotId"), -1) << "a type occupying no slot";
  EXPECT_EQ(CallInt("SlotsCount"), 0);
  EXPECT_EQ(CallInt("Keys"), 1);
  EXPECT_EQ(CallInt("Behaviour", {""}), 0);
  EXPECT_NE(CallInt("Behaviour", {"guard"}), 0);
  // Scripts only have signed ints, so the word is cast back to unsigned before it is compared with
  // the entity's own.
  EXPECT_EQ(static_cast<uint32_t>(CallInt("Behaviour", {"guard"})), lamp_->SpecialAIBehaviour());
  Call("AttachmentOutside", {zrn::ScriptArg(0)});
  bool reported = false;
  // The script's answer is not looked at; what counts is that the error list names the native and
  // the bad index. The loop goes through all errors, as others may have been reported too.
  for (const std::string& error : Errors()) reported |= error.find("GetAttachmentFromIndex: index 0") != std::string::npos;
  EXPECT_TRUE(reported) << "an index outside the attachments is the script's error";
}

TEST_F(EntityStateNativesTest, HasActionsAnswersWhetherTheEntityOffersTheCharacterAnything) {
  ASSERT_NO_FATAL_FAILURE(Load());
  {
    // The scope opened in Load() ended with that function, so a second lamp needs its own.
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    Call("MakeHolder");
  }
  EXPECT_EQ(CallInt("OffersHolder"), 0);
  // The id is kept because the second action's removal is worked out from it.
  const int32_t hidden = lamp_->AddUserAction("Hidden", "h.sqf", GameValue(), 0.0f, true, false, -1, "false");
  EXPECT_EQ(CallInt("OffersHolder"), 0) << "a false condition offers nothing";
  lamp_->AddUserAction("Open", "o.sqf", GameValue(), 0.0f, true, false, -1, "");
  EXPECT_EQ(CallInt("OffersHolder"), 1);
  // The "Open" action is still there and was just offered to the holder, so the refusal comes from
  // the character and the entity being the same.
  EXPECT_EQ(CallInt("OffersItself"), 0) << "a character acting on itself";
  // Ids are handed out one after another, so hidden + 1 is "Open". Only the action with the false
  // condition remains, and the answer drops back to 0.
  lamp_->RemoveUserAction(hidden + 1);
  EXPECT_EQ(CallInt("OffersHolder"), 0);
  // The fixture's destructor deletes only g_Lamp, so the second lamp is deleted here, while its
  // module and type still exist.
  Call("ForgetHolder");
}

}  // namespace game::test::entity_state_natives_test
