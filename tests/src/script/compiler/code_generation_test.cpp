// The code constructs compile to, read from the bytecode listing, and the
// messages of the expression, statement and call generators.

#include <gtest/gtest.h>

#include <string>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

// Compiles short scripts held in string literals and checks what comes out: the ok flag, the error
// texts, the listing or the callback constants. A test hands its script to the fixture, stops with
// the joined errors if the compile failed, and then searches the listing for exact instruction
// text. The message test turns this round and requires failure with a given text. No test here
// calls a script function, so only the compiler's output is judged.
struct CodeFixture : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so contexts are not shared between tests.
  // Compiles within one test do share theirs.
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // The name "code.c" is part of what is tested: the listing's "//code.c" line and the "code.c(1)"
  // in a template message both depend on it. The null is the place where an earlier module could
  // be passed for the script to build on.
  CompiledModule Compile(const std::string& text) {
    return CompileSource(context, nullptr, {{"code.c", text}});
  }
  // Puts a newline after each error, so one search covers them all and a failed assertion can
  // print them. Gives an empty string when there are none.
  static std::string Errors(const CompiledModule& compiled) {
    std::string text;
    for (const std::string& error : compiled.errors) text += error + "\n";
    return text;
  }
  // A plain, case-sensitive substring search: tabs, spaces and newlines in the piece must match
  // the listing exactly.
  static bool Has(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
  }
};

