/*
 * Compiles small scripts whose classes derive from the two native classes "IEntity" and "Managed",
 * and checks the descriptors and instances that result. Managed references go through a tracker
 * that outlives its instance and then reads as null; comparisons, member access and deletion are
 * tested against that rule. Entities differ in that destroying them through their class leaves
 * them alive until the context deletes them. The remaining tests cover swapping a compiled class
 * for an entity descriptor and filling an entity's members from typed properties, with conversion
 * by member type and property kind.
 */
#include "src/script/classes/managed_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/script/vm/script_context.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {
namespace {

using test::CompileSource;

// A context that declares "IEntity" and "Managed" the way the host does.
class EngineClassTest : public ContextFixture {
 protected:
  // Both native classes must be registered before any test compiles, since the scripts name them
  // as base classes.
  EngineClassTest() {
    entityClass = new EntityClass(context.CanonicalName("IEntity"), &context,
                                  context.NextTypeIndex(), context.RootClass());
    EXPECT_TRUE(context.RegisterClass(entityClass, kTypeEngineDeclared));
    managedClass = new ManagedClass(context.CanonicalName("Managed"), &context,
                                    context.NextTypeIndex(), context.RootClass());
    EXPECT_TRUE(context.RegisterClass(managedClass, kTypeEngineDeclared));
  }

  // Compiles one source as a module of its own and looks the class up in it. A compile error is
  // recorded and gives null, so callers must assert the result before using it.
  Class* Compile(const std::string& source, const char* className) {
    const test::CompiledModule compiled = CompileSource(context, nullptr, {{"test.c", source}});
    // Shows the first error; the test for an empty list comes before the index because a failed
    // compile may come without a message.
    EXPECT_TRUE(compiled.ok) << (compiled.errors.empty() ? "" : compiled.errors[0]);
    if (!compiled.ok) return nullptr;
    return compiled.module->FindClass(className, false);
  }

  EntityClass* entityClass = nullptr;
  ManagedClass* managedClass = nullptr;
};

TEST_F(EngineClassTest,
       ScriptClassesBelowIEntityGetEntityDescriptorsAndTheWorldOwnsTheirInstances) {
  ASSERT_NE(Compile("class Crate : IEntity { int m_Size; };\n"
                    "class BigCrate : Crate { float m_Weight; };\n",
                    "BigCrate"),
            nullptr);
  ScriptModule& module = *context.FindClass("BigCrate", true)->Module();
  Class* crate = module.FindClass("Crate", false);
  Class* bigCrate = module.FindClass("BigCrate", false);
  // The descriptor kind must pass down both levels: Crate derives from the native class directly,
  // BigCrate only through Crate.
  ASSERT_NE(dynamic_cast<EntityClass*>(crate), nullptr);
  ASSERT_NE(dynamic_cast<EntityClass*>(bigCrate), nullptr);
  EXPECT_TRUE(bigCrate->IsManaged());
  EXPECT_EQ(bigCrate->NativeSize(), InstalledEntityConstruction()->nativeSize)
      << "room for the entity layer's entity";

  Instance* instance = context.CreateClassInstance(*bigCrate, false);
  auto* entity = dynamic_cast<Entity*>(instance);
  ASSERT_NE(entity, nullptr);
  *static_cast<float*>(instance->FindVarPtr("m_Weight")) = 4.5f;
  // For entities this call must leave the instance alive with its members intact. DeleteInstance
  // at the end is what really removes it.
  bigCrate->DestroyInstance(instance);
  ASSERT_TRUE(context.IsLiveInstance(instance)) << "only the world destroys entities";
  EXPECT_EQ(*static_cast<float*>(instance->FindVarPtr("m_Weight")), 4.5f);
  context.DeleteInstance(instance, false);
}

TEST_F(EngineClassTest, ScriptClassBelowManagedIsManagedAndItsReferencesOutliveIt) {
  Class* thing = Compile("class Thing : Managed { int m_Value; };\n", "Thing");
  ASSERT_NE(thing, nullptr);
  EXPECT_TRUE(thing->IsManaged());
  EXPECT_NE(dynamic_cast<ManagedClass*>(thing), nullptr);

  Instance* instance = context.CreateClassInstance(*thing, false);
  auto* managed = dynamic_cast<ManagedInstance*>(instance);
  ASSERT_NE(managed, nullptr);
  // Starts as null and is attached to the instance by Get.
  WeakPtrTracker* reference = nullptr;
  WeakPtrTracker::Get(reference, managed);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->Target(), managed);
  // The instance goes away while the tracker stays, because the reference still holds it; its
  // target turns null. The reference has to be released separately at the end.
  instance->Release();
  EXPECT_EQ(reference->Target(), nullptr);
  reference->Release();
}

