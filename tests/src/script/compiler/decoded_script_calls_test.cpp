// Calls of script functions compiled from scripts run from the decoded form
// of their code exactly as from its words: the same result, the same count
// of instructions and the same error, whichever way each call and return
// goes.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "src/script/vm/decoded_code.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"

namespace zrn::test {
namespace {

// Every read of the clock is a second later.
uint64_t SecondPerRead(void* user) {
  // The user pointer is the fixture's counter. Time therefore moves with the number of reads and
  // not with the machine's speed, which lets runs that stop at the time limit be compared exactly.
  auto* now = static_cast<uint64_t*>(user);
  *now += 1000;
  return *now;
}

// Counts calls beside instructions, so a call that is made but not counted, or counted twice,
// shows even when the result is right.
struct Outcome {
  int32_t result = INT32_MIN;
  uint32_t instructions = 0;
  uint32_t calls = 0;
  std::string error;
};

struct CallProgram {
  const char* name;
  const char* text;  // defines "int main()"
  // The exact text the run must end with, or an empty one when it must succeed.
  const char* error;
};

// Results are compared between runs and not listed here. Some are easy to follow: the global's
// program bumps to 7 and returns 14 + 28 = 42, and the vector gives 1 + 4 + 9 = 14. The division
// adds 4, 6 and 12 before its callee divides by zero, so the error arises one frame below main.
const CallProgram kCallPrograms[] = {
    {"recursion keeping the first result across the second call", R"(
int Fib(int n)
{
  if (n < 2)
    return n;
  return Fib(n - 1) + Fib(n - 2);
}
int main()
{
  return Fib(15);
})",
     ""},
    {"ints and floats as arguments, four and five of them", R"(
float Mix(int a, float b, int c, float d)
{
  float t = a * b;
  return t + c * d;
}
int Five(int a, int b, int c, int d, int e)
{
  return a * 10000 + b * 1000 + c * 100 + d * 10 + e;
}
int main()
{
  float sum = 0;
  for (int i = 0; i < 20; i++)
    sum += Mix(i, 0.5, i % 3, 1.5);
  return sum * 10 + Five(1, 2, 3, 4, 5);
})",
     ""},
    {"a function without locals and one called from a global's value", R"(
int g_Count;
void Bump()
{
  g_Count++;
}
int Twice(int v)
{
  return v * 2;
}
int main()
{
  g_Count = 0;
  for (int i = 0; i < 7; i++)
    Bump();
  return Twice(g_Count) + Twice(Twice(g_Count));
})",
     ""},
    {"string locals and arguments, which their frame owns", R"(
string Join(string a, string b)
{
  string both = a + b;
  return both;
}
int main()
{
  string s = "";
  for (int i = 0; i < 5; i++)
    s = Join(s, "ab");
  if (s == "ababababab")
    return 1;
  return 0;
})",
     ""},
    {"a vector argument", R"(
float Length2(vector v)
{
  return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
int main()
{
  vector v = "1 2 3";
  return Length2(v);
})",
     ""},
    {"recursion past the frame limit", R"(
int Down(int n)
{
  return Down(n + 1) + 1;
}
int main()
{
  return Down(0);
})",
     "Stack overflow"},
    {"calls until the time limit", R"(
int Step(int n)
{
  return n + 1;
}
int main()
{
  int n = 0;
  while (true)
    n = Step(n);
  return n;
})",
     "Script time limit exceeded"},
    {"division by zero in a callee", R"(
int Divide(int a, int b)
{
  return a / b;
}
int main()
{
  int sum = 0;
  for (int i = 3; i >= 0; i--)
    sum += Divide(12, i);
  return sum;
})",
     "Division by zero"},
};

struct DecodedScriptCalls : ::testing::Test {
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  uint64_t now = 0;

  // The limit is what ends the program that loops forever. The clock keeps the address of now, so
  // that member has to stay in place for as long as the context reads the time.
  DecodedScriptCalls() {
    context.SetClock(&SecondPerRead, &now);
    context.SetScriptTimeLimit(5);
  }

  // Both counters run on across programs, so each is read before and after and the difference
  // taken.
  Outcome Run(ScriptModule& module) {
    Outcome outcome;
    const uint32_t before = context.InstructionCount();
    const uint32_t callsBefore = context.CallCount();
    outcome.error = RunGlobal(context, module, "main");
    outcome.instructions = context.InstructionCount() - before;
    outcome.calls = context.CallCount() - callsBefore;
    if (Variable* const result = ResultOf(module, "main")) outcome.result = result->value.i;
    return outcome;
  }

