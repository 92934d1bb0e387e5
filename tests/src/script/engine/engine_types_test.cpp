/*
 * Checks the types, enums and globals that a script context declares for the engine on its own,
 * before a script is compiled. Most tests only look names up in the fresh context and compare
 * descriptors, flags and stored values with the C++ side. The last two compile small scripts that
 * use the declared names, and one of them calls back into the root module through g_Script. Each
 * test relies on the context the host fixture provides, and no other state is carried between
 * them.
 */
#include "src/script/classes/engine_types.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>

#include "src/script/engine/file_script_serializer.h"
#include "src/script/classes/scripted_olink.h"
#include "src/script/host/quillon_script_context.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

class EngineTypesTest : public test::HostFixture {
 protected:
  int32_t EnumValue(const char* enumName, const char* valueName) const {
    Class* cls = context_->FindClass(enumName, false);
    EXPECT_NE(cls, nullptr) << enumName;
    // Both lookups report a failure without ending the test, so a value must still be returned.
    // This one equals no expected value in the table below, and the early return keeps the null
    // class from being dereferenced.
    if (cls == nullptr) return 0x7EADBEEF;
    const MemberVariable* member = cls->FindVariable(valueName);
    EXPECT_NE(member, nullptr) << enumName << "." << valueName;
    return member != nullptr ? member->value.i : 0x7EADBEEF;
  }
};

TEST_F(EngineTypesTest, TheConstructorDeclaresOnceAndLaterCallsChangeNothing) {
  ASSERT_TRUE(context_->EngineTypesDeclared());
  const size_t types = context_->Types().size();
  const size_t globals = context_->Globals().size();
  const size_t linkFunctions = context_->FindClass("Link", false)->Functions().size();
  // The constructor has already registered everything. The repeat must leave the counts of types
  // and globals alone, and also Link's functions, because methods added twice to an existing class
  // would not change the number of types.
  context_->RegisterEngineTypes();
  EXPECT_EQ(context_->Types().size(), types);
  EXPECT_EQ(context_->Globals().size(), globals);
  EXPECT_EQ(context_->FindClass("Link", false)->Functions().size(), linkFunctions);
}

TEST_F(EngineTypesTest, ClassesCarryTheirDescriptorsAndStoredPointers) {
  Class* entity = context_->FindClass("IEntity", false);
  Class* managed = context_->FindClass("Managed", false);
  Class* handler = context_->FindClass("ScriptedWidgetEventHandler", false);
  Class* widget = context_->FindClass("Widget", false);
  Class* link = context_->FindClass("Link", false);
  Class* module = context_->FindClass("ScriptModule", false);
  // The casts test the C++ class of each descriptor at run time, which a lookup by name alone
  // would not reveal.
  ASSERT_NE(dynamic_cast<EntityClass*>(entity), nullptr);
  ASSERT_NE(dynamic_cast<ManagedClass*>(managed), nullptr);
  ASSERT_NE(dynamic_cast<ScriptedWidgetEventHandlerClass*>(handler), nullptr);
  ASSERT_NE(dynamic_cast<ManagedClass*>(widget), nullptr);
  ASSERT_NE(dynamic_cast<ScriptedOLinkClass*>(link), nullptr);
  ASSERT_NE(module, nullptr);
  // Declared in this order, one after the other.
  const Class* order[] = {entity, managed, handler, widget, link, module};
  // Each type's index must be exactly one above that of its predecessor, so a type declared in
  // between fails here just as a swapped pair does.
  for (size_t n = 1; n < std::size(order); ++n)
    EXPECT_EQ(TypeWordIndex(order[n]->TypeWord()), TypeWordIndex(order[n - 1]->TypeWord()) + 1);
  EXPECT_EQ(handler->BaseClass(), managed);
  EXPECT_EQ(widget->BaseClass(), managed);
  for (const Class* engine : order) {
    EXPECT_NE(engine->Flags() & kTypeEngineDeclared, 0u) << engine->Name();
    EXPECT_GE(engine->NativeSize(), sizeof(Instance)) << engine->Name();
  }
  EXPECT_TRUE(managed->IsManaged());
  EXPECT_NE(link->Flags() & kTypeTemplated, 0u);
  EXPECT_EQ(context_->EntityClass(), entity);
  EXPECT_EQ(GlobalWidgetClass(), widget);
  EXPECT_EQ(GlobalScriptModuleClass(), module);
  EXPECT_EQ(context_->GetClass(), module) << "the context is a ScriptModule object to scripts";
  for (const char* name : {"Init", "Get"}) EXPECT_GE(link->FindFunctionIndex(name), 0) << name;
}

