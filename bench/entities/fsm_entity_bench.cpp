// One step of a configured state machine whose state has three function
// links ("false", "const" 0.3 and "const" 0.7 against the default 0.5
// threshold, the last taken back into the same state) beside the same
// decisions written as a C++ switch. These three answer from their
// parameters alone, so the loaded machine keeps their values; the same
// machine over "fsmFinished", which asks the entity, shows the step that
// calls its condition functions.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_fsm_functions.h"
#include "entities/fsm_entity.h"

namespace fsm_entity_bench {

namespace {

constexpr const char kMachines[] = R"(class CfgFSMs { class Bench {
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

// The links of Bench over an entity function: slot 5 and 6 hold no
// machine, so "1-fsmFinished" answers 0 and "fsmFinished" 1.
constexpr const char kCallingMachines[] = R"(class CfgFSMs { class Calls {
  initState = "A"; finalStates[] = {};
  class States {
    class A { name = "a"; class Init { function = "nothing"; parameters[] = {}; };
      class Links {
        class Never { priority = 3; to = "B"; class condition { function = "1-fsmFinished"; parameters[] = {5}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
        class Low { priority = 2; to = "B"; class condition { function = "1-fsmFinished"; parameters[] = {6}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
        class Stay { priority = 1; to = "A"; class condition { function = "fsmFinished"; parameters[] = {5}; threshold = 0; };
          class action { function = "nothing"; parameters[] = {}; }; };
      };
    };
    class B { name = "b"; class Init { function = "nothing"; parameters[] = {}; }; class Links {}; };
  };
}; };)";

struct Scene {
  ParamFile config;
  ParamFile callingConfig;
  Ref<FSMEntityType> type;
  Ref<FSMEntityType> callingType;
  Ref<Entity> entity;
};

void Parse(ParamFile& config, const char* text) {
  const std::string copy(text);
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(copy.data(), static_cast<int32_t>(copy.size())));
  config.ParseStream(in);
}

Scene& TheScene() {
  static Scene* const scene = [] {
    auto* made = new Scene();
    Parse(made->config, kMachines);
    made->type =
        new FSMEntityType(*made->config.FindEntry("CfgFSMs"), "Bench", EntityFSMConditions(),
                          EntityFSMActionsIn(), EntityFSMActionsOut());
    Parse(made->callingConfig, kCallingMachines);
    made->callingType =
        new FSMEntityType(*made->callingConfig.FindEntry("CfgFSMs"), "Calls",
                          EntityFSMConditions(), EntityFSMActionsIn(), EntityFSMActionsOut());
    made->entity = new Entity(nullptr, nullptr, CreationRecord{});
    return made;
  }();
  return *scene;
}

void FSMEntityUpdate(benchmark::State& state) {
  Scene& scene = TheScene();
  FSMEntity machine(scene.type.Get());
  for (auto _ : state) benchmark::DoNotOptimize(machine.Update(*scene.entity));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FSMEntityUpdate);

void FSMEntityUpdateCallingConditions(benchmark::State& state) {
  Scene& scene = TheScene();
  FSMEntity machine(scene.callingType.Get());
  for (auto _ : state) benchmark::DoNotOptimize(machine.Update(*scene.entity));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FSMEntityUpdateCallingConditions);

// The same three tests and the switch back into the state, by hand.
void SwitchStatement(benchmark::State& state) {
  int32_t current = 0;
  float threshold = 0.5f;
  float values[3] = {0.0f, 0.3f, 0.7f};
  const int32_t targets[3] = {1, 1, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(threshold);
    benchmark::DoNotOptimize(values);
    bool finished = false;
    switch (current) {
      case 0:
        for (int i = 0; i < 3; ++i) {
          if (threshold <= values[i]) {
            current = targets[i];
            break;
          }
        }
        break;
      default:
        finished = current < 0;
        break;
    }
    benchmark::DoNotOptimize(finished);
    benchmark::DoNotOptimize(current);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SwitchStatement);

}  // namespace

}  // namespace fsm_entity_bench
