// Loads arbitrary bytes as the saved state of a scheduled script (text or
// binarized archive, chosen by the first byte's lowest bit) in both passes,
// and resumes what loaded for a few short slices. Loading must check every
// frame before it runs; the slices must leave no context open and no
// machine running. Each input runs on a thread of a worker's small stack:
// nested code a saved state holds must stop at its limits there. The
// interpreter knows the game's value types, so saved variables may hold
// objects, sides, configuration entries, scripts, AI targets and team
// members, resolved against a small world of its own.
// Seeds: exprscript_script_state_fuzz_seeds/, written by the saved-state tests
// (VORN_WRITE_FUZZ_SEEDS).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "bindings/commands/values/game_value_types.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/small_stack_run.h"
#include "tests/exprscript/machine_commands.h"

namespace exprscript_script_state_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class FuzzObject final : public ScriptObject {
 public:
  explicit FuzzObject(ScriptNetworkId id) : id_(id) {}
  RString GetDebugName() const override { return "fuzz object"; }
  ScriptNetworkId GetNetworkId() const override { return id_; }

 private:
  ScriptNetworkId id_;
};

// Two objects to find by network id and two scheduled scripts, one of which
// may not be saved.
class FuzzWorld final : public GameObjectLinks, public ScheduledScriptList {
 public:
  explicit FuzzWorld(GameState& state)
      : objects_{new FuzzObject({1, 1}), new FuzzObject({2, 0x100000000LL})},
        scripts_{new ScriptVM(state), new ScriptVM(state)} {
    scripts_[1]->Context().DisableSerialization();
  }
  ScriptObject* FindByNetworkId(const ParamArchive&, const ScriptNetworkId& id) override {
    for (const Ref<FuzzObject>& object : objects_) {
      if (object->GetNetworkId() == id) return object.Get();
    }
    return nullptr;
  }
  int Count() const override { return 2; }
  ScriptVM* At(int index) const override {
    return index >= 0 && index < 2 ? scripts_[index].Get() : nullptr;
  }

 private:
  Ref<FuzzObject> objects_[2];
  Ref<ScriptVM> scripts_[2];
};

void FillGameConfiguration() {
  static const char kText[] = "class CfgVehicles { class Car { speed = 10; }; };";
  QIStrStream in(kText, static_cast<int32_t>(sizeof kText - 1));
  GlobalConfig().ParseStream(in);
}

struct Interpreter {
  Interpreter() : space(new GameDataNamespace(&state, "fuzz")), world(state) {
    machine_commands::Register(state);
    for (int i = 0; i < kGameTypeCount; ++i) state.NewType(GameTypeInfoAt(i));
    InstallGameObjectLinks(&world);
    InstallScheduledScriptList(&world);
    FillGameConfiguration();
  }
  GameState state;
  Ref<GameDataNamespace> space;
  FuzzWorld world;
};

Interpreter& TheInterpreter() {
  static Interpreter* const interpreter = new Interpreter();
  return *interpreter;
}

void Load(GameState& state, GameDataNamespace* space, const char* data, size_t size, bool binarized,
          ScriptVM& script) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, binarized)) return;
  load.SetParam(&state, kArchiveGameStateParam);
  state.SetCurrentNamespace(space);
  for (int pass = 1; pass <= 2; ++pass) {
    load.SetPass(pass);
    if (load.SerializeObject("script", script, 0) != LSOK) break;
  }
  ParamArchive::ClearErrorContext();
}

void TestState(const uint8_t* data, size_t size) {
  Interpreter& interpreter = TheInterpreter();
  GameState& state = interpreter.state;
  const int contexts = state.ContextDepth();
  const Ref<GameDataNamespace> current = state.CurrentNamespace();
  {
    const Ref<ScriptVM> script = new ScriptVM(state);
    Load(state, interpreter.space.Get(), reinterpret_cast<const char*>(data + 1), size - 1,
         (data[0] & 1) != 0, *script);
    for (int slice = 0; slice < 3; ++slice) {
      if (script->Simulate(0.002f)) break;
      Check(state.ContextDepth() == contexts);
      Check(state.CurrentVM() == nullptr);
    }
    Check(state.GetLastErrorCode() == EvalOK);
  }
  // A loaded With frame makes its namespace current for its life and gives
  // back the one it found when it goes.
  state.SetCurrentNamespace(current.Get());
  Check(state.ContextDepth() == contexts);
  interpreter.space->Reset();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(exprscript_script_state_fuzz, TestOneInput)(const uint8_t* data,
                                                                           size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  SetLogsSilenced(true);
  vorn::fuzz::RunOnSmallStack([data, size] { TestState(data, size); });
  return 0;
}

}  // namespace exprscript_script_state_fuzz
