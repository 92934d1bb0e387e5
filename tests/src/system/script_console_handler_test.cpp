#include "src/system/script_console_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace zrn {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class FakeVariable final : public ScriptConsoleVariable {
 public:
  explicit FakeVariable(bool isString) : isString_(isString) {}
  bool IsStringType() const override { return isString_; }
  bool Assign(const ConsoleToken& token) override {
    if (isString_) {
      if (!token.quoted) return false;  // the handler must mark bare words as strings
      value = token.text;
      return true;
    }
    char* end = nullptr;
    const long number = std::strtol(token.text.c_str(), &end, 10);
    if (token.quoted || end == token.text.c_str() || *end != '\0') return false;
    value = std::to_string(number);
    return true;
  }
  std::string ValueText() const override { return value; }
  std::string value;

 private:
  bool isString_;
};

class FakeFunction final : public ScriptConsoleFunction {
 public:
  explicit FakeFunction(std::vector<bool> stringParameters)
      : stringParameters_(std::move(stringParameters)) {}
  size_t ParameterCount() const override { return stringParameters_.size(); }
  bool IsStringParameter(size_t index) const override { return stringParameters_[index]; }
  bool SetArgument(size_t index, const ConsoleToken& token) override {
    arguments.push_back((token.quoted ? "s:" : "w:") + token.text);
    return true;
  }
  void Call() override { ++calls; }
  std::vector<std::string> arguments;
  int calls = 0;

 private:
  std::vector<bool> stringParameters_;
};

class FakeModule final : public ScriptConsoleModule {
 public:
  ScriptConsoleVariable* FindGlobalVariable(const std::string& name) override {
    const auto found = variables.find(name);
    return found != variables.end() ? found->second.get() : nullptr;
  }
  ScriptConsoleFunction* FindGlobalFunction(const std::string& name) override {
    const auto found = functions.find(name);
    return found != functions.end() ? found->second.get() : nullptr;
  }
  std::map<std::string, std::unique_ptr<FakeVariable>> variables;
  std::map<std::string, std::unique_ptr<FakeFunction>> functions;
};

class FakeContext final : public EngineScriptContext {
 public:
  void SetFrameTime(double) override {}
  void ResetFrameCounters() override {}
  void SetProfiling(bool) override {}
  void SetDebuggerHost(const std::string&) override {}
  void RegisterEngineTypes() override {}
  std::vector<ScriptConsoleModule*> ConsoleModules() override { return {&root, &child}; }
  FakeModule root;
  FakeModule child;
};

class ScriptConsole : public ::testing::Test {
 protected:
  ScriptConsole() {
    SetLogsSilenced(false);
    context_.root.variables["greeting"] = std::make_unique<FakeVariable>(true);
    context_.root.variables["greeting"]->value = "hi";
    context_.child.variables["count"] = std::make_unique<FakeVariable>(false);
    context_.child.functions["add"] =
        std::make_unique<FakeFunction>(std::vector<bool>{false, true});
  }
  ~ScriptConsole() override { SetLogsSilenced(silenced_); }

  bool Run(const char* line) { return handler_.OnEvent(ConsoleEvent(line)) != 0; }

  const bool silenced_ = LogsSilenced();
  FakeContext context_;
  ScriptConsoleHandler handler_{nullptr, &context_};
  RecordingFrameFunctions report_;
};

TEST_F(ScriptConsole, ABareWordSetsAStringVariableWhichIsThenPrinted) {
  EXPECT_TRUE(Run("greeting hello"));
  EXPECT_EQ(context_.root.variables["greeting"]->value, "hello");
  EXPECT_TRUE(report_.Contains(Slot::LstF, "hello"));
  EXPECT_TRUE(Run("greeting \"quoted words\""));
  EXPECT_EQ(context_.root.variables["greeting"]->value, "quoted words");
}

TEST_F(ScriptConsole, TheChildModulesAreAskedAfterTheRoot) {
  EXPECT_TRUE(Run("count 12"));
  EXPECT_EQ(context_.child.variables["count"]->value, "12");
  report_.Clear();
  EXPECT_TRUE(Run("count twelve")) << "a failed parse is still accepted";
  EXPECT_EQ(context_.child.variables["count"]->value, "12");
  EXPECT_TRUE(report_.Contains(Slot::LstF, "Can't set variable"));
}

TEST_F(ScriptConsole, FunctionsTakeTheirParametersAndIgnoreExtraWords) {
  EXPECT_TRUE(Run("add 1 word 3 4"));
  const FakeFunction& add = *context_.child.functions["add"];
  EXPECT_EQ(add.calls, 1);
  EXPECT_EQ(add.arguments, (std::vector<std::string>{"w:1", "s:word"}));
}

TEST_F(ScriptConsole, UnknownCommandsEmptyLinesAndOtherEventsAreNotRun) {
  EXPECT_FALSE(Run("nothing here"));
  EXPECT_FALSE(Run("   "));
  EXPECT_EQ(handler_.OnEvent(SignStatusEvent("greeting x")), 0);
  EXPECT_EQ(context_.root.variables["greeting"]->value, "hi");
  ScriptConsoleHandler withoutContext;
  EXPECT_EQ(withoutContext.OnEvent(ConsoleEvent("greeting x")), 0)
      << "no script context: no command is accepted";
}

}  // namespace
}  // namespace zrn
