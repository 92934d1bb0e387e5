// Loads arbitrary bytes as the saved state of a scheduled script of the
// game's interpreter (text or binarized archive, chosen by the first byte's
// lowest bit) in both passes, and resumes what loaded for a few short
// slices. The interpreter has the game's types, tables and call-stack kinds
// ("sleep", "uisleep"), so a saved game can hold sleeping frames and code
// that calls any game command. Loading must check every frame before it
// runs, and the slices must leave no context open and no machine running.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "fuzz/support/fuzz_entry.h"

namespace saved_game_script_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

GameState& GameInterpreter() {
  static GameState& state = []() -> GameState& {
    RegisterGameScriptCommands();
    return GlobalGameState();
  }();
  return state;
}

void Load(GameState& state, const char* data, size_t size, bool binarized, ScriptVM& script) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return;
  load.SetParam(&state, kArchiveGameStateParam);
  state.SetCurrentNamespace(&DefaultNamespace());
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    if (load.SerializeObject("script", script, 0) != LSOK) break;
  }
  ParamArchive::ClearErrorContext();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(saved_game_script_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  SetLogsSilenced(true);
  GameState& state = GameInterpreter();
  const int contexts = state.ContextDepth();
  const Ref<GameDataNamespace> current = state.CurrentNamespace();
  {
    const Ref<ScriptVM> script = new ScriptVM(state);
    Load(state, reinterpret_cast<const char*>(data + 1), size - 1, (data[0] & 1) != 0, *script);
    for (int slice = 0; slice < 3; ++slice) {
      if (script->Simulate(0.002f)) break;
      Check(state.ContextDepth() == contexts);
      Check(state.CurrentVM() == nullptr);
    }
  }
  // The global interpreter outlives the run: no error, namespace or
  // variable of one input reaches the next.
  state.SetError(EvalOK, SourceDocPos());
  state.SetCurrentNamespace(current.Get());
  Check(state.ContextDepth() == contexts);
  DefaultNamespace().Reset();
  return 0;
}

}  // namespace saved_game_script_fuzz