// Each case runs after one note was deleted through one of two references
// and another note is still alive: every test must look through the
// tracker, whichever side of the comparison the reference stands on.
TEST_F(EngineClassTest, ComparisonsSeeThroughTheTrackerOfADeletedManagedInstance) {
  struct Case {
    const char* test;
    int expected;
  };
  // Here "seen" refers to the deleted note, "live" and "other" share the living one, and "plain"
  // was never assigned. A dead reference equals null and also an unassigned reference of another
  // class, so "plain == seen" gives 1, while "plain == live" gives 0.
  const Case cases[] = {
      {"seen == NULL", 1},  {"NULL == seen", 1},  {"seen != NULL", 0}, {"NULL != seen", 0},
      {"seen", 0},          {"!seen", 1},         {"live == NULL", 0}, {"live", 1},
      {"seen == live", 0},  {"live != seen", 1},  {"plain == seen", 1}, {"seen == plain", 1},
      {"live == other", 1}, {"plain == live", 0},
  };
  for (const Case& each : cases) {
    // The deletion goes through "note" and the condition looks at "seen", so the second reference
    // has to learn of it through the shared tracker. The answer is stored before "live" is
    // deleted, which keeps that deletion out of the result.
    const std::string source = std::string(
                                   "class Note : Managed { int m_Value; };\n"
                                   "class Plain { };\n"
                                   "int Probe() {\n"
                                   "  Note note = new Note();\n"
                                   "  Note seen = note;\n"
                                   "  Note live = new Note();\n"
                                   "  Note other = live;\n"
                                   "  Plain plain;\n"
                                   "  delete note;\n"
                                   "  int answer = 0;\n"
                                   "  if (") +
                               each.test +
                               ") answer = 1;\n"
                               "  delete live;\n"
                               "  return answer;\n"
                               "}\n";
    // Each case compiles into a module of its own, so the repeated names Note, Plain and Probe do
    // not meet, and the result is read from that same module.
    const test::CompiledModule compiled = CompileSource(context, nullptr, {{"test.c", source}});
    ASSERT_TRUE(compiled.ok) << each.test << ": "
                             << (compiled.errors.empty() ? "" : compiled.errors[0]);
    // An empty error text is required too: a condition on a dead reference must not stop the
    // script.
    EXPECT_EQ(test::RunGlobal(context, *compiled.module, "Probe"), "") << each.test;
    EXPECT_EQ(test::ResultOf(*compiled.module, "Probe")->value.i, each.expected) << each.test;
  }
}

TEST_F(EngineClassTest, BindPutsAnEntityDescriptorInTheScriptClassPlaceAndBelowIt) {
  // Classes as a root compile into the context leaves them.
  // Declared managed, as script classes below "Managed" are.
  Class* thing = context.DeclareClass("Thing", context.RootClass(), kTypeManaged, 16);
  // Door is a plain Class derived from Thing, so Bind has a descendant to convert as well as the
  // named class.
  auto* door =
      new Class(context.CanonicalName("Door"), &context, context.NextTypeIndex(), thing, 16);
  context.AddType(door);
  Member(*door, context.IntType(), 0, 1, "m_Open");

  // An unknown name gives null and not a new class.
  EXPECT_EQ(EntityClass::Bind("Missing", context), nullptr);
  EntityClass* bound = EntityClass::Bind("Thing", context);
  ASSERT_NE(bound, nullptr);
  // The context now finds the entity descriptor under the old name, with the same base class as
  // the one it replaced.
  EXPECT_EQ(context.FindClass("Thing", false), bound);
  EXPECT_EQ(bound->BaseClass(), context.RootClass());
  // Door must be looked up again: the pointer above refers to a plain Class, while the context now
  // has an EntityClass under that name. Its base has to be the new Thing, or the hierarchy would
  // still lead to the replaced descriptor.
  auto* derived = dynamic_cast<EntityClass*>(context.FindClass("Door", false));
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->BaseClass(), bound);
  EXPECT_NE(derived->FindVariable("m_Open"), nullptr) << "the compiled members move over";
}