TEST_F(EngineTypesTest, GlobalsHoldTheirValuesAndOnlyTheLimitsAreConstant) {
  const Variable* script = context_->FindGlobal("g_Script");
  const Variable* ftime = context_->FindGlobal("ftime");
  const Variable* fltMax = context_->FindGlobal("FLT_MAX");
  const Variable* fltMin = context_->FindGlobal("FLT_MIN");
  ASSERT_NE(script, nullptr);
  ASSERT_NE(ftime, nullptr);
  ASSERT_NE(fltMax, nullptr);
  ASSERT_NE(fltMin, nullptr);
  // The global holds the address of the context's Instance base, which can differ from the address
  // of the whole object, so the cast is needed for a correct comparison.
  EXPECT_EQ(script->value.p, static_cast<Instance*>(context_));
  EXPECT_EQ(VarType::GetTypeInfo(*script), context_->FindClass("ScriptModule", false));
  EXPECT_EQ(fltMax->value.f, FLT_MAX);
  EXPECT_EQ(fltMin->value.f, FLT_MIN);
  EXPECT_NE(fltMax->flags & kVarConst, 0);
  EXPECT_NE(fltMin->flags & kVarConst, 0);
  EXPECT_EQ(ftime->flags & kVarConst, 0);
  EXPECT_EQ(script->flags & kVarConst, 0);
}

TEST_F(EngineTypesTest, EnumsHoldTheirValues) {
  struct Case {
    const char* enumName;
    const char* valueName;
    int32_t value;
  };
  // Names may share a value: CENTER, BLEND and RENDER_ALWAYS are all 1048576, which is 1 << 20.
  // ALL and INVALID are -1, every bit set. Key codes do not simply count up: KC_1 is 2 but KC_0 is
  // 11, and KC_F10 is 68 while KC_F11 is 87.
  const Case cases[] = {
      {"EntityEvent", "ALL", -1},
      {"FileAttr", "INVALID", -1},
      {"WidgetFlags", "CENTER", 1048576},
      {"WidgetFlags", "BLEND", 1048576},
      {"WidgetFlags", "RENDER_ALWAYS", 1048576},
      {"WidgetFlags", "ALIGN_CENTER", 0},
      {"EntityEvent", "USER", 65536},
      {"EntityEvent", "INIT", 2},
      {"MouseState", "Y", 4},
      {"TraceFlags", "TRANSPARENT_OCCLUDERS", 4096},
      {"EntityFlags", "USER6", 524288},
      {"ShapeType", "SPHERE", 9},
      {"ShapeFlags", "VISIBLE", 512},
      {"ActiveState", "ALWAYS_ACTIVE", 2},
      {"EmitorParam", "EFFECT_TIME", 21},
      {"VideoCommand", "ISPLAYING", 5},
      {"FileMode", "APPEND", 8},
      {"LightFlags", "DYNAMIC", 134217728},
      {"LightType", "DIRECTIONAL", 4},
      {"CameraType", "ORTHOGRAPHIC", 2},
      // Keyboard scan codes.
      {"KeyCode", "KC_ESCAPE", 1},
      {"KeyCode", "KC_1", 2},
      {"KeyCode", "KC_0", 11},
      {"KeyCode", "KC_RETURN", 28},
      {"KeyCode", "KC_A", 30},
      {"KeyCode", "KC_SPACE", 57},
      {"KeyCode", "KC_F1", 59},
      {"KeyCode", "KC_F10", 68},
      {"KeyCode", "KC_F11", 87},
      {"KeyCode", "KC_F12", 88},
      {"KeyCode", "KC_NUMPADENTER", 156},
      {"KeyCode", "KC_UP", 200},
      {"KeyCode", "KC_MEDIASELECT", 237},
      {"KeyCode", "KC_OEM_102", 86},
      {"KeyCode", "KC_DELETE", 211},
  };
  for (const Case& each : cases)
    EXPECT_EQ(EnumValue(each.enumName, each.valueName), each.value)
        << each.enumName << "." << each.valueName;

  Class* keys = context_->FindClass("KeyCode", false);
  ASSERT_NE(keys, nullptr);
  std::set<int32_t> codes;
  for (const MemberVariable* member : keys->Members()) codes.insert(member->value.i);
  EXPECT_EQ(codes.size(), keys->Members().size()) << "no two keys share a scan code";
  // Pins both ends of the declaration order, which the set above loses. The std::string makes this
  // a comparison of text and not of pointers.
  EXPECT_EQ(keys->Members().front()->name, std::string("KC_ESCAPE"));
  EXPECT_EQ(keys->Members().back()->name, std::string("KC_MEDIASELECT"));
}

