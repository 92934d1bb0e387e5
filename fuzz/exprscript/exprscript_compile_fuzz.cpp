// Compiles arbitrary bytes as statements (whole text and block mode) and as
// one expression in a fresh interpreter. The compiler must never read
// outside the text, leave its cursor past the end, or keep a partial block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/exprscript/script_grammar.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  GameState state;
  RegisterScriptGrammar(state);
  const Ref<GameDataNamespace> space = new GameDataNamespace(&state, "fuzz");
  space->VarSet("hint", GameValue(1.0f), false);
  CompileAll(state, space.Get(), std::string(reinterpret_cast<const char*>(data), size));
  state.SetUsesDefaultNamespace(false);
  CompileAll(state, nullptr, std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