  // Code of unknown size has no decoded form: every function then runs
  // from its words.
  static void SetSized(ScriptModule& module, bool sized, std::vector<uint32_t>& sizes) {
    // Call it with false first and then with true, passing the same vector: the first call saves
    // the sizes and zeroes them, the second puts them back. Two calls with false in a row would
    // save zeros over the real sizes.
    const std::vector<FunctionRecord*>& functions = module.Functions();
    // The second call finds the vector already at this length, so the saved sizes survive.
    sizes.resize(functions.size());
    for (size_t n = 0; n < functions.size(); ++n) {
      if (!sized) sizes[n] = functions[n]->codeBytes;
      functions[n]->codeBytes = sized ? sizes[n] : 0;
    }
  }
};

TEST_F(DecodedScriptCalls, RunAsTheWordsDo) {
  for (const CallProgram& program : kCallPrograms) {
    SCOPED_TRACE(program.name);
    const CompiledModule compiled =
        CompileSource(context, nullptr, {{"calls.c", program.text}}, true);
    for (const std::string& error : compiled.errors) ADD_FAILURE() << error;
    ASSERT_TRUE(compiled.ok);
    const Outcome fromForms = Run(*compiled.module);
    // A second run goes through what the first one resolved.
    const Outcome again = Run(*compiled.module);
    std::vector<uint32_t> sizes;
    // Applies to every function and not just main, because a callee left with its size could still
    // run from its decoded form.
    SetSized(*compiled.module, false, sizes);
    const Outcome fromWords = Run(*compiled.module);
    SetSized(*compiled.module, true, sizes);
    EXPECT_EQ(fromForms.error, program.error);
    // The first run is the measure for both others, so a difference in either one fails here.
    for (const Outcome* other : {&again, &fromWords}) {
      EXPECT_EQ(fromForms.error, other->error);
      EXPECT_EQ(fromForms.result, other->result);
      EXPECT_EQ(fromForms.instructions, other->instructions);
      EXPECT_EQ(fromForms.calls, other->calls);
    }
  }
}

// Uses the first program of the table, whose Fib(15) is 610, so reordering the table would break
// this test.
TEST_F(DecodedScriptCalls, ProfiledCallsAreTimedUnderTheirFrames) {
  const CompiledModule compiled =
      CompileSource(context, nullptr, {{"calls.c", kCallPrograms[0].text}}, true);
  ASSERT_TRUE(compiled.ok);
  // The unprofiled run comes first so that the calls are already resolved when profiling is
  // switched on; they must still take the timed way then.
  EXPECT_EQ(Run(*compiled.module).result, 610);
  FunctionRecord* const fib = compiled.module->FindFunction("Fib");
  ASSERT_NE(fib, nullptr);
  context.SetProfiling(true);
  const Outcome profiled = Run(*compiled.module);
  // Switched off before the checks, so that nothing after them runs profiled.
  context.SetProfiling(false);
  EXPECT_EQ(profiled.result, 610);
  EXPECT_GT(fib->profileTicks, 0u) << "a profiled run never takes the unprofiled call";
}

TEST_F(DecodedScriptCalls, CallsIntoAParentModuleReturnToTheCallersCode) {
  // Scaled reads g_Base, a global of its own module, while being called from another one.
  const CompiledModule parent = CompileSource(context, nullptr, {{"parent.c", R"(
int g_Base = 7;
int Scaled(int v, int by)
{
  int t = v * by;
  return t + g_Base;
})"}}, true);
  ASSERT_TRUE(parent.ok);
  // Compiled against the parent, which is how Scaled is found by name. Local calls it too, so
  // returns cross from the parent's code into two different functions of the child. The parent is
  // declared first and so is destroyed after the child.
  const CompiledModule child = CompileSource(context, parent.module, {{"child.c", R"(
int Local(int v)
{
  return Scaled(v, 3) - 1;
}
int main()
{
  int sum = 0;
  for (int i = 0; i < 10; i++)
    sum += Local(i) + Scaled(i, 2);
  return sum;
})"}}, true);
  for (const std::string& error : child.errors) ADD_FAILURE() << error;
  ASSERT_TRUE(child.ok);
  // sum over i of (3i + 7 - 1) + (2i + 7) = 5 * 45 + 130
  EXPECT_EQ(Run(*child.module).result, 355);
  EXPECT_EQ(Run(*child.module).result, 355);
}

}  // namespace
}  // namespace zrn::test