// Members are read and written through a strong reference, which holds the
// instance's tracker: a local, a global and a member holding the reference.
// Once the instance is gone the reference reads as a null one: the access
// finds no member, stores nothing and the script goes on.
TEST_F(EngineClassTest, MembersAreReachedThroughTheTrackerOfAManagedReference) {
  struct Case {
    const char* body;
    int expected;
  };
  // The first row adds 7 and 2.5 and stores 9.5 in an int, giving 9; the second counts 5 up to 6
  // because the string member reads back equal. In the fifth row the read through the deleted box
  // stores nothing, so "read" keeps its 8, and the last row shows the same for a reference that
  // was never assigned. The sixth writes an int and a string through a dead global and still
  // reaches its return.
  const Case cases[] = {
      {"Box box = new Box(); box.m_Value = 7; box.m_Scale = 2.5; "
       "int seen = box.m_Value + box.m_Scale; delete box; return seen;",
       9},
      {"g_Box = new Box(); g_Box.m_Value = 5; g_Box.m_Name = \"lid\"; int seen = g_Box.m_Value; "
       "if (g_Box.m_Name == \"lid\") seen++; delete g_Box; return seen;",
       6},
      {"Box box = new Box(); Box other = box; other.m_Value = 3; "
       "int seen = box.m_Value; delete box; return seen;",
       3},
      {"Holder holder = new Holder(); holder.m_Box = new Box(); holder.m_Box.m_Value = 4; "
       "int seen = holder.m_Box.m_Value; delete holder.m_Box; delete holder; return seen;",
       4},
      {"Box box = new Box(); Box seen = box; delete box; int read = 8; read = seen.m_Value; "
       "return read;",
       8},
      {"g_Box = new Box(); Box seen = g_Box; delete seen; g_Box.m_Value = 1; g_Box.m_Name = \"x\"; "
       "return 2;",
       2},
      {"Plain plain; int read = 8; read = plain.m_Value; plain.m_Value = 1; return read;", 8},
  };
  for (const Case& each : cases) {
    // The classes are the same for every row and the row supplies the whole body of Probe. Since
    // each row compiles a new module, g_Box starts unassigned each time.
    const std::string source = std::string(
                                   "class Box : Managed { int m_Value; float m_Scale; "
                                   "string m_Name; };\n"
                                   "class Holder : Managed { Box m_Box; };\n"
                                   "class Plain { int m_Value; };\n"
                                   "Box g_Box;\n"
                                   "int Probe() { ") +
                               each.body + " }\n";
    const test::CompiledModule compiled = CompileSource(context, nullptr, {{"test.c", source}});
    ASSERT_TRUE(compiled.ok) << each.body << ": "
                             << (compiled.errors.empty() ? "" : compiled.errors[0]);
    // Reaching a member through a dead or null reference must raise no script error, so every row
    // expects the empty error text.
    EXPECT_EQ(test::RunGlobal(context, *compiled.module, "Probe"), "") << each.body;
    EXPECT_EQ(test::ResultOf(*compiled.module, "Probe")->value.i, each.expected) << each.body;
  }
}

// One property handed to an entity, with the state of all four members afterwards. Listing every
// member lets a row also catch a value that lands in the wrong one.
struct PropertyCase {
  const char* label;
  const char* property;
  EntityPropertyKind kind;
  EntityPropertyValue value;
  // False sends the value in as the definition's default instead of as an entry of the set.
  bool hasValue;
  // What the members read afterwards.
  int32_t count;
  float speed;
  float pos[3];
  const char* text;
};

// Combines the context with the two native classes and one table row per test, so each row starts
// with a fresh context and entity.
class InitFromPropertiesTest : public EngineClassTest,
                               public ::testing::WithParamInterface<PropertyCase> {};

// Builds a definition list with one property and a set that may hold its value, applies them to a
// new entity and compares all members with the row.
TEST_P(InitFromPropertiesTest, ConvertsByMemberTypeAndPropertyKind) {
  const PropertyCase& row = GetParam();
  // The entity is of the derived class while the members are declared in its base, so the lookup
  // by property name has to include inherited members.
  Class* props = Compile(
      "class Props : IEntity { int count; float speed; vector pos; string text; };\n"
      "class Placed : Props { };\n",
      "Placed");
  ASSERT_NE(props, nullptr);
  Instance* entity = context.CreateClassInstance(*props, false);

  EntityPropertyClass definitions;
  EntityPropertyDefinition definition;
  definition.name = row.property;
  definition.kind = row.kind;
  // The default applies only when the set has no value.
  if (!row.hasValue) definition.defaultValue = row.value;
  // The vector stores a copy, so the default must be filled in before this line.
  definitions.definitions.push_back(definition);
  EntityPropertySet set;
  set.cls = &definitions;
  // The set holds the address of the value, which stays valid because the row outlives the test
  // body. With no value pushed, the list is shorter than the definitions and the default has to
  // step in.
  if (row.hasValue) set.values.push_back(&row.value);
  EntityClass::InitFromProperties(*entity, &set);

  EXPECT_EQ(*static_cast<int32_t*>(entity->FindVarPtr("count")), row.count) << row.label;
  EXPECT_FLOAT_EQ(*static_cast<float*>(entity->FindVarPtr("speed")), row.speed) << row.label;
  // The vector member's slot holds a pointer to its three floats, so the pointer is copied out and
  // checked before it is followed.
  const float* pos = nullptr;
  std::memcpy(&pos, entity->FindVarPtr("pos"), sizeof pos);
  ASSERT_NE(pos, nullptr);
  for (int n = 0; n < 3; ++n) EXPECT_FLOAT_EQ(pos[n], row.pos[n]) << row.label;
  const char* text = *static_cast<const char**>(entity->FindVarPtr("text"));
  // A null member and an empty one both count as "", because rows that set no text may leave
  // either.
  EXPECT_STREQ(text != nullptr ? text : "", row.text) << row.label;
  context.DeleteInstance(entity, false);
}

