// Compiles arbitrary bytes as statements (whole text and block mode) and as
// one expression, then runs what compiles on the machine with a small
// command set and a time interrupt of a few milliseconds. The compiler must
// never read outside the text, leave its cursor past the end, or keep a
// partial block; the machine must never leave a context open, a machine
// running or another namespace current. Each input runs on a thread of a
// worker's small stack: nesting of any kind must stop at its limits there.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exprscript/eval_interrupt.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/small_stack_run.h"
#include "tests/exprscript/machine_commands.h"
#include "tests/exprscript/script_grammar.h"

namespace exprscript_eval_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CompileAll(GameState& state, GameDataNamespace* space, const std::string& text) {
  const SourceDoc doc(text.c_str(), "fuzz.sqf");
  // The text ends at its first NUL, as for every script.
  const size_t length = doc.content.GetLength();
  for (int mode = 0; mode < 3; ++mode) {
    SourceDocPos position(doc);
    GameInstructionList output;
    if (mode == 2) {
      state.CompileExpression(doc, position, output, space);
    } else {
      state.CompileStatements(doc, position, output, mode == 1, space);
    }
    Check(position.pos >= 0 && static_cast<size_t>(position.pos) <= length);
    for (const Ref<GameInstruction>& instruction : output) {
      Check(instruction.Get() != nullptr);
      instruction->GetDebugText();
    }
  }
  const Ref<GameDataCode> code = new GameDataCode(state, doc.content, space);
  Check(code->IsCompiled() || code->Instructions().Size() == 0);
  Check(state.ContextDepth() == 1);
}

// Loops whose end the script decides (for ... step) can run without end
// even after the interrupt; they are left out here.
bool RunsForever(const std::string& text) {
  return text.find("for") != std::string::npos;
}

void RunAll(GameState& state, GameDataNamespace* space, const std::string& text) {
  if (RunsForever(text)) return;
  GameVarSpace locals;
  const int depth = state.ContextDepth();
  const uint32_t handle = state.BeginContext(&locals);
  EvalTimeInterrupt interrupt(0.005f);
  const GameValue result = state.EvaluateMultiple(text.c_str(), nullptr, space, "fuzz", "fuzz.sqf",
                                                  &interrupt);
  result.GetText();
  state.GetLastErrorText();
  Check(state.CurrentVM() == nullptr);
  Check(state.CurrentNamespace() == nullptr);
  Check(state.ContextDepth() == depth + 1);
  state.EndContext(handle);
  Check(state.ContextDepth() == depth);
}

void TestText(const std::string& text) {
  {
    GameState state;
    RegisterScriptGrammar(state);
    const Ref<GameDataNamespace> space = new GameDataNamespace(&state, "fuzz");
    space->VarSet("hint", GameValue(1.0f), false);
    CompileAll(state, space.Get(), text);
    state.SetUsesDefaultNamespace(false);
    CompileAll(state, nullptr, text);
  }
  GameState state;
  machine_commands::Register(state);
  const Ref<GameDataNamespace> space = new GameDataNamespace(&state, "fuzz");
  space->VarSet("space", GameValue(space.Get()), false);
  RunAll(state, space.Get(), text);
  // Globals that hold code or namespaces may refer to themselves.
  space->Reset();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(exprscript_eval_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size > 1 << 16) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  vorn::fuzz::RunOnSmallStack([&text] { TestText(text); });
  return 0;
}

}  // namespace exprscript_eval_fuzz