TEST_F(CodeFixture, VectorProductsPickTheirOpcodeByDestination) {
  const CompiledModule compiled = Compile(
      "void F()\n{\n vector a;\n vector b;\n float d = a * b;\n vector c = a * b;\n"
      " vector s = a * 2.0;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // The same a * b is a dot product when it initialises a float and a cross product when it
  // initialises a vector, so the operands alone do not settle the opcode.
  EXPECT_TRUE(Has(compiled.listing, "dotv\td, a, b")) << compiled.listing;
  EXPECT_TRUE(Has(compiled.listing, "crossv\tc, a, b")) << compiled.listing;
  EXPECT_TRUE(Has(compiled.listing, "scalev\ts, a, _f2.000000")) << compiled.listing;
}

TEST_F(CodeFixture, IncrementByOneIsOneInstruction) {
  const CompiledModule compiled = Compile("void F()\n{\n int x;\n x = x + 1;\n x = x - 1;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // The newline in the piece pins x as the last operand on its line.
  EXPECT_TRUE(Has(compiled.listing, "inc\tx\n")) << compiled.listing;
  EXPECT_TRUE(Has(compiled.listing, "dec\tx\n")) << compiled.listing;
  EXPECT_FALSE(Has(compiled.listing, "addi")) << compiled.listing;
}

TEST_F(CodeFixture, ConstantVectorIndexesFoldIntoOneComponent) {
  const CompiledModule compiled = Compile("void F()\n{\n vector vs[4];\n float f = vs[1][2];\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // A vector has three components, so vs[1][2] folds to 1 * 3 + 2 = 5, and no index arithmetic is
  // left for run time.
  EXPECT_TRUE(Has(compiled.listing, "ifv\tf, vs[0x000005]")) << compiled.listing;
}

TEST_F(CodeFixture, StringPlusAValueCallsItsToString) {
  const CompiledModule compiled = Compile(
      "class Named\n{\n string ToString()\n {\n  return \"n\";\n }\n};\n"
      "void F(Named n)\n{\n string s = \"a\" + n;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  EXPECT_TRUE(Has(compiled.listing, "call\tNamed.ToString()")) << compiled.listing;
  // The call leaves its string in ret, which then serves as the second operand of the
  // concatenation.
  EXPECT_TRUE(Has(compiled.listing, "adds\ts, _s'a', ret")) << compiled.listing;
}

TEST_F(CodeFixture, AVoidReturnCompilesNoValue) {
  const CompiledModule compiled = Compile("void F()\n{\n int a = 1;\n return 77;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // 77 is 0x4d, so neither the hexadecimal operand nor a named integer constant may appear. The
  // value is dropped without an error.
  EXPECT_FALSE(Has(compiled.listing, "0x00004d")) << compiled.listing;
  EXPECT_FALSE(Has(compiled.listing, "_i77")) << compiled.listing;
}

TEST_F(CodeFixture, SecondCallOfOneFunctionSavesTheFirstResult) {
  const CompiledModule compiled =
      Compile("int G(int n)\n{\n return n;\n}\nint F()\n{\n return G(1) + G(2);\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  // Both calls return through ret, so the result of G(1) has to be pushed before G(2) overwrites
  // it and popped afterwards for the addition.
  const size_t push = compiled.listing.find("push\tret");
  const size_t second = compiled.listing.find("call\tG(_i2)");
  const size_t pop = compiled.listing.find("pop\tret");
  ASSERT_NE(push, std::string::npos) << compiled.listing;
  EXPECT_LT(push, second);
  EXPECT_LT(second, pop);
}

TEST_F(CodeFixture, ListingPrintsTheFileLineOncePerFile) {
  const CompiledModule compiled = Compile("int G()\n{\n return 1;\n}\nint F()\n{\n return 2;\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  const size_t first = compiled.listing.find("//code.c");
  ASSERT_NE(first, std::string::npos) << compiled.listing;
  // Searching from first + 1 skips the line already found. Two functions come from the one file,
  // so a line printed per function would show up here.
  EXPECT_EQ(compiled.listing.find("//code.c", first + 1), std::string::npos) << compiled.listing;
}

// Each source fails with the message given.
// A named function where a func is expected becomes a callback constant:
// a global function, a method bound to its instance (`this` when named bare
// in a method), a static method with its class.
TEST_F(CodeFixture, FunctionNamesWhereFuncIsExpectedBecomeCallbacks) {
  const CompiledModule compiled = Compile(
      "proto void Register(func f);\nvoid OnTick()\n{\n}\n"
      "class Door\n{\n void Open()\n {\n }\n static void Make()\n {\n }\n"
      " void Wire()\n {\n  Register(Open);\n }\n};\n"
      "void F(Door d)\n{\n Register(OnTick);\n Register(d.Open);\n Register(Door.Make);\n}\n");
  ASSERT_TRUE(compiled.ok) << Errors(compiled);
  ScriptModule& module = *compiled.module;
  // One constant for each Register call. The method Wire comes first, then the three calls in F in
  // source order; the indexes below rely on this.
  ASSERT_EQ(module.Callbacks().size(), 4u);
  const auto* door = static_cast<Class*>(module.FindType("Door"));
  // Checks the kind before reading value.p as a CallbackValue. It uses EXPECT because GoogleTest's
  // ASSERT macros need a function returning void, and this one returns a copy.
  const auto value = [&](size_t n) {
    EXPECT_EQ(module.Callbacks()[n]->Kind(), kKindFunc);
    return *static_cast<const CallbackValue*>(module.Callbacks()[n]->value.p);
  };
  const CallbackValue wire = value(0);  // Open, bound to this
  // Function numbers are stored one higher than the index: a method at index 0 of its class is
  // stored as 1.
  EXPECT_EQ(wire.function, door->LocalFunctionIndex("Open") + 1);
  EXPECT_NE(wire.instanceOperand, 0);
  EXPECT_EQ(wire.classIndex, 0);
  const CallbackValue tick = value(1);
  EXPECT_EQ(tick.module, &module);
  // A global function counts within the module's function list instead of a class, hence the
  // subtraction before the lookup.
  EXPECT_STREQ(module.Functions()[tick.function - 1u]->name, "OnTick");
  EXPECT_EQ(tick.instanceOperand, 0);
  const CallbackValue bound = value(2);
  EXPECT_EQ(bound.function, door->LocalFunctionIndex("Open") + 1);
  EXPECT_NE(bound.instanceOperand, 0);
  // Both name Open, but one is bound to `this` and the other to the parameter d, so their operands
  // must differ.
  EXPECT_NE(bound.instanceOperand, wire.instanceOperand);
  const CallbackValue made = value(3);
  EXPECT_EQ(made.function, door->LocalFunctionIndex("Make") + 1);
  EXPECT_EQ(made.instanceOperand, 0);
  // With no instance to bind, a static method's callback records its class, again one higher than
  // the index.
  EXPECT_EQ(made.classIndex, TypeWordIndex(door->TypeWord()) + 1);
}

TEST_F(CodeFixture, GeneratorMessages) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"void F()\n{\n vector a;\n vector b = 2.0 * a;\n}\n", "Incompatible parameter"},
      {"void F()\n{\n vector vs[4];\n float f = vs[1][2][0];\n}\n",
       "Subscript out of range on variable vs"},
      {"void F()\n{\n vector v;\n float f = v[3];\n}\n", "Subscript out of range on variable v"},
      {"void F()\n{\n for (int i = 0; i < 2; i++)\n {\n }\n for (int i = 0; i < 2; i++)\n {\n "
       "}\n}\n",
       "Multiple declaration of variable 'i'"},
      // An override's parameters keep their own names for its body.
      {"class B\n{\n void F(int a) {}\n};\nclass D : B\n{\n override void F(int x)\n {\n"
       "  int x;\n }\n};\n",
       "Multiple declaration of variable 'x'"},
      {"void F()\n{\n int n;\n foreach (int x : n)\n {\n }\n}\n", "'n' is not array"},
      {"void G()\n{\n}\nvoid F(int n)\n{\n switch (n)\n {\n  case 1:\n   G();\n  case 2:\n"
       "   break;\n }\n}\n",
       "Switch: fall-trough case's can't have a body"},
      {"void F(int n)\n{\n if (n)\n  break;\n}\n", "Misplaced break/case/continue"},
      {"int Add(int a, int b)\n{\n return a + b;\n}\nvoid F()\n{\n Add(1);\n}\n",
       "Not enough parameters in function 'Add'"},
      {"int Add(int a, int b)\n{\n return a + b;\n}\nvoid F()\n{\n Add(1, 2, 3);\n}\n",
       "Too much parameters for 'Add' method"},
      {"void P(float x)\n{\n}\nvoid P(bool x)\n{\n}\nvoid F()\n{\n P(1);\n}\n",
       "Ambiguous function call 'P', candidates:\n\tP(float)\n\tP#4(bool)"},
      {"proto native void N();\nvoid F()\n{\n thread N();\n}\n",
       "Cannot create thread out of non-script function 'N'"},
      {"void F()\n{\n int x;\n delete x;\n}\n", "Incompatible parameter 'on delete'"},
      {"int F()\n{\n return;\n}\n", "Function must return value"},
      {"void F()\n{\n int x = y;\n}\n", "Can't find variable 'y'"},
      {"void F()\n{\n G();\n}\n", "Undefined function 'G'"},
      {"class A\n{\n};\nclass B\n{\n};\nvoid F()\n{\n A a;\n B b = a;\n}\n",
       "Types 'A' and 'B' are unrelated"},
      {"class A\n{\n};\nvoid F()\n{\n A a = 5;\n}\n", "Only NULL assignment is allowed"},
      {"proto void Register(func f);\nclass Door\n{\n void Open()\n {\n }\n};\nvoid F()\n{\n"
       " Register(Door.Open);\n}\n",
       "Can't make callback from non-static function 'Open' without instance."},
      {"proto void Register(func f);\nvoid F()\n{\n Register(Missing);\n}\n",
       "Can't find variable 'Missing'"},
      {"set<vector> g_Points;\n", "Template error"},
      {"class Base\n{\n void Base()\n {\n }\n};\nclass Door : Base\n{\n void Open()\n {\n"
       "  this.Base();\n }\n};\n",
       "Cannot call constructor or destructor 'Base' method directly!"},
      {"void F()\n{\n const int x = 1;\n x = 2;\n}\n",
       "Trying to modify write protected variable 'x'"},
      {"void F()\n{\n int a[2] = {1, 2, 3};\n}\n", "Too many values"},
      {"class Pair<Class A, Class B>\n{\n A m_A;\n};\nPair<int> g_Pair;\n",
       "Wrong number of parameters"},
      {"class Box<Class T>\n{\n T m_Value;\n int Get()\n {\n  return m_Value;\n }\n};\n"
       "Box<string> g_Box;\n",
       "code.c(1): error: ...while compiling template class 'Box<string>'"},
  };
  // The expected text may stand anywhere among the errors, so further errors do not fail a case.
  // EXPECT lets the remaining cases run after a mismatch.
  for (const Case& c : cases) {
    const CompiledModule compiled = Compile(c.source);
    EXPECT_FALSE(compiled.ok) << c.source;
    EXPECT_TRUE(Has(Errors(compiled), c.message)) << c.source << "\n" << Errors(compiled);
  }
}

// The accepted counterpart of the fall-through error: case 1 has a body but leaves by return, and
// case 2 has no body, so it may share the one of case 3.
TEST_F(CodeFixture, CaseAfterAReturnOrAnEmptyLabelCompiles) {
  const CompiledModule compiled = Compile(
      "int F(int n)\n{\n switch (n)\n {\n  case 1:\n   return 1;\n  case 2:\n  case 3:\n"
      "   return 3;\n }\n return 0;\n}\n");
  EXPECT_TRUE(compiled.ok) << Errors(compiled);
}

}  // namespace
}  // namespace zrn::test
