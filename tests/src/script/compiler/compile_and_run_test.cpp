// Sources compiled and run end to end: each program's result is checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/support/source_tree.h"

namespace zrn::test {
namespace {

struct RunFixture : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // Compiles text and runs its "main"; the main's int result.
  int32_t RunMain(const std::string& text) {
    const CompiledModule compiled = CompileSource(context, nullptr, {{"run.c", text}}, true);
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    listing = compiled.listing;
    if (!compiled.ok) return INT32_MIN;
    module = compiled.module;
    RegisterBuiltinTypeMethods(context);
    const std::string error = RunGlobal(context, *module, "main");
    EXPECT_EQ(error, "");
    Variable* const result = ResultOf(*module, "main");
    return result != nullptr ? result->value.i : INT32_MIN;
  }
  float RunMainFloat(const std::string& text) {
    RunMain(text);
    Variable* const result = module != nullptr ? ResultOf(*module, "main") : nullptr;
    return result != nullptr ? result->value.f : -1.0f;
  }

  static bool Has(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
  }

  ScriptModule* module = nullptr;
  std::string listing;
};

// Every read of the clock is a second later.
uint64_t SecondPerRead(void* user) {
  auto* now = static_cast<uint64_t*>(user);
  *now += 1000;
  return *now;
}

// Making long texts counts against the time limit by their length: a loop
// copying a long text meets the limit after as few rounds as a loop of cheap
// instructions reads the clock in, not after tens of thousands of copies.
TEST_F(RunFixture, LongTextsCountTowardsTheTimeLimit) {
  uint64_t now = 0;
  context.SetClock(&SecondPerRead, &now);
  context.SetScriptTimeLimit(3);
  const CompiledModule compiled = CompileSource(context, nullptr, {{"texts.c", R"(
int g_Rounds;
void main()
{
  string s = "abcdefgh";
  for (int i = 0; i < 13; i++)
    s = s + s;
  g_Rounds = 0;
  string t;
  while (true)
  {
    t = s + "x";
    g_Rounds++;
  }
})"}},
                                                true);
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "Script time limit exceeded");
  const Variable* const rounds = GlobalOf(*compiled.module, "g_Rounds");
  ASSERT_NE(rounds, nullptr);
  EXPECT_GT(rounds->value.i, 0);
  // The first clock read in the loop ends the run. A round's 64 KiB text
  // takes sixteen jumps' worth of the 65,536 between two reads.
  EXPECT_LT(rounds->value.i, 65536 / 8);
}

// The time the natives of the slow-native loops take, in milliseconds of
// the clock the context reads.
uint64_t gNativeClock = 0;

uint64_t ReadNativeClock(void*) {
  return gNativeClock;
}
void SlowInternal(void**, Variable*) {
  gNativeClock += 1;
}
void SlowNative() {
  gNativeClock += 1;
}

// A loop whose rounds spend their time in natives meets the time limit
// about when the limit is spent, not after tens of thousands of rounds the
// machine counts as cheap: the natives count towards the clock's reads.
TEST_F(RunFixture, SlowNativesInALoopMeetTheTimeLimitInTime) {
  for (const char* declaration : {"proto void Slow();\n", "proto native void Slow();\n"}) {
    SCOPED_TRACE(declaration);
    gNativeClock = 0;
    context.SetClock(&ReadNativeClock, nullptr);
    context.SetScriptTimeLimit(10000);
    const CompiledModule compiled = CompileSource(
        context, nullptr,
        {{"slow.c", std::string(declaration) + "void main()\n{\n while (true)\n  Slow();\n}\n"}},
        true);
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(compiled.ok);
    if (declaration[6] == 'n') {
      ASSERT_NE(BindNative<&SlowNative>(*compiled.module, "Slow"), nullptr) << context.LastError();
    } else {
      ASSERT_NE(compiled.module->RegisterInternal("Slow", &SlowInternal), nullptr);
    }
    EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "Script time limit exceeded");
    EXPECT_GT(gNativeClock, 10000u);
    EXPECT_LT(gNativeClock, 11000u) << "the run went on long past its limit";
  }
}

TEST_F(RunFixture, RecursiveFibonacci) {
  EXPECT_EQ(RunMain("int fib(int n)\n{\n if (n < 2)\n  return n;\n"
                    " return fib(n - 1) + fib(n - 2);\n}\n"
                    "int main() { return fib(15); }\n"),
            610)
      << listing;
}

TEST_F(RunFixture, LoopsAndArithmetic) {
  EXPECT_EQ(RunMain("int main() {\n int total = 0;\n for (int i = 0; i < 10; i++) {\n"
                    "  if (i == 3) continue;\n  if (i == 8) break;\n  total += i * 2;\n }\n"
                    " int j = 0;\n while (j < 5) j = j + 1;\n return total + j;\n}\n"),
            (0 + 1 + 2 + 4 + 5 + 6 + 7) * 2 + 5);
}