TEST_F(EngineTypesTest, WidgetTypeIdentitiesAreDistinctConstants) {
  std::set<uint64_t> seen;
  for (const WidgetTypeIdentity& identity : kWidgetTypeIdentities) {
    const Variable* constant = context_->FindGlobal(identity.name);
    ASSERT_NE(constant, nullptr) << identity.name;
    EXPECT_NE(constant->flags & kVarConst, 0) << identity.name;
    EXPECT_EQ(constant->value.i, identity.identity) << identity.name;
    EXPECT_NE(constant->value.raw, 0u) << identity.name;
    // The set drops repeats, so it reaches the size of the table only if no two identities are
    // equal.
    seen.insert(constant->value.raw);
  }
  EXPECT_EQ(seen.size(), std::size(kWidgetTypeIdentities));
}

TEST_F(EngineTypesTest, ScriptsUseTheDeclaredNamesWithoutDeclaringThem) {
  Write("engine/uses.c",
        "int g_Key = KeyCode.KC_UP;\n"
        "int g_All = EntityEvent.ALL;\n"
        "float g_Max = FLT_MAX;\n"
        "class Door : IEntity { int m_Open; };\n"
        "class Note : Managed { string m_Text; };\n");
  ASSERT_TRUE(CompileRoot({"engine/uses.c"}));
  EXPECT_EQ(test::GlobalOf(*context_, "g_Key")->value.i, 200);
  EXPECT_EQ(test::GlobalOf(*context_, "g_All")->value.i, -1);
  EXPECT_EQ(test::GlobalOf(*context_, "g_Max")->value.f, FLT_MAX);
  // Deriving from IEntity in script must also give the new class the entity kind of descriptor,
  // not just the base link.
  EXPECT_NE(dynamic_cast<EntityClass*>(context_->FindClass("Door", false)), nullptr);
  EXPECT_TRUE(context_->FindClass("Note", false)->IsManaged());
}

TEST_F(EngineTypesTest, ScriptsCallThroughGScriptIntoTheRootModule) {
  // The script adds CallFunction to the ScriptModule class that the engine has already declared.
  // The answer travels through the out parameter, so the result tells the cases apart: -1 if the
  // call reports false, 0 if it succeeds without writing answer, and 42 if Answer was found and
  // its value came back.
  Write("engine/through.c",
        "class ScriptModule\n"
        "{\n"
        "\tproto int CallFunction(Class inst, string function, out void returnVal, void parm);\n"
        "};\n"
        "int Answer() { return 42; }\n"
        "int ViaScript()\n"
        "{\n"
        "\tint answer = 0;\n"
        "\tif (g_Script.CallFunction(NULL, \"Answer\", answer, NULL) == false)\n"
        "\t\treturn -1;\n"
        "\treturn answer;\n"
        "}\n");
  ASSERT_TRUE(CompileRoot({"engine/through.c"}, true));
  Variable* const result = context_->CallFunction("ViaScript");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value.i, 42) << "g_Script is the root module the function lives in";
}

}  // namespace
}  // namespace zrn
