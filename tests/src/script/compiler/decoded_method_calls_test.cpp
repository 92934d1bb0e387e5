// Container method calls compiled from scripts run from the decoded form of
// their code exactly as from its words: the same result, the same count of
// instructions and the same error, whichever way the call goes.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/decoded_code.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

// The result starts at INT32_MIN and stays there when main has no result variable to read.
struct Outcome {
  int32_t result = INT32_MIN;
  uint32_t instructions = 0;
  std::string error;
};

// A program states whether it fails but not what it returns, since the test compares two runs of
// it with each other.
struct CallProgram {
  const char* name;
  const char* text;  // defines "int main()", and "void cleanup()" where it leaves something
  // Covers errors while running, not while compiling: every program here must compile.
  bool fails;
  // Whether main has calls its decoded form makes straight.
  bool decodedCalls;
};

// Between them the programs reach containers through locals, a global and a class member, with
// ints, strings and class references as elements, and through a null, a deleted and a too short
// container. The one with class references, for example, returns 0 * 100 + 5 * 10 + 2 = 52.
const CallProgram kCallPrograms[] = {
    {"map of ints inserted, looked up and walked", R"(
int main()
{
  autoptr map<int, int> squares = new map<int, int>();
  for (int i = 0; i < 50; i++)
    squares.Insert(i * 3, i % 7);
  int sum = 0;
  for (int k = 0; k < 100; k++)
  {
    if (squares.Contains(k))
      sum += squares.Get(k);
  }
  foreach (int key, int value : squares)
    sum += key % 5 + value;
  return sum * 100 + squares.Count();
})",
     false, true},
    {"array of ints filled, read and searched", R"(
int main()
{
  autoptr array<int> values = new array<int>();
  for (int i = 0; i < 40; i++)
    values.Insert(i * i % 11);
  int sum = 0;
  foreach (int v : values)
    sum += v;
  return sum * 1000 + values.Find(7) * 10 + values.Find(99);
})",
     false, true},
    {"map of strings counting words", R"(
int main()
{
  autoptr map<string, int> counts = new map<string, int>();
  autoptr array<string> words = new array<string>();
  words.Insert("a"); words.Insert("b"); words.Insert("a"); words.Insert("c"); words.Insert("a");
  foreach (string word : words)
  {
    if (counts.Contains(word))
      counts.Set(word, counts.Get(word) + 1);
    else
      counts.Insert(word, 1);
  }
  return counts.Get("a") * 100 + counts.Get("b") * 10 + counts.Count();
})",
     false, true},
    {"container a global holds", R"(
array<int> g_Values;
int main()
{
  g_Values = new array<int>();
  for (int i = 0; i < 10; i++)
    g_Values.Insert(i);
  int last = g_Values.Get(9);
  delete g_Values;
  return last;
})",
     false, true},
    {"container never made", R"(
int main()
{
  array<int> values;
  values.Insert(1);
  return values.Count();
})",
     true, true},
    {"container deleted between calls", R"(
int main()
{
  array<int> values = new array<int>();
  values.Insert(1);
  delete values;
  return values.Count();
})",
     true, true},
    // A failed run leaves its locals as they were: the array is a global
    // the next run and "cleanup" delete.
    {"index past the end, which the quick get declines", R"(
array<int> g_Values;
int main()
{
  delete g_Values;
  g_Values = new array<int>();
  g_Values.Insert(4);
  return g_Values.Get(3);
}
void cleanup()
{
  delete g_Values;
})",
     true, true},
    {"array of class references", R"(
class Box
{
  int m_N;
};
int main()
{
  autoptr array<Box> boxes = new array<Box>();
  Box box = new Box();
  box.m_N = 5;
  boxes.Insert(box);
  boxes.Insert(NULL);
  int at = boxes.Find(box);
  Box back = boxes.Get(0);
  int result = at * 100 + back.m_N * 10 + boxes.Count();
  boxes.Clear();
  delete box;
  return result;
})",
     false, true},
    {"container a member holds", R"(
class Holder
{
  array<int> m_Values;
};
int main()
{
  Holder holder = new Holder();
  holder.m_Values = new array<int>();
  holder.m_Values.Insert(3);
  holder.m_Values.Insert(4);
  int sum = holder.m_Values.Get(0) + holder.m_Values.Get(1);
  delete holder.m_Values;
  delete holder;
  return sum;
})",
     false, true},
};

// One context serves all the programs in turn, so its counters keep growing from one run to the
// next.
struct DecodedMethodCalls : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};

  // Takes the instruction count as a difference, because the context's counter is running. The
  // result is read as an int, which fits since every main here returns one.
  Outcome Run(ScriptModule& module) {
    Outcome outcome;
    const uint32_t before = context.InstructionCount();
    outcome.error = RunGlobal(context, module, "main");
    outcome.instructions = context.InstructionCount() - before;
    if (Variable* const result = ResultOf(module, "main")) outcome.result = result->value.i;
    return outcome;
  }
};

TEST_F(DecodedMethodCalls, RunAsTheWordsDo) {
  for (const CallProgram& program : kCallPrograms) {
    SCOPED_TRACE(program.name);
    const CompiledModule compiled =
        CompileSource(context, nullptr, {{"calls.c", program.text}}, true);
    // Reported ahead of the assertion, which would otherwise end the test without showing the
    // compiler's messages.
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(compiled.ok);
    // Has to come before the first run, as the programs call built-in container methods such as
    // Insert and Get.
    RegisterBuiltinTypeMethods(context);
    FunctionRecord* const main = compiled.module->FindFunction("main");
    ASSERT_NE(main, nullptr);
    // Kept so that the size can be put back after the run from the words.
    const uint32_t size = main->codeBytes;
    const Outcome fromForms = Run(*compiled.module);
    const DecodedCode* const decoded = main->decoded.get();
    ASSERT_NE(decoded, nullptr);
    ASSERT_TRUE(decoded->Closed());
    // Guards the comparison itself: if main held no calls made straight from its decoded form, two
    // equal outcomes would say nothing about them.
    EXPECT_EQ(!decoded->Calls().empty(), program.decodedCalls);
    // With a size of zero main has no decoded form to run from, so the next run goes by the words.
    // The decoded pointer above is not used beyond this point.
    main->codeBytes = 0;
    const Outcome fromWords = Run(*compiled.module);
    main->codeBytes = size;
    // The programs name no error text, so this checks only whether there is one; the next line
    // then requires both runs to give the same text.
    EXPECT_EQ(fromForms.error.empty(), !program.fails) << fromForms.error;
    EXPECT_EQ(fromForms.error, fromWords.error);
    EXPECT_EQ(fromForms.result, fromWords.result);
    EXPECT_EQ(fromForms.instructions, fromWords.instructions);
    // Deletes what a failed main left in a global. It waits until the size is back, so the
    // function table is whole again.
    if (compiled.module->FindFunction("cleanup") != nullptr) {
      EXPECT_EQ(RunGlobal(context, *compiled.module, "cleanup"), "");
    }
  }
}

}  // namespace
}  // namespace zrn::test