TEST_F(RunFixture, ClassesWithVirtualAndSuperCalls) {
  EXPECT_EQ(RunMain("class Base\n{\n int m_Value = 3;\n int Get() { return m_Value; }\n"
                    " int Twice() { return Get() * 2; }\n};\n"
                    "class Derived : Base\n{\n int m_Extra;\n void Derived() { m_Extra = 10; }\n"
                    " override int Get() { return super.Get() + m_Extra; }\n};\n"
                    "int main()\n{\n Base b = new Derived();\n Base plain = new Base();\n"
                    " int result = b.Twice() * 100 + plain.Twice();\n delete b;\n delete plain;\n"
                    " return result;\n}\n"),
            2600 + 6)
      << listing;
}

TEST_F(RunFixture, StringsVectorsAndFloats) {
  EXPECT_EQ(RunMain("int main()\n{\n string s = \"ab\";\n s = s + \"cd\";\n"
                    " if (s != \"abcd\")\n  return 1;\n vector v = \"1 2 3\";\n"
                    " vector w = v * 2.0;\n float d = v * w;\n if (d != 28.0)\n  return 2;\n"
                    " float f = 7 / 2;\n int i = 7.9;\n if (f != 3.5)\n  return 3;\n"
                    " if (i != 7)\n  return 4;\n v[1] = 5;\n if (v[1] != 5.0)\n  return 5;\n"
                    " return 0;\n}\n"),
            0)
      << listing;
}

TEST_F(RunFixture, ComponentsOfLaterVectorsInAnArray) {
  // Constant indexes fold into one component number past the first vector;
  // variable ones are scaled at run time.
  EXPECT_FLOAT_EQ(RunMainFloat("float main() {\n vector vs[4];\n vs[3][1] = 7.5;\n"
                               " vs[1][2] = 2.0;\n int i = 3;\n int j = 2;\n vs[i][j] = 0.25;\n"
                               " return vs[3][1] + vs[1][2] + vs[i][j];\n}\n"),
                  9.75f)
      << listing;
}

// A variable index past the vector's own floats is refused at run time
// instead of reaching the memory behind them.
TEST_F(RunFixture, VariableComponentIndexPastTheVectorIsRefused) {
  const CompiledModule compiled = CompileSource(
      context, nullptr,
      {{"index.c",
        "vector g_Lone;\nvector g_Next;\n"
        "int main()\n{\n g_Next = \"4 5 6\";\n int i = 5;\n g_Lone[i] = 1.5;\n"
        " return 1;\n}\n"}},
      true);
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  EXPECT_TRUE(Has(compiled.listing, "ftv")) << compiled.listing;
  EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "Array index out of range");
  const auto* next = static_cast<const float*>(GlobalOf(*compiled.module, "g_Next")->value.p);
  EXPECT_EQ(next[0], 4.0f);
  EXPECT_EQ(next[2], 6.0f);
}

TEST_F(RunFixture, SwitchForeachAndGlobals) {
  EXPECT_EQ(RunMain("int g_Base = Seven() * 2;\nint Seven() { return 7; }\n"
                    "int Pick(int n)\n{\n switch (n)\n {\n  case 1:\n   return 10;\n  case 2:\n"
                    "  case 3:\n   return 20;\n  default:\n   return 30;\n }\n return 0;\n}\n"
                    "int main()\n{\n int items[4] = {1, 2, 3, 4};\n int sum = 0;\n"
                    " foreach (int item : items)\n  sum += item;\n"
                    " return sum + Pick(1) + Pick(3) + Pick(9) + g_Base;\n}\n"),
            10 + 10 + 20 + 30 + 14)
      << listing;
}

int32_t Triple(int32_t n) {
  return n * 3;
}

// Internal form: the arguments arrive as their addresses, so out and inout
// parameters are written in place.
void SplitInternal(void** arguments, Variable* result) {
  const int32_t whole = *static_cast<int32_t*>(arguments[0]);
  *static_cast<int32_t*>(arguments[1]) = whole / 10;
  *static_cast<float*>(arguments[2]) += static_cast<float>(whole % 10);
  result->value.i = 1;
}

// A marshalled native (ncall), an internal one (icall) writing its out and
// inout arguments, and a script function whose out and inout parameters are
// copied back after the call.
TEST_F(RunFixture, NativeAndScriptOutArguments) {
  const CompiledModule compiled = CompileSource(
      context, nullptr,
      {{"out.c",
        "proto native int Triple(int n);\n"
        "proto int Split(int whole, out int tens, inout float rest);\n"
        "void Scale(int by, out int product, inout int running)\n{\n product = by * 7;\n"
        " running = running + by;\n}\n"
        "int main()\n{\n int tens;\n float rest = 0.5;\n int ok = Split(47, tens, rest);\n"
        " int product;\n int running = 100;\n Scale(2, product, running);\n"
        " return Triple(tens) * 100000 + ok * 10000 + product * 100 + running - 100 +"
        " rest;\n}\n"}},
      true);
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  ASSERT_NE(BindNative<&Triple>(*compiled.module, "Triple"), nullptr) << context.LastError();
  ASSERT_NE(compiled.module->RegisterInternal("Split", &SplitInternal), nullptr);
  EXPECT_TRUE(Has(compiled.listing, "ncall")) << compiled.listing;
  EXPECT_TRUE(Has(compiled.listing, "icall")) << compiled.listing;
  EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "");
  // tens 4, rest 7.5 (cut to 7 by the int sum), product 14, running 102.
  EXPECT_EQ(ResultOf(*compiled.module, "main")->value.i, 12 * 100000 + 10000 + 1400 + 2 + 7);
}

