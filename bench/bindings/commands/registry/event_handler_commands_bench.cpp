// addEventHandler then removeEventHandler on one entity beside inserting
// a handler under a fresh id into a Lua 5.4 table and removing it again: a
// loop of 10^5 in each.

#include <benchmark/benchmark.h>

#include "bench/bindings/commands/registry/script_loops.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"

namespace event_handler_commands_bench {
namespace {

// Times registering and removing one handler on a single entity through the script interpreter,
// against storing and clearing one entry in a Lua table. Both programs spell out their loop count
// of 100000, which must match this constant for the item rate to be right.
constexpr int kSteps = 100000;

GameState& EventHandlerCommandsState() {
  // The static's initialiser runs once, so later calls return the interpreter without registering
  // the commands again.
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

void OursAddRemoveEventHandler(benchmark::State& state) {
  // Declared before the entity, so it is destroyed after it.
  WorldScriptObjects objects;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> unit(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  GameState& interpreter = EventHandlerCommandsState();
  interpreter.VarSet("benchUnit", GameValueFromWorldObject(unit.Get()), false, false, &DefaultNamespace());
  // The expected 99999 is the last of 100000 ids counted from 0, so removing a handler must not
  // free its id for the next add.
  script_loops::RunOurs(state, interpreter,
                        "_id = -1; for \"_i\" from 1 to 100000 do {"
                        "_id = benchUnit addEventHandler [\"Killed\", \"hint 'x'\"];"
                        "benchUnit removeEventHandler [\"Killed\", _id]};"
                        "_id",
                        "99999", kSteps);
  // Empties the global variable while the entity still exists.
  interpreter.VarSet("benchUnit", GameValue(), false, false, &DefaultNamespace());
}
BENCHMARK(OursAddRemoveEventHandler)->Unit(benchmark::kMillisecond);

void LuaInsertRemove(benchmark::State& state) {
  // The "or" forms keep both globals between runs in one Lua state, so ids go on rising.
  script_loops::RunLua(state,
                       "handlers = handlers or {}\n"
                       "nextId = nextId or 0\n"
                       "local id\n"
                       "for i = 1, 100000 do id = nextId; nextId = nextId + 1; handlers[id] = \"hint 'x'\"; "
                       "handlers[id] = nil end\n"
                       "return id",
                       kSteps);
}
BENCHMARK(LuaInsertRemove)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace event_handler_commands_bench
