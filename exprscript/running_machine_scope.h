#pragma once
// Makes a machine the interpreter's running one and a namespace its current
// one for a scope, and gives the previous ones back at its end.

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/vm_context.h"

class RunningMachineScope {
 public:
  RunningMachineScope(GameState& state, VMContext& vm, GameDataNamespace* space, RString scriptName)
      : state_(state),
        previousVM_(state.CurrentVM()),
        previousName_(state.RunningScriptName()),
        previousNamespace_(state.CurrentNamespace()) {
    state.SetCurrentNamespace(space);
    state.SetCurrentVM(&vm, std::move(scriptName));
  }
  ~RunningMachineScope() {
    state_.SetCurrentVM(previousVM_, previousName_);
    state_.SetCurrentNamespace(previousNamespace_.Get());
  }
  RunningMachineScope(const RunningMachineScope&) = delete;
  RunningMachineScope& operator=(const RunningMachineScope&) = delete;

 private:
  GameState& state_;
  VMContext* const previousVM_;
  const RString previousName_;
  const Ref<GameDataNamespace> previousNamespace_;
};