// An if whose body is a return, written on one line with what follows it:
// the statements after the ";" run when the condition fails, so a native's
// changing answer is seen by each call whichever way the script tests it.
bool gAnswer = false;
void AnswerInternal(void**, Variable* result) {
  result->value.raw = 0;
  result->value.i = gAnswer ? 1 : 0;
}
int32_t AnswerNative() {
  return gAnswer ? 1 : 0;
}

TEST_F(RunFixture, OneLineIfEndingInAReturnLeavesTheRestOfTheLineToTheOtherCase) {
  struct Case {
    const char* function;
    int32_t whenTrue;
    int32_t whenFalse;
  };
  const Case cases[] = {{"ViaIf", 1, 0},    {"ViaNot", 1, 0},    {"ViaLocal", 1, 0},
                        {"ViaElse", 1, 0},  {"ViaLoop", 0, 3},   {"ViaReturn", 1, 0}};
  for (const char* declaration : {"proto bool Answer();\n", "proto native bool Answer();\n"}) {
    SCOPED_TRACE(declaration);
    const CompiledModule compiled = CompileSource(
        context, nullptr,
        {{"answer.c", std::string(declaration) +
                          "int ViaIf() { if (Answer()) return 1; return 0; }\n"
                          "int ViaNot() { if (!Answer()) return 0; return 1; }\n"
                          "int ViaLocal() { bool b = Answer(); if (b) return 1; return 0; }\n"
                          "int ViaElse() { if (Answer()) return 1; else return 0; }\n"
                          "int ViaLoop()\n{\n int n = 0;\n"
                          " for (int k = 0; k < 3; k++) { if (Answer()) break; n++; }\n"
                          " return n;\n}\n"
                          "bool ViaReturn() { return Answer(); }\n"}},
        true);
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(compiled.ok);
    if (declaration[6] == 'n') {
      ASSERT_NE(BindNative<&AnswerNative>(*compiled.module, "Answer"), nullptr)
          << context.LastError();
    } else {
      ASSERT_NE(compiled.module->RegisterInternal("Answer", &AnswerInternal), nullptr);
    }
    for (const Case& c : cases) {
      for (const bool answer : {true, false, true, false}) {
        gAnswer = answer;
        ASSERT_EQ(RunGlobal(context, *compiled.module, c.function), "") << c.function;
        EXPECT_EQ(ResultOf(*compiled.module, c.function)->value.i,
                  answer ? c.whenTrue : c.whenFalse)
            << c.function << " answering " << answer << "\n"
            << compiled.listing;
      }
    }
  }
}

