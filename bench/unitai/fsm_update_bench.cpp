// One update of a scripted state machine whose state has three links with
// constant conditions ("false", "false" and "true", the last taken back
// into the same state, which runs its empty init again) beside one step of
// the configured entity machine with the same three decisions over
// constant functions.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_fsm_functions.h"
#include "entities/fsm_entity.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "unitai/fsm/fsm_scripted_machine.h"

namespace fsm_update_bench {

namespace {

// State B is there so that the two links whose condition is "false" have a target. With Stay
// leading back to A and finalStates empty, the machine neither moves on nor finishes, so each
// iteration does the same work.
constexpr const char kScripted[] = R"(class FSM { fsmName = "Bench"; initState = "A"; finalStates[] = {};
  class States {
    class A { name = "a"; init = ""; class Links {
      class Never { priority = 3; to = "B"; condition = "false"; action = ""; };
      class Low { priority = 2; to = "B"; condition = "false"; action = ""; };
      class Stay { priority = 1; to = "A"; condition = "true"; action = ""; };
    }; };
    class B { name = "b"; init = ""; class Links {}; };
  };
};)";

// State names, link priorities and targets mirror kScripted; change both together or the two
// timings stop being comparable. TheScene looks up CfgFSMs and Bench by name.
constexpr const char kEntityMachines[] = R"(class CfgFSMs { class Bench {
  initState = "A"; finalStates[] = {};
  class States {
    class A { name = "a"; class Init { function = "nothing"; parameters[] = {}; };
      class Links {
        class Never { priority = 3; to = "B"; class condition { function = "false"; parameters[] = {}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
        class Low { priority = 2; to = "B"; class condition { function = "const"; parameters[] = {0.3}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
        class Stay { priority = 1; to = "A"; class condition { function = "const"; parameters[] = {0.7}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
      };
    };
    class B { name = "b"; class Init { function = "nothing"; parameters[] = {}; }; class Links {}; };
  };
}; };)";

struct Scene {
  ParamFile config;
  Ref<FSMEntityType> entityType;
  Ref<Entity> entity;
  Ref<FSMScriptedType> scriptedType;
  Ref<GameDataNamespace> space;
};

// Built on the first call and shared by both benchmarks, so neither pays for parsing in its timed
// loop. The scene is held by a plain pointer and is not deleted, so its references are not
// released during static destruction.
Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    // The stream gets a pointer and a length into this string, so the string is declared first and
    // outlives it.
    const std::string copy(kEntityMachines);
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(copy.data(), static_cast<int32_t>(copy.size())));
    made->config.ParseStream(in);
    // Has to follow the parse, because FindEntry looks up the class just read.
    made->entityType =
        new FSMEntityType(*made->config.FindEntry("CfgFSMs"), "Bench", EntityFSMConditions(),
                          EntityFSMActionsIn(), EntityFSMActionsOut());
    made->entity = new Entity(nullptr, nullptr, CreationRecord{});
    made->scriptedType = FSMScriptedType::FromText(RString("bench.fsm"), kScripted);
    made->space = new GameDataNamespace(&GlobalGameState(), "bench");
    return made;
  }();
  return *scene;
}

void FSMScriptedUpdate(benchmark::State& state) {
  Scene& scene = TheScene();
  // Made outside the loop: construction is not timed, and each update starts from the state the
  // previous one left.
  FSMScriptedMachine machine(scene.scriptedType, scene.space.Get(), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(machine.Update(nullptr));
  // One item is one update, so the reported items per second are updates per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FSMScriptedUpdate);

void FSMEntityUpdate(benchmark::State& state) {
  Scene& scene = TheScene();
  // One machine serves the whole run here too, keeping its setup out of the measurement.
  FSMEntity machine(scene.entityType.Get());
  for (auto _ : state) benchmark::DoNotOptimize(machine.Update(*scene.entity));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FSMEntityUpdate);

}  // namespace

}  // namespace fsm_update_bench