// These makers fill the field that goes with a property kind, and the row's kind must agree with
// the maker used. Vec serves both vectors and colours.
EntityPropertyValue Int(int32_t i) {
  EntityPropertyValue value;
  value.i = i;
  return value;
}
EntityPropertyValue Float(float f) {
  EntityPropertyValue value;
  value.f = f;
  return value;
}
EntityPropertyValue Vec(float x, float y, float z) {
  EntityPropertyValue value;
  value.xyz[0] = x;
  value.xyz[1] = y;
  value.xyz[2] = z;
  return value;
}
EntityPropertyValue Text(const char* text) {
  EntityPropertyValue value;
  value.text = text;
  return value;
}

using Kind = EntityPropertyKind;
INSTANTIATE_TEST_SUITE_P(
    Cases, InitFromPropertiesTest,
    ::testing::Values(
        PropertyCase{"float into int truncates",
                     "count",
                     Kind::kFloat,
                     Float(2.9f),
                     true,
                     2,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"negative float into int truncates toward zero",
                     "count",
                     Kind::kFloat,
                     Float(-2.9f),
                     true,
                     -2,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"float into string is skipped",
                     "text",
                     Kind::kFloat,
                     Float(2.9f),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{
            "int into float converts", "speed", Kind::kInt, Int(3), true, 0, 3.0f, {0, 0, 0}, ""},
        PropertyCase{"float into float copies",
                     "speed",
                     Kind::kFloat,
                     Float(1.5f),
                     true,
                     0,
                     1.5f,
                     {0, 0, 0},
                     ""},
        PropertyCase{
            "vector into vector", "pos", Kind::kVector, Vec(1, 2, 3), true, 0, 0, {1, 2, 3}, ""},
        PropertyCase{"colour into vector",
                     "pos",
                     Kind::kColor,
                     Vec(0.25f, 0.5f, 1),
                     true,
                     0,
                     0,
                     {0.25f, 0.5f, 1},
                     ""},
        PropertyCase{"vector into int is skipped",
                     "count",
                     Kind::kVector,
                     Vec(1, 2, 3),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"string into string",
                     "text",
                     Kind::kString,
                     Text("crate"),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     "crate"},
        PropertyCase{"absent text gives the empty string",
                     "text",
                     Kind::kString,
                     Text(nullptr),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"string into int is skipped",
                     "count",
                     Kind::kString,
                     Text("7"),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"absent value takes the default",
                     "count",
                     Kind::kInt,
                     Int(9),
                     false,
                     9,
                     0,
                     {0, 0, 0},
                     ""},
        PropertyCase{"property without a member is skipped",
                     "missing",
                     Kind::kInt,
                     Int(5),
                     true,
                     0,
                     0,
                     {0, 0, 0},
                     ""}));

TEST_F(EngineClassTest, InitFromPropertiesWithoutSetOrDefinitionsChangesNothing) {
  Class* props = Compile("class Props : IEntity { int count; };\n", "Props");
  ASSERT_NE(props, nullptr);
  Instance* entity = context.CreateClassInstance(*props, false);
  *static_cast<int32_t*>(entity->FindVarPtr("count")) = 11;
  // Two ways of having nothing to apply: no set at all, and a set whose class lists no
  // definitions. Both calls must return with the member still at 11.
  EntityClass::InitFromProperties(*entity, nullptr);
  EntityPropertyClass empty;
  EntityPropertySet set;
  set.cls = &empty;
  EntityClass::InitFromProperties(*entity, &set);
  EXPECT_EQ(*static_cast<int32_t*>(entity->FindVarPtr("count")), 11);
  context.DeleteInstance(entity, false);
}

}  // namespace
}  // namespace zrn