// Out and inout vector arguments are written back, members (of this, of
// another instance, of a global's instance) as well as locals.
TEST_F(RunFixture, VectorOutArgumentsAreWrittenBack) {
  const char* const prelude =
      "void Set(out vector v) { v = \"1 2 3\"; }\n"
      "void Add(inout vector v) { v = v + \"1 1 1\"; }\n"
      "class Holder\n{\n vector m_V;\n"
      " int Own() { Set(m_V); Add(m_V); return m_V[2]; }\n"
      " int OwnThis() { Set(this.m_V); return m_V[1]; }\n}\n"
      "Holder g_Holder;\n";
  const struct {
    const char* body;
    int32_t expected;
  } cases[] = {
      {"Holder h = new Holder();\n int r = h.Own();\n delete h;\n return r;", 4},
      {"Holder h = new Holder();\n int r = h.OwnThis();\n delete h;\n return r;", 2},
      {"Holder h = new Holder();\n Set(h.m_V);\n int r = h.m_V[2];\n delete h;\n return r;", 3},
      {"Holder h = new Holder();\n Set(h.m_V);\n Add(h.m_V);\n int r = h.m_V[0];\n"
       " delete h;\n return r;",
       2},
      {"g_Holder = new Holder();\n Set(g_Holder.m_V);\n int r = g_Holder.m_V[1];\n"
       " delete g_Holder;\n return r;",
       2},
      {"vector v;\n Set(v);\n Add(v);\n return v[1];", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    module = nullptr;
    EXPECT_EQ(RunMain(std::string(prelude) + "int main()\n{\n " + c.body + "\n}\n"), c.expected)
        << listing;
  }
}

// The references counted on the crate's tracker, the instance's own one
// included.
void CountReferences(void** arguments, Variable* result) {
  auto* const instance = *static_cast<Instance**>(arguments[0]);
  auto* const managed = static_cast<ManagedInstance*>(instance);
  result->value.i =
      managed != nullptr && managed->Tracker() != nullptr ? managed->Tracker()->Count() : -1;
}

class CrateClass final : public Class {
 public:
  CrateClass(const char* name, ScriptModule* module, uint16_t index)
      : Class(name, module, index, nullptr, sizeof(ManagedInstance)) {
    AddFlags(kTypeManaged);
  }
  Instance* ConstructInstance(void* memory) override { return new (memory) ManagedInstance(this); }
};

// Strong references held by locals are let go when their block ends and
// when the function returns from inside nested blocks.
TEST_F(RunFixture, StrongReferencesAreReleasedAtScopeEndAndOnReturn) {
  context.AddType(
      new CrateClass(context.Pool().Intern("Crate"), &context, context.NextTypeIndex()));
  const CompiledModule compiled = CompileSource(
      context, nullptr,
      {{"strong.c",
        "proto int Count(Crate c);\nCrate g_Crate;\n"
        "int Early()\n{\n Crate a = g_Crate;\n if (g_Crate)\n {\n  Crate b = g_Crate;\n"
        "  return Count(g_Crate);\n }\n return 0;\n}\n"
        "int main()\n{\n g_Crate = new Crate();\n int base = Count(g_Crate);\n"
        " int held = 0;\n if (base > 0)\n {\n  Crate x = g_Crate;\n  Crate y = x;\n"
        "  held = Count(g_Crate) - base;\n }\n int afterBlock = Count(g_Crate) - base;\n"
        " int inEarly = Early() - base;\n int afterEarly = Count(g_Crate) - base;\n"
        " return held * 1000 + afterBlock * 100 + inEarly * 10 + afterEarly;\n}\n"}},
      true);
  for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(compiled.ok);
  ASSERT_NE(compiled.module->RegisterInternal("Count", &CountReferences), nullptr);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "main"), "");
  // Two more inside the block and in Early, none once either is left.
  EXPECT_EQ(ResultOf(*compiled.module, "main")->value.i, 2000 + 0 + 20 + 0) << compiled.listing;
  auto* const tracker =
      static_cast<WeakPtrTracker*>(GlobalOf(*compiled.module, "g_Crate")->value.p);
  ASSERT_NE(tracker, nullptr);
  context.DeleteInstance(static_cast<ManagedInstance*>(tracker->Target()), false);
}

// An element read out of an array of managed objects, or a returned one,
// is the instance itself, not a tracker: comparing it with NULL, with a
// strong reference or testing it alone reads it as an instance (reading it
// as a tracker took the object's own bytes for a tracker).
TEST_F(RunFixture, ManagedElementsAndResultsCompareAsInstances) {
  context.AddType(
      new CrateClass(context.Pool().Intern("Crate"), &context, context.NextTypeIndex()));
  const char* const prelude =
      "Crate First(array<Crate> crates) { return crates[0]; }\n"
      "bool Held(Crate crate) { return crate != NULL; }\n"
      "class Box : Crate\n{\n int m_V;\n int Twice() { return m_V * 2; }\n}\n"
      "int main()\n{\n autoptr array<Crate> a = new array<Crate>();\n"
      " Crate c = new Crate();\n Crate other = new Crate();\n a.Insert(c);\n"
      " a.Insert(NULL);\n int r = 0;\n";
  const struct {
    const char* test;
    int32_t expected;
  } cases[] = {
      {"if (a[0] == NULL) r = 1;", 0},
      {"if (a[0] != NULL) r = 1;", 1},
      {"if (NULL == a[0]) r = 1;", 0},
      {"if (a[0]) r = 1;", 1},
      {"if (!a[1]) r = 1;", 1},
      {"if (a[1] == NULL) r = 1;", 1},
      {"if (a[0] == c) r = 1;", 1},
      {"if (c == a[0]) r = 1;", 1},
      {"if (a[0] == other) r = 1;", 0},
      {"if (a[0] == a[1]) r = 1;", 0},
      {"if (First(a) == c) r = 1;", 1},
      {"if (First(a) == NULL) r = 1;", 0},
      {"delete c;\n if (a[0] == NULL) r = 1;", 1},
      {"if (Held(a[0]) && !Held(a[1])) r = 1;", 1},
      {"bool held = a[0] != NULL;\n r = held;", 1},
      {"r = a[1] == NULL;", 1},
      {"r = a[0] == c && a[0] != other;", 1},
      {"switch (a[0])\n {\n  case c:\n   r = 1;\n   break;\n }", 1},
      {"foreach (Crate each : a)\n  if (each == c) r = r + 1;", 1},
      {"autoptr array<Box> boxes = new array<Box>();\n Box box = new Box();\n box.m_V = 7;\n"
       " boxes.Insert(box);\n r = boxes[0].m_V * 10 + boxes[0].Twice() - 14;\n delete box;", 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    module = nullptr;
    const std::string source = std::string(prelude) + " " + c.test +
                               "\n delete other;\n if (c) delete c;\n return r;\n}\n";
    EXPECT_EQ(RunMain(source), c.expected) << listing;
  }
}

// A "!" keeps the jump's target and turns its test round, also through
// "&&" and "||" below it.
TEST_F(RunFixture, NegatedConditionsJumpToTheRightPlace) {
  EXPECT_EQ(RunMain("bool yes() { return true; }\nint main()\n{\n int r = 0;\n"
                    " if (!yes()) r += 1;\n bool no = false;\n if (!no) r += 10;\n"
                    " int x = 5;\n if (!(x < 3 && yes())) r += 100;\n"
                    " if (!(x > 3 || no)) r += 1000;\n"
                    " int n = 0;\n while (!(n >= 3)) n++;\n"
                    " int v = !(x == 5);\n return r + n * 10000 + v * 100000;\n}\n"),
            110 + 30000)
      << listing;
}

// Every program of the runnable corpus gives the result its first line
// states ("// expect: N").
TEST_F(RunFixture, RunnableCorpusGivesItsResults) {
  namespace fs = std::filesystem;
  const fs::path folder = vorn::test::SourceTree() / "tests/src/script/corpus/run";
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".c") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    const size_t expect = source.find("// expect: ");
    ASSERT_NE(expect, std::string::npos);
    const int32_t wanted = std::atoi(source.c_str() + expect + 11);
    module = nullptr;
    EXPECT_EQ(RunMain(source), wanted) << listing;
    ++programs;
  }
  EXPECT_GT(programs, 0);
}

