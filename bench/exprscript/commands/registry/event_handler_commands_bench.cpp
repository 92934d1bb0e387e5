// addEventHandler then removeEventHandler on one entity beside inserting
// a handler under a fresh id into a Lua 5.4 table and removing it again: a
// loop of 10^5 in each.

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "bench/exprscript/commands/registry/expression_loop.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "exprscript/commands/handlers/world_script_objects.h"
#include "exprscript/commands/registry/script_command_registration.h"
#include "exprscript/game_state.h"

namespace event_handler_commands_bench {
namespace {

// Times adding and removing a handler in the script interpreter against the same churn on a Lua
// table. Each iteration runs a whole script loop, so the loop counts written in the two program
// texts must equal this constant for the item rates to be right.
constexpr int kSteps = 100000;

GameState& EventHandlerCommandsState() {
  static const bool registered = [] {
    RegisterGameScriptCommands();
    return true;
  }();
  (void)registered;
  return GlobalGameState();
}

void OursAddRemoveEventHandler(benchmark::State& state) {
  // Declared first and therefore destroyed last, after the unit and its type have been released
  // here.
  WorldScriptObjects objects;
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> unit(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  GameState& interpreter = EventHandlerCommandsState();
  interpreter.VarSet("benchUnit", GameValueFromWorldObject(unit.Get()), false, false, &DefaultNamespace());
  {
    ExpressionLoop loop(interpreter,
                        "_id = -1; for \"_i\" from 1 to 100000 do {"
                        "_id = benchUnit addEventHandler [\"Killed\", \"hint 'x'\"];"
                        "benchUnit removeEventHandler [\"Killed\", _id]};"
                        "_id");
    const std::string first = loop.Run().CStr();
    // Ids start at 0 and are not reused after removal, so the last of 100,000 adds yields 99999.
    // Only this first, untimed run is checked, since later runs work on the same unit.
    if (first != "99999") {
      state.SkipWithError(("unexpected answer " + first).c_str());
    } else {
      for (auto _ : state) benchmark::DoNotOptimize(loop.Run());
      state.SetItemsProcessed(state.iterations() * kSteps);
    }
  }
  // Runs after the inner block has destroyed the loop, on the error path too, so the global state
  // no longer keeps the unit in this variable.
  interpreter.VarSet("benchUnit", GameValue(), false, false, &DefaultNamespace());
}
BENCHMARK(OursAddRemoveEventHandler)->Unit(benchmark::kMillisecond);

void LuaInsertRemove(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  // The globals survive between runs through the "or" defaults, so nextId keeps climbing and every
  // insert uses a key not seen before.
  const char* const program =
      "handlers = handlers or {}\n"
      "nextId = nextId or 0\n"
      "local id\n"
      "for i = 1, 100000 do id = nextId; nextId = nextId + 1; handlers[id] = \"hint 'x'\"; "
      "handlers[id] = nil end\n"
      "return id";
  if (luaL_loadstring(lua, program) != LUA_OK) {
    state.SkipWithError("the Lua program failed to load");
    lua_close(lua);
    return;
  }
  // Takes the compiled chunk off the stack and keeps it in the registry. lua_pcall consumes the
  // function it calls, so each iteration pushes the chunk again, and compiling stays out of the
  // timing.
  const int chunk = luaL_ref(lua, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
      state.SkipWithError("the Lua program failed");
      break;
    }
    // Drops the one returned value, or the stack would grow with each iteration.
    lua_pop(lua, 1);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  lua_close(lua);
}
BENCHMARK(LuaInsertRemove)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace event_handler_commands_bench
