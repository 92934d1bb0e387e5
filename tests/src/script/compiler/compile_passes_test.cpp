/*
 * Drives whole compiles of small script sources and checks the module, the error texts and the
 * list of initialisers that come back. The fixture holds one script context, and the compiles
 * inside a test share it, so a later module can be built on top of an earlier one. Tests of good
 * source first assert that the compile succeeded, printing its errors if not, and then look up
 * types, functions or globals in the module. Tests of bad source look for part of a message and,
 * in most cases, also check that no initialiser is listed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn {
namespace {

using test::CompiledModule;
using test::CompileSource;

// GoogleTest builds a new fixture for each test, so types and globals compiled in one test cannot
// collide with those of another.
struct PassesTest : ::testing::Test {
  CompiledModule Compile(const std::string& text) {
    // The null argument is the parent module: these sources stand alone. A test that needs a
    // parent calls CompileSource directly with the same context.
    return CompileSource(context, nullptr, {{"test.c", text}});
  }
  // Matches a substring of any error, so callers can leave out whatever surrounds the message, and
  // further errors do not matter. With no errors the result is false.
  static bool Has(const CompiledModule& result, const std::string& text) {
    for (const std::string& error : result.errors) {
      if (error.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static std::string Errors(const CompiledModule& result) {
    std::string all;
    for (const std::string& error : result.errors) all += error + "\n";
    return all;
  }
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
};

// Shade is written ahead of its base Colour, so the values also show that the order of declaration
// does not matter.
TEST_F(PassesTest, EnumValuesContinueAfterTheBase) {
  const CompiledModule result = Compile(
      "enum Shade : Colour\n{\n\tDARK,\n\tLIGHT = 20,\n\tPALE\n};\n"
      "enum Colour\n{\n\tA,\n\tB = 5,\n\tC\n};\n");
  ASSERT_TRUE(result.ok) << Errors(result);
  // The cast comes before the null check, which works because a null pointer stays null through
  // static_cast.
  const auto* colour = static_cast<Class*>(result.module->FindType("Colour"));
  const auto* shade = static_cast<Class*>(result.module->FindType("Shade"));
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(shade, nullptr);
  EXPECT_EQ(colour->FindVariable("A")->value.i, 0);
  EXPECT_EQ(colour->FindVariable("B")->value.i, 5);
  EXPECT_EQ(colour->FindVariable("C")->value.i, 6);
  // Colour ends with C = 6, so the first value of Shade without a number is 7. LIGHT = 20 restarts
  // the count and PALE becomes 21.
  EXPECT_EQ(shade->FindVariable("DARK")->value.i, 7);
  EXPECT_EQ(shade->FindVariable("PALE")->value.i, 21);
  EXPECT_EQ(shade->FindVariable("A")->value.i, 0);  // inherited
}

TEST_F(PassesTest, CirclesAreReported) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Covers a type that is its own base, two classes that name each other, and the same with enums.
  // The last two messages stop before the type name, so either member of the circle may be the one
  // reported.
  const Case cases[] = {
      {"class Loop : Loop\n{\n};\n", "Circle inheritance in class 'Loop'"},
      {"class A : B\n{\n};\nclass B : A\n{\n};\n", "Circle inheritance in class"},
      {"enum E : F\n{\n\tX\n};\nenum F : E\n{\n\tY\n};\n", "Circle inheritance in enum"},
  };
  for (const Case& c : cases) {
    const CompiledModule result = Compile(c.source);
    EXPECT_FALSE(result.ok) << c.source;
    EXPECT_TRUE(Has(result, c.message)) << c.source << Errors(result);
    EXPECT_TRUE(result.initialisers.empty());
  }
}

TEST_F(PassesTest, ClassLayoutFollowsTheMemberRules) {
  const CompiledModule result = Compile(
      "class Base\n{\n\tint a;\n\tfloat b;\n};\n"
      "class Thing : Base\n{\n\tint c;\n\tvector v;\n\tstring s;\n};\n");
  ASSERT_TRUE(result.ok) << Errors(result);
  const auto* thing = static_cast<Class*>(result.module->FindType("Thing"));
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->BaseClass(), result.module->FindType("Base"));
  EXPECT_EQ(thing->FindVariable("a")->offset, 0);
  // Inherited members keep their places; the own ones follow them.
  EXPECT_EQ(thing->FindVariable("b")->offset, 1);
  // Offsets count 4-byte units: a is at 0, b at 1, and the first own member follows at 2. An even
  // offset is therefore a multiple of 8 bytes, which is what the check on s relies on.
  EXPECT_EQ(thing->FindVariable("c")->offset, 2);
  EXPECT_GT(thing->FindVariable("s")->offset, thing->FindVariable("v")->offset);
  EXPECT_EQ(thing->FindVariable("s")->offset % 2, 0);  // 8-byte aligned
}

TEST_F(PassesTest, DeclarationErrors) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Each source is compiled as a module of its own and pairs one broken rule with the message it
  // must give.
  const Case cases[] = {
      {"typedef int Count;\ntypedef float Count;\n", "Typedef 'Count' already exists"},
      {"class Lock\n{\n\tprivate void ~Lock();\n};\nclass Owner\n{\n\tautoptr Lock lock;\n};\n",
       "Method '~Lock' is private"},
      {"autoptr int x;\n", "Auto-pointer 'int' must be class-type"},
      {"notnull string s;\n", "'notnull' must not be used with 'string' type"},
      {"class P\n{\n\tprivate protected int x;\n};\n", "Private conflicts with protected"},
      {"class Base\n{\n};\nclass Derived : Base\n{\n\toverride void Fly();\n};\n",
       "Function 'Fly' is marked as override, but there is no function with this name in the "
       "base class"},
      {"class Base\n{\n\tvoid Base(int a);\n};\nclass Derived : Base\n{\n\tvoid "
       "Derived(float a);\n};\n",
       "Overloaded function 'Derived' not compatible"},
      {"Missing value;\n", "Unknown type 'Missing'"},
      {"void F()\n{\n\tgoto done;\n}\n", "GOTO 'done' without label"},
      {"int ints[size];\nint size = 4;\n", "Wrong array size"},
      {"private void F();\n", "Function 'F' cannot be private/protected"},
      {"proto native int Twice(int n);\nproto native int Twice(float n);\n",
       "Multiple declaration of function 'Twice'"},
  };
  for (const Case& c : cases) {
    const CompiledModule result = Compile(c.source);
    EXPECT_FALSE(result.ok) << c.source;
    EXPECT_TRUE(Has(result, c.message)) << c.source << "\n" << Errors(result);
    EXPECT_TRUE(result.initialisers.empty()) << c.source;
  }
}

TEST_F(PassesTest, TypedefsAreSeenByLaterModules) {
  const CompiledModule parent = Compile(
      "class Door\n{\n\tint width;\n};\ntypedef Door Gate;\ntypedef float Metres;\n"
      "typedef Metres Span;\n");
  ASSERT_TRUE(parent.ok) << Errors(parent);
  // The child has no declaration of Gate or Span; both names must be found through the parent
  // module passed here.
  const CompiledModule child =
      CompileSource(context, parent.module,
                    {{"child.c",
                      "Gate entry;\nSpan length = 2.5;\nautoptr Gate kept;\n"
                      "int Width(Gate g)\n{\n\treturn g.width;\n}\n"}});
  ASSERT_TRUE(child.ok) << Errors(child);
  EXPECT_EQ(test::GlobalOf(*child.module, "entry")->type,
            parent.module->FindType("Door")->TypeWord());
  // Span leads to Metres and then to float, so the whole chain of typedefs has to be followed, not
  // just one step.
  EXPECT_EQ(test::GlobalOf(*child.module, "length")->Kind(), kKindFloat);
  // The engine side follows the typedef to its target too.
  EXPECT_EQ(child.module->FindClass("Gate", false), parent.module->FindType("Door"));

  // The name is taken in the whole chain.
  const CompiledModule again =
      CompileSource(context, parent.module, {{"again.c", "typedef int Gate;\n"}});
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(Has(again, "Typedef 'Gate' already exists")) << Errors(again);
  const CompiledModule wrong =
      CompileSource(context, parent.module, {{"wrong.c", "autoptr Span s;\n"}});
  // The message names float, the end of the typedef chain, and not Span as written in the source.
  EXPECT_TRUE(Has(wrong, "Auto-pointer 'float' must be class-type")) << Errors(wrong);
}

// A native's result is its own: an instance it returns is not counted, a
// text is read only and, declared owned, given to the caller.
TEST_F(PassesTest, NativeResultsAreOwnedOrReadOnly) {
  const CompiledModule result = Compile(
      "class Door\n{\n};\nproto native Door Find();\nproto native string Name();\n"
      "proto native owned string Describe();\nDoor Make()\n{\n return NULL;\n}\n");
  ASSERT_TRUE(result.ok) << Errors(result);
  // Masks out every flag except owned and const, so other flags on the result cannot disturb the
  // comparisons. The function must exist, as the lookup is dereferenced unchecked.
  const auto flagsOf = [&](const char* name) {
    return result.module->FindFunction(name)->result->flags & (kVarOwned | kVarConst);
  };
  EXPECT_EQ(flagsOf("Find"), kVarOwned);
  EXPECT_EQ(flagsOf("Name"), kVarConst);
  EXPECT_EQ(flagsOf("Describe"), kVarConst | kVarOwned);
  // Make has a script body and is not native, so its result gets neither flag although it returns
  // the same type as Find.
  EXPECT_EQ(flagsOf("Make"), 0u);
}

// The constant is declared after the array that uses it and still gives 6 elements. In
// DeclarationErrors the same order with a plain int fails with "Wrong array size".
TEST_F(PassesTest, IntConstantsSizeArraysDeclaredBeforeThem) {
  const CompiledModule result = Compile("float weights[kCount];\nconst int kCount = 6;\n");
  ASSERT_TRUE(result.ok) << Errors(result);
  Variable* weights = nullptr;
  for (Variable* global : result.module->Globals()) {
    if (std::string(global->name) == "weights") weights = global;
  }
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(weights->ElementCount(), 6u);
}

TEST_F(PassesTest, OverloadsTakeTheirLineAndOverridesTheirSlot) {
  std::string source(9, '\n');
  source += "void Hit(int a)\n{\n}\n";  // line 10
  source += std::string(7, '\n');
  source += "void Hit(float a)\n{\n}\n";  // line 20
  source +=
      "class Base\n{\n\tvoid Open(int a)\n\t{\n\t}\n};\n"
      "class Door : Base\n{\n\tvoid Open(int a)\n\t{\n\t}\n\tvoid Open(string s)\n\t{\n\t}\n};\n";
  const CompiledModule result = Compile(source);
  ASSERT_TRUE(result.ok) << Errors(result);
  bool overload = false;
  for (FunctionRecord* function : result.module->Functions()) {
    overload |= std::string(function->name) == "Hit#20";
  }
  EXPECT_TRUE(overload);
  const auto* door = static_cast<Class*>(result.module->FindType("Door"));
  ASSERT_NE(door, nullptr);
  // Must hold before the index is cast to size_t below, where a negative value would turn into a
  // huge one.
  ASSERT_GE(door->LocalFunctionIndex("Open"), 0);
  const FunctionRecord* open =
      door->Functions()[static_cast<size_t>(door->LocalFunctionIndex("Open"))];
  // The plain name must lead to the overload with the int parameter, the one that matches Base.
  // The string overload is found under a name starting with "Open#".
  EXPECT_EQ(open->locals[0]->Kind(), kKindInt);
  bool stringOverload = false;
  for (const FunctionRecord* function : door->Functions()) {
    // rfind with position 0 tests for a prefix, which leaves the line number after the '#' open.
    stringOverload |= std::string(function->name).rfind("Open#", 0) == 0;
  }
  EXPECT_TRUE(stringOverload);
}

TEST_F(PassesTest, CleanModuleRunsItsInitialiserOnce) {
  const CompiledModule result = Compile(
      "int count = 3;\nfloat rate = 2.5;\nstring title = \"gate\";\nconst int kTop = 9;\n"
      "int top = kTop;\n");
  ASSERT_TRUE(result.ok) << Errors(result);
  // Comparing the whole list catches a missing, a repeated and an extra entry alike.
  EXPECT_EQ(result.initialisers, std::vector<std::string>{"#InitGlobals"});
  std::map<std::string, Variable*> globals;
  for (Variable* global : result.module->Globals()) globals[global->name] = global;
  // Each count is 0 or 1, so a sum of 4 proves that all four names are present. Without this
  // check, operator[] below would insert a null pointer for a missing name and the test would
  // dereference it.
  ASSERT_EQ(globals.count("count") + globals.count("rate") + globals.count("title") +
                globals.count("top"),
            4u);
  EXPECT_EQ(globals["count"]->value.i, 3);
  EXPECT_FLOAT_EQ(globals["rate"]->value.f, 2.5f);
  EXPECT_STREQ(globals["title"]->value.text, "gate");
  EXPECT_EQ(globals["top"]->value.i, 9);
}

TEST_F(PassesTest, TokenizerErrorsFailTheModule) {
  // The second source has a valid declaration after the failed include, which must not rescue the
  // module or leave an initialiser listed.
  for (const char* source : {"#include \"missing.h\"\n", "#include \"missing.h\"\nint x = 1;\n"}) {
    const CompiledModule result = Compile(source);
    EXPECT_FALSE(result.ok) << source;
    EXPECT_FALSE(result.errors.empty()) << source;
    EXPECT_TRUE(result.initialisers.empty()) << source;
  }
}

TEST_F(PassesTest, SecondCompileWhileOneRunsIsRefused) {
  // Stays alive to the end of the test, so the compile below starts while this guard is held and
  // is refused although its source is valid.
  CompileGuard running;
  const CompiledModule result = Compile("int x = 1;\n");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(Has(result, "Another script compile is running"));
  EXPECT_TRUE(result.initialisers.empty());
}

}  // namespace
}  // namespace zrn