TEST_F(RunFixture, WaitWhoseConditionHoldsDoesNotSuspend) {
  EXPECT_EQ(RunMain("int main()\n{\n int a = 2;\n Wait(a > 1);\n return 5;\n}\n"), 5) << listing;
}

TEST_F(RunFixture, MissingTrailingArgumentTakesTheDefault) {
  EXPECT_EQ(RunMain("int Add(int a, int b = 5)\n{\n return a + b;\n}\n"
                    "int main()\n{\n return Add(1) * 100 + Add(1, 2);\n}\n"),
            603)
      << listing;
}

// Calls of script functions with plain parameters take a shorter way in and
// out of their frames; a profiled run takes the general one. Both give the
// same results, count the same instructions and calls, and a call the short
// way must not make (a null instance, a notnull parameter given null) is
// still refused as the general way refuses it.
TEST_F(RunFixture, PlainCallsAgreeWithTheGeneralCallForm) {
  const std::string source =
      "class Node\n{\n int m_Value;\n int Twice(int x) { return x * 2 + m_Value; }\n}\n"
      "class Leaf : Node\n{\n override int Twice(int x) { return x * 3 + m_Value; }\n}\n"
      "int Fib(int n)\n{\n if (n < 2)\n  return n;\n return Fib(n - 1) + Fib(n - 2);\n}\n"
      "float Half(float f) { return f / 2; }\n"
      "int Read(Node n) { return n.m_Value; }\n"
      "int Sum(int a, int b, int c) { int scaled = a * 100; return scaled + b * 10 + c; }\n"
      "int main()\n{\n Node n = new Node();\n n.m_Value = 1;\n Node l = new Leaf();\n"
      " l.m_Value = 2;\n int total = Fib(12) + n.Twice(5) + l.Twice(5) + Read(n) + Read(l);\n"
      " total = total + Sum(1, 2, 3) + Sum(Fib(3), Fib(4), Fib(5));\n"
      " if (Half(9) == 4.5)\n  total = total + 4;\n"
      " delete n;\n delete l;\n return total;\n}\n";
  // Fib(12), the two methods, the two reads, two sums and the halving.
  const int32_t expected = 144 + 11 + 17 + 1 + 2 + 123 + 235 + 4;
  const uint32_t instructionsBefore = context.InstructionCount();
  const uint32_t callsBefore = context.CallCount();
  EXPECT_EQ(RunMain(source), expected) << listing;
  const uint32_t instructions = context.InstructionCount() - instructionsBefore;
  const uint32_t calls = context.CallCount() - callsBefore;

  context.SetProfiling(true);
  const uint32_t profiledInstructionsBefore = context.InstructionCount();
  const uint32_t profiledCallsBefore = context.CallCount();
  EXPECT_EQ(RunMain(source), expected) << listing;
  context.SetProfiling(false);
  EXPECT_EQ(context.InstructionCount() - profiledInstructionsBefore, instructions);
  EXPECT_EQ(context.CallCount() - profiledCallsBefore, calls);

  const CompiledModule refused = CompileSource(
      context, nullptr,
      {{"refused.c",
        "class Node\n{\n int m_Value;\n int Get() { return m_Value; }\n}\n"
        "int Strict(notnull Node n) { return 1; }\n"
        "int CallNull() { Node n; return n.Get(); }\n"
        "int PassNull() { Node n; return Strict(n); }\n"}},
      true);
  ASSERT_TRUE(refused.ok) << (refused.errors.empty() ? "" : refused.errors[0]);
  EXPECT_EQ(RunGlobal(context, *refused.module, "CallNull"), "NULL pointer to instance");
  EXPECT_EQ(RunGlobal(context, *refused.module, "PassNull"), "NULL pointer to instance");
}

