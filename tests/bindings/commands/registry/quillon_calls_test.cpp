// callFunction and callMethod into a small compiled Quillon module: how
// arguments reach typed parameters, what results come back, and the calls
// that are refused.

#include "bindings/commands/handlers/quillon_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace vorn::test {
namespace {

// Each test evaluates script text that calls into this module and compares the answer. All
// functions but the last hand back their one argument, so a result shows what reached the
// parameter. SetUp compiles the text in the fixture's own context and installs the module where
// the commands look for it; TearDown puts the earlier modules and context back.
constexpr const char* kModule =
    "float Float(float x) { return x; }\n"
    "int Int(int x) { return x; }\n"
    "string Text(string s) { return s; }\n"
    "vector Vector(vector v) { return v; }\n"
    "bool Truth(bool b) { return b; }\n"
    "void Nothing() { }\n";

// Both lookups answer with one pointer, so a call finds the module whichever of the two it asks. A
// test may set the pointer to null to take the module away.
class FixtureModules final : public QuillonCallModules {
 public:
  zrn::ScriptModule* GameModule() override { return module; }
  zrn::ScriptModule* WorldModule() override { return module; }
  zrn::ScriptModule* module = nullptr;
};

class QuillonCallsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    previousContext_ = zrn::ScriptContext::Current();
    // The context is made current before the compile, and the old pointer is kept for TearDown.
    zrn::ScriptContext::SetCurrentContext(&context_);
    compiled_ = zrn::test::CompileSource(context_, nullptr, {{"calls.c", kModule}});
    ASSERT_TRUE(compiled_.ok) << (compiled_.errors.empty() ? "" : compiled_.errors.front());
    modules_.module = compiled_.module;
    previousModules_ = InstallQuillonCallModules(&modules_);
  }
  // The installed pointers refer to members of this fixture, so they are replaced before the
  // members are destroyed.
  void TearDown() override {
    InstallQuillonCallModules(previousModules_);
    zrn::ScriptContext::SetCurrentContext(previousContext_);
    GameCommandsTest::TearDown();
  }

  // Declared ahead of the compiled module, so it is destroyed after it.
  zrn::ScriptContext context_{zrn::CreateStaticBuffer(1 << 20, false)};
  zrn::test::CompiledModule compiled_;
  FixtureModules modules_;

 private:
  zrn::ScriptContext* previousContext_ = nullptr;
  QuillonCallModules* previousModules_ = nullptr;
};

TEST_F(QuillonCallsTest, ArgumentsReachParametersOfTheirKind) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"callFunction [\"Float\", true]", "1"},
      {"callFunction [\"Float\", 2.5]", "2.5"},
      {"callFunction [\"Int\", 2.7]", "2"},
      {"callFunction [\"Int\", -2.7]", "-2"},
      {"callFunction [\"Int\", false]", "0"},
      {"callFunction [\"Text\", \"abc\"]", "\"abc\""},
      {"callFunction [\"Vector\", [1, 2, 3]]", "[1,2,3]"},
      {"callFunction [\"Truth\", true]", "true"},
  };
  // Int drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2, where rounding down would
  // give -3.
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.call), c.result) << c.call;
    EXPECT_EQ(Error(), EvalOK) << c.call;
  }
}

// A value of another kind leaves the slot as the last call left it.
TEST_F(QuillonCallsTest, AValueThatDoesNotFitLeavesTheParameter) {
  // The order matters: each good call fills the slot that the bad call after it reads back. The
  // number 5 is not turned into text, and two numbers do not make a vector.
  EXPECT_EQ(Text("callFunction [\"Text\", \"kept\"]"), "\"kept\"");
  EXPECT_EQ(Text("callFunction [\"Text\", 5]"), "\"kept\"");
  EXPECT_EQ(Text("callFunction [\"Vector\", [4, 5, 6]]"), "[4,5,6]");
  EXPECT_EQ(Text("callFunction [\"Vector\", [1, 2]]"), "[4,5,6]");
  EXPECT_EQ(Text("callFunction [\"Float\", 3]"), "3");
  EXPECT_EQ(Text("callFunction [\"Float\", \"x\"]"), "3");
}

TEST_F(QuillonCallsTest, AVoidFunctionAndRefusedCallsGiveNothing) {
  EXPECT_TRUE(Run("callFunction [\"Nothing\"]").IsNilOrEmpty());
  EXPECT_TRUE(Run("callFunction [\"Missing\"]").IsNilOrEmpty());
  EXPECT_EQ(Error(), EvalOK);
  Run("callFunction []");
  EXPECT_EQ(Error(), EvalDim);
  Run("callFunction [1]");
  EXPECT_EQ(Error(), EvalType);
  // No object, no call, no error.
  EXPECT_TRUE(Run("objNull callMethod [\"Float\", 1]").IsNilOrEmpty());
  EXPECT_EQ(Error(), EvalOK);
  // Float exists in the compiled module, but with no module to search the call gives nothing.
  modules_.module = nullptr;
  EXPECT_TRUE(Run("callFunction [\"Float\", 1]").IsNilOrEmpty());
}

}  // namespace
}  // namespace vorn::test
