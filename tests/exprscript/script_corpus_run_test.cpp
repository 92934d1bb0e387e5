// The sample scripts run end to end on the core language: each file's
// outcome (the lines it showed, its variables with their text forms, the
// error it stopped with) must equal the expected results written next to
// it, in "<name>.expected".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "tests/support/source_tree.h"

namespace {

std::string ReadScriptFile(const std::string& name) {
  return vorn::test::ReadSourceFile("tests/exprscript/scripts/" + name);
}

// What the stand-ins for the game's commands saw, in order.
std::vector<std::string>* gShown = nullptr;

// The game's "hint" shows a text; here it is recorded.
GameValue Hint(GameState*, const GameValue& text) {
  if (gShown != nullptr) gShown->push_back("hint " + std::string(text.GetString().CStr()));
  return {};
}

// The game's "spawn" starts a scheduled script; here the start is recorded
// and the handle is the code's arguments.
GameValue Spawn(GameState*, const GameValue& arguments, const GameValue& code) {
  if (gShown != nullptr) {
    gShown->push_back("spawn " + std::string(arguments.GetText().CStr()) + " " +
                      code.GetText().CStr());
  }
  return arguments;
}

class ScriptCorpusRunTest : public ::testing::Test {
 protected:
  ScriptCorpusRunTest() {
    static const UnaryOperatorInfo kUnary[] = {
        {GameNothing, "hint", Hint, GameString, "text"},
    };
    static const BinaryOperatorInfo kBinary[] = {
        {GameAny, "spawn", 6, Spawn, GameAny, GameCode, "arguments", "code"},
    };
    state_.NewFunctions(kUnary, 1);
    state_.NewOperators(kBinary, 1);
    gShown = &shown_;
  }
  ~ScriptCorpusRunTest() override { gShown = nullptr; }

  // The outcome of one file as the expected files write it.
  std::string Outcome(const std::string& file, bool withNamespace) {
    const std::string text = ReadScriptFile(file);
    EXPECT_FALSE(text.empty()) << file;
    // Each file starts with no variables of either kind.
    const Ref<GameDataNamespace> space(new GameDataNamespace(&state_, "corpus"));
    state_.SetUsesDefaultNamespace(withNamespace);
    GameVarSpace locals;
    const uint32_t handle = state_.BeginContext(&locals);
    const GameValue result = state_.EvaluateMultiple(
        text.c_str(), nullptr, withNamespace ? space.Get() : nullptr, file.c_str(), file.c_str());
    const GameEvaluator& context = state_.CurrentContext();
    std::string outcome;
    for (const std::string& line : shown_) outcome += line + "\n";
    outcome += Variables(locals.Variables());
    outcome += Variables(space->Variables());
    outcome += "result " + std::string(result.GetText().CStr()) + "\n";
    if (context.errorCode != EvalOK) {
      outcome += "error " + std::string(EvalErrorName(context.errorCode)) + " line " +
                 std::to_string(context.errorPosition.sourceLine) + "\n";
    }
    state_.EndContext(handle);
    return outcome;
  }

  // "name = text" for every variable, sorted by name.
  static std::string Variables(const GameVarTable& table) {
    std::vector<std::string> lines;
    table.ForEach([&](const GameVariable& variable) {
      lines.push_back(std::string(variable.name.CStr()) + " = " + variable.value.GetText().CStr());
    });
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  GameState state_;
  std::vector<std::string> shown_;
};

TEST_F(ScriptCorpusRunTest, EachScriptGivesItsExpectedResults) {
  struct Script {
    const char* file;
    // False: run without a namespace, where global names cannot compile.
    bool withNamespace = true;
  };
  const Script scripts[] = {
      {"assignments.sqf"},         {"operators.sqf"},
      {"unary_arrays.sqf"},        {"strings_numbers.sqf"},
      {"code_blocks.sqf"},         {"separators.sqf"},
      {"control_flow.sqf"},        {"switch_try.sqf"},
      {"line_directives.sqf"},     {"error_num.sqf"},
      {"error_bad_var.sqf"},       {"error_closeb.sqf"},
      {"error_open_brackets.sqf"}, {"error_close_brackets.sqf"},
      {"error_open_braces.sqf"},   {"error_close_braces.sqf"},
      {"error_semicolon.sqf"},     {"error_quote.sqf"},
      {"error_single_quote.sqf"},  {"error_unexpected_closeb.sqf"},
      {"error_handled.sqf"},       {"error_namespace.sqf", false},
  };
  for (const Script& script : scripts) {
    shown_.clear();
    const char* const file = script.file;
    const std::string name(file);
    const std::string expectedFile = name.substr(0, name.size() - 4) + ".expected";
    const std::string expected = ReadScriptFile(expectedFile);
    const std::string actual = Outcome(name, script.withNamespace);
    EXPECT_EQ(actual, expected) << file;
  }
}

}  // namespace