// A vector parameter's default may be written as a string of components,
// as a vector literal anywhere else may.
TEST_F(RunFixture, VectorParameterDefaultsTakeAStringOfComponents) {
  struct Case {
    const char* declaration;
    const char* call;
    float expected;
  };
  const Case cases[] = {
      {"float Sum(vector v = \"1 2 3\")", "Sum()", 6.0f},
      {"float Sum(vector v = \"1 2 3\")", "Sum(\"4 4 4\")", 12.0f},
      {"float Sum(vector v = \"0.5 -1 4\")", "Sum()", 3.5f},
      {"float Sum(int n, vector v = \"2 0 1\")", "Sum(1)", 4.0f},
      {"float Sum(vector v = \"1 1 1\", float s = 2)", "Sum()", 6.0f},
  };
  for (const Case& each : cases) {
    const std::string text = std::string(each.declaration) +
                             "\n{\n float total = v[0] + v[1] + v[2];\n" +
                             (std::strstr(each.declaration, "float s") != nullptr ? " total *= s;\n"
                              : std::strstr(each.declaration, "int n") != nullptr
                                  ? " total += n;\n"
                                  : "") +
                             " return total;\n}\nfloat main() { return " + each.call + "; }\n";
    EXPECT_FLOAT_EQ(RunMainFloat(text), each.expected) << each.declaration << listing;
  }
  for (const char* refused : {"\"1 2\"", "\"one two three\"", "5"}) {
    const CompiledModule compiled = CompileSource(
        context, nullptr,
        {{"run.c", std::string("float Sum(vector v = ") + refused + ") { return v[0]; }\n"}});
    EXPECT_FALSE(compiled.ok) << refused;
    ASSERT_FALSE(compiled.errors.empty()) << refused;
    EXPECT_NE(compiled.errors[0].find("Incompatible parameter 'v'"), std::string::npos)
        << compiled.errors[0];
  }
}

// A call compiled against the base method reaches the override with the
// arguments where the override reads them, whatever its parameters are named,
// defaults and out parameters included.
// A value computed before a script call keeps its value through the call
// though the callee uses the same temporaries; the call's own arguments,
// read once at the call, need not be kept.
TEST_F(RunFixture, ValuesComputedBeforeACallSurviveIt) {
  struct Case {
    const char* expression;
    int32_t expected;
  };
  // Mix(x) is x + 1 through three temporaries of its own.
  const char* const functions =
      "int Mix(int x) { return x * 3 + x * 5 - x * 7 + 1; }\n"
      "int Sum(int a, int b, int c) { return a * 100 + b * 10 + c; }\n"
      "float Halve(float f) { return f * 0.75 - f * 0.25; }\n";
  const Case cases[] = {
      {"a * 2 + Mix(a + 1)", 8 + 6},
      {"Mix(a + 1) + Mix(a - 1) * (a + 2) + Mix(Mix(a * 3) + a * 5)", 6 + 4 * 6 + 34},
      {"Sum(a * 2, Sum(a + 1, a * 3, Mix(a)), a - 1)", 800 + 6250 + 3},
      {"Mix(a) * 10 + Mix(a + 2)", 50 + 7},
      {"Mix(a + 1) + (a * 3 + Mix(a * 2))", 6 + 12 + 9},
      {"(a * 7) - Sum(Mix(a + 1), a * 2, Mix(a * a)) + (a * 11)", 28 - 697 + 44},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(functions) + "int main()\n{\n int a = 4;\n return " +
                             c.expression + ";\n}\n";
    EXPECT_EQ(RunMain(text), c.expected) << text << "\n" << listing;
    module = nullptr;
  }
  EXPECT_FLOAT_EQ(RunMainFloat(std::string(functions) +
                               "float main()\n{\n float f = 3;\n"
                               " return f * 2 + Halve(f + 1) * (f - 1) + Halve(Halve(f * 4));\n}\n"),
                  6.0f + 2.0f * 2.0f + 3.0f)
      << listing;
}

