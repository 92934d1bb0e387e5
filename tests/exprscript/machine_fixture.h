#pragma once
// An interpreter with the test command set, a namespace of its own, a
// context with local variables, and error texts that show their arguments.

#include <gtest/gtest.h>

#include <string>

#include "banks/stringtable/stringtable_set.h"
#include "banks/streams/input_stream.h"
#include "exprscript/call_stack_items.h"
#include "exprscript/eval_interrupt.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/vm_context.h"
#include "tests/exprscript/machine_commands.h"

// Fires at the first `after` checks' end: every check from then on.
class CountingInterrupt final : public IEvalInterrupt {
 public:
  explicit CountingInterrupt(int after) : after_(after) {}
  bool Check() override { return ++checks_ > after_; }
  int Checks() const { return checks_; }

 private:
  int after_;
  int checks_ = 0;
};

class MachineFixture : public ::testing::Test {
 protected:
  MachineFixture() : space_(new GameDataNamespace(&state_, "machine test")) {
    static const char kTexts[] =
        "\"LANGUAGE\",\"English\"\n"
        "\"STR_EVAL_GEN\",\"Generic error\"\n"
        "\"STR_EVAL_TYPESCALAR\",\"Number\"\n"
        "\"STR_EVAL_TYPEBOOL\",\"Bool\"\n"
        "\"STR_EVAL_TYPESTRING\",\"String\"\n"
        "\"STR_EVAL_TYPEARRAY\",\"Array\"\n"
        "\"STR_EVAL_TYPE\",\"Type %s, expected %s\"\n"
        "\"STR_EVAL_VAR\",\"Undefined variable %s\"\n"
        "\"STR_EVAL_UNHANDLED_EXCEPTION\",\"Unhandled exception: %s\"\n"
        "\"STR_EVAL_STACK OVERFLOW\",\"Stack overflow\"\n";
    QIStrStream in(kTexts, static_cast<int32_t>(sizeof kTexts - 1));
    TheStringtables().Load("machine_test", in, 1.0f, true, StringtableForm::Text);
    machine_commands::Register(state_);
    handle_ = state_.BeginContext(&locals_);
  }
  ~MachineFixture() override {
    state_.EndContext(handle_);
    TheStringtables().Unload("machine_test");
  }

  // Clears the error the context keeps from the last run first.
  GameValue Run(const char* text) {
    state_.SetError(EvalOK);
    return state_.EvaluateMultiple(text, nullptr, space_.Get(), "test", "test.sqf");
  }
  // The result's text form, or "error <code>".
  std::string Result(const char* text) {
    const GameValue result = Run(text);
    if (state_.GetLastErrorCode() != EvalOK) {
      return "error " + std::to_string(state_.GetLastErrorCode());
    }
    return result.GetText().CStr();
  }
  GameValue Global(const char* name) const {
    GameValue value;
    space_->VarGet(name, value);
    return value;
  }

  // A script as the scheduler runs it: may suspend, reads of undefined
  // variables are errors, and the loop opens every frame's context.
  void Prepare(VMContext& vm, const char* text) {
    vm.canSuspend = true;
    vm.quiet = false;
    const SourceDoc doc(text, "script.sqf");
    vm.PushItem(Ref<CallStackItem>(new CallStackItemSimple(
        FrameOrigin{nullptr, nullptr, vm.Serializes()}, 0, state_, doc, true, space_.Get())));
  }
  bool Slice(VMContext& vm, IEvalInterrupt& interrupt) {
    GameDataNamespace* const previous = state_.CurrentNamespace();
    state_.SetCurrentNamespace(space_.Get());
    state_.SetCurrentVM(&vm, "script");
    const bool finished = vm.EvaluateCore(state_, -1, interrupt);
    state_.SetCurrentVM(nullptr);
    state_.SetCurrentNamespace(previous);
    return finished;
  }

  GameState state_;
  Ref<GameDataNamespace> space_;
  GameVarSpace locals_;
  uint32_t handle_ = 0;
};