TEST_F(RunFixture, OverridesReadTheArgumentsOfCallsThroughTheBase) {
  struct Case {
    const char* base;
    const char* override;
    const char* call;
    int32_t expected;
  };
  const Case cases[] = {
      {"int F(int a, int b) { return 0; }", "override int F(int x, int y) { return x * 10 + y; }",
       "int r = o.F(3, 4);", 34},
      {"int F(int a, int b = 5) { return 0; }",
       "override int F(int x, int y = 5) { return x * 10 + y; }", "int r = o.F(3);", 35},
      {"void F(int a, out int b) { b = 0; }", "override void F(int x, out int y) { y = x * 2; }",
       "int r;\n o.F(21, r);", 42},
      {"int F(string a, int k) { return 0; }",
       "override int F(string text, int scale) { return text.Length() * scale; }",
       "int r = o.F(\"abcd\", 3);", 12},
      {"int F(int a) { return 0; }", "override int F(int x) { int a = 2; return x * a; }",
       "int r = o.F(8);", 16},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("class Base\n{\n ") + c.base +
                             "\n};\nclass Derived : Base\n{\n " + c.override +
                             "\n};\nint main()\n{\n Base o = new Derived();\n " + c.call +
                             "\n delete o;\n return r;\n}\n";
    EXPECT_EQ(RunMain(text), c.expected) << text << "\n" << listing;
    module = nullptr;
  }
}

TEST_F(RunFixture, RunTimeErrorReturnsControlAndTheNextCallRuns) {
  const CompiledModule compiled = CompileSource(context, nullptr,
                                                {{"fault.c",
                                                  "int Divide(int a, int b)\n{\n return a / b;\n}\n"
                                                  "int Bad()\n{\n return Divide(1, 0);\n}\n"
                                                  "int Good()\n{\n return Divide(9, 3);\n}\n"}},
                                                true);
  ASSERT_TRUE(compiled.ok);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "Bad"), "Division by zero");
  EXPECT_EQ(RunGlobal(context, *compiled.module, "Good"), "");
  EXPECT_EQ(ResultOf(*compiled.module, "Good")->value.i, 3);
}

TEST_F(RunFixture, SleepingThreadResumesWhenItsTimeIsReached) {
  const CompiledModule compiled = CompileSource(
      context, nullptr,
      {{"sleep.c", "int g_Done;\nvoid Worker()\n{\n Sleep(100);\n g_Done = 1;\n}\n"}}, true);
  ASSERT_TRUE(compiled.ok);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "Worker"), "");
  Variable* const done = GlobalOf(*compiled.module, "g_Done");
  ASSERT_NE(done, nullptr);
  context.ProcessThreads(40, nullptr);
  context.ProcessThreads(40, nullptr);
  EXPECT_EQ(done->value.i, 0);
  context.ProcessThreads(40, nullptr);
  EXPECT_EQ(done->value.i, 1);
}

// The error handler sees the message with the source file and line of the
// failing statement.
TEST_F(RunFixture, RunTimeErrorReportsItsSourceLine) {
  struct Recorder final : ScriptErrorHandler {
    int32_t OnScriptError(const char* text, int32_t) override {
      report = text;
      return 3;
    }
    std::string report;
  } recorder;
  context.SetErrorHandler(&recorder);
  const CompiledModule compiled =
      CompileSource(context, nullptr,
                    {{"trace.c",
                      "int Divide(int a, int b)\n{\n int unused = 1;\n return a / b;\n}\n"
                      "int Bad()\n{\n return Divide(1, 0);\n}\n"}},
                    true);
  ASSERT_TRUE(compiled.ok);
  EXPECT_EQ(RunGlobal(context, *compiled.module, "Bad"), "Division by zero");
  EXPECT_NE(recorder.report.find("trace.c:4"), std::string::npos) << recorder.report;
  EXPECT_NE(recorder.report.find("trace.c:8"), std::string::npos) << recorder.report;
  context.SetErrorHandler(nullptr);
}

TEST_F(RunFixture, AttributesAreCreatedOnceAfterTheGlobals) {
  const std::string source =
      "class Marker\n{\n int m_Level;\n void Marker(int level)\n {\n  m_Level = level;\n }\n};\n"
      "int g_Ready = 1;\n"
      "class Marked\n{\n [Marker(3)]\n int m_Value;\n};\n";
  const CompiledModule recorded = CompileSource(context, nullptr, {{"attr.c", source}});
  ASSERT_TRUE(recorded.ok);
  EXPECT_EQ(recorded.initialisers,
            (std::vector<std::string>{"#InitGlobals", "#CreateAttributesMarked"}));

  const CompiledModule run = CompileSource(context, nullptr, {{"attr.c", source}}, true);
  ASSERT_TRUE(run.ok);
  Variable* const value = GlobalOf(*run.module, "#attribute1");
  ASSERT_NE(value, nullptr);
  auto* const instance = static_cast<Instance*>(value->value.p);
  ASSERT_TRUE(context.IsLiveInstance(instance));
  EXPECT_EQ(*static_cast<int32_t*>(instance->FindVarPtr("m_Level")), 3);
  // The member keeps the attribute by name and value.
  Class* const marked = run.module->FindClass("Marked", false);
  ASSERT_NE(marked, nullptr);
  const MemberVariable* const member = marked->FindVariable("m_Value");
  ASSERT_NE(member, nullptr);
  ASSERT_EQ(member->attributes.size(), 1u);
  EXPECT_STREQ(member->attributes[0].name, "Marker");
  EXPECT_EQ(member->attributes[0].value, value);
  // Nothing owns attribute values yet; the instance keeps its module alive.
  context.DeleteInstance(instance, false);
}

TEST_F(RunFixture, TemplateInstancesCompileOnceAndRun) {
  EXPECT_EQ(
      RunMain("class Pair<Class TKey, Class TValue>\n{\n TKey m_Key;\n TValue m_Value;\n"
              " void Pair(TKey key, TValue value)\n {\n  m_Key = key;\n  m_Value = value;\n }\n"
              " TKey Key()\n {\n  return m_Key;\n }\n};\n"
              "Pair<int, string> g_First;\n"
              "int main()\n{\n Pair<int, string> p = new Pair<int, string>(5, \"x\");\n"
              " Pair<float, int> q = new Pair<float, int>(1.5, 2);\n"
              " int result = p.Key() * 10 + q.m_Value;\n delete p;\n delete q;\n"
              " return result;\n}\n"),
      52)
      << listing;
  ASSERT_NE(module, nullptr);
  int instances = 0;
  for (VarType* type : module->Types()) {
    instances += std::string(type->Name()) == "Pair<int,string>" ? 1 : 0;
  }
  EXPECT_EQ(instances, 1);
  EXPECT_EQ(listing.find("Pair<int,string>::Key()"), listing.rfind("Pair<int,string>::Key()"));
}

// A template keeps its own copy of its source: a later module instantiates
// it after the defining module's parse is gone. Strings and destructor names
// in the template survive the copy.
TEST_F(RunFixture, TemplateOfAnEarlierModuleIsInstantiatedLater) {
  const CompiledModule library =
      CompileSource(context, nullptr,
                    {{"library.c",
                      "int g_Dropped;\n"
                      "class Box<Class T>\n{\n T m_Value;\n string m_Label = \"box \\\"one\\\"\";\n"
                      " void Box(T value)\n {\n  m_Value = value;\n }\n"
                      " void ~Box()\n {\n  g_Dropped = g_Dropped + 1;\n }\n"
                      " T Get()\n {\n  return m_Value;\n }\n};\n"
                      "int g_After = 3;\n"}},
                    true);
  for (const std::string& error : library.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(library.ok);
  const CompiledModule user = CompileSource(
      context, library.module,
      {{"user.c",
        "int main()\n{\n Box<int> b = new Box<int>(7);\n Box<string> s = new Box<string>(\"x\");\n"
        " int result = b.Get() * 100;\n if (s.m_Label == \"box \\\"one\\\"\")\n  result = result + "
        "9;\n"
        " delete b;\n delete s;\n"
        " return result + g_Dropped * 1000;\n}\n"}},
      true);
  for (const std::string& error : user.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(user.ok);
  EXPECT_EQ(RunGlobal(context, *user.module, "main"), "");
  EXPECT_EQ(ResultOf(*user.module, "main")->value.i, 2000 + 700 + 9) << user.listing;
  auto* const box = dynamic_cast<TemplatedClass*>(library.module->FindType("Box"));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->instantiations.size(), 2u);
  const auto* const ints = dynamic_cast<TemplatedClass*>(box->instantiations[0]);
  ASSERT_NE(ints, nullptr);
  EXPECT_STREQ(ints->Name(), "Box<int>");
  EXPECT_EQ(ints->arguments, std::vector<VarType*>{context.IntType()});
}

TEST_F(RunFixture, TemplateValueParametersAreConstants) {
  EXPECT_EQ(RunMain("class Ring<int N>\n{\n int m_Items[N];\n int Size()\n {\n  return N;\n }\n"
                    " void Fill()\n {\n  for (int i = 0; i < N; i++)\n   m_Items[i] = i;\n }\n"
                    " int Last()\n {\n  return m_Items[N - 1];\n }\n};\n"
                    "int main()\n{\n Ring<4> r = new Ring<4>();\n r.Fill();\n"
                    " int result = r.Size() * 10 + r.Last();\n delete r;\n return result;\n}\n"),
            43)
      << listing;
}

TEST_F(RunFixture, ClassDerivesFromATemplateInstance) {
  EXPECT_EQ(RunMain("class Counter : Box<int>\n{\n int Twice()\n {\n  return Get() * 2;\n }\n};\n"
                    "class Box<Class T>\n{\n T m_Value;\n void Box(T value)\n {\n"
                    "  m_Value = value;\n }\n T Get()\n {\n  return m_Value;\n }\n};\n"
                    "int main()\n{\n Counter c = new Counter(21);\n Box<int> b = c;\n"
                    " int result = c.Twice() + b.Get();\n delete c;\n return result;\n}\n"),
            63)
      << listing;
}

}  // namespace
}  // namespace zrn::test
