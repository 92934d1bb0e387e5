// The game object's per-frame update with an empty "OnUpdate" beside Lua 5.4
// calling an empty function through lua_pcall, and the dispatch of a
// progress event to "OnEvent" (its parameter object built and released)
// beside Lua building a three-field table and calling a function with it.
// And making and freeing an instance of a managed native class descriptor
// (its native part built in place, its script members set up) beside C++
// new and delete of the same native object. And the Game project's
// registration table beside ReplaceClass and RegisterNativeMethod alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/bindings/scripting/game_script_folder.h"
#include "game/events/game_events.h"
#include "bindings/scripting/game_native_table.h"
#include "bindings/scripting/game_object.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/projects/script_project.h"
#include "src/script/vm/script_context.h"
#include "src/system/file_access.h"

namespace {

// The game scripts with a game object whose "OnUpdate" and "OnEvent" do
// nothing.
class BenchGame : public game_script_folder::GameScriptFolder {
 public:
  BenchGame()
      : GameScriptFolder({{"scripts/GameLib/params.c",
                           "class Param {}\n"
                           "class Param3<Class T1, Class T2, Class T3> extends Param\n"
                           "{ T1 param1; T2 param2; T3 param3; }\n"
                           "typedef Param3<int, float, string> ProgressParams;\n"},
                          {"scripts/Game/game.c",
                           "class CGame\n"
                           "{\n"
                           "\tvoid OnUpdate(bool doSim, float timeslice) {}\n"
                           "\tvoid OnEvent(int eventTypeId, Param params) {}\n"
                           "}\n"
                           "class Mission {}\n"
                           "class UIMenuPanel { int m_State; }\n"
                           "class BenchGame extends CGame {}\n"
                           "CGame CreateGame() { return new BenchGame(); }\n"}}) {}
};

void BM_QuillonUpdateGame(benchmark::State& state) {
  BenchGame bench;
  if (!bench.Ready()) return state.SkipWithError("the game scripts did not load");
  game::CQuillonAPI& api = *game::GetQuillonAPI();
  for (auto _ : state) api.UpdateGame(true, 0.033f);
}
BENCHMARK(BM_QuillonUpdateGame);

void BM_LuaPcallEmptyFunction(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "function OnUpdate(doSim, timeslice) end");
  for (auto _ : state) {
    lua_getglobal(lua, "OnUpdate");
    lua_pushboolean(lua, 1);
    lua_pushnumber(lua, 0.033);
    if (lua_pcall(lua, 2, 0, 0) != LUA_OK) return state.SkipWithError("the call failed");
  }
  lua_close(lua);
}
BENCHMARK(BM_LuaPcallEmptyFunction);

void BM_QuillonProgressEventDispatch(benchmark::State& state) {
  BenchGame bench;
  if (!bench.Ready()) return state.SkipWithError("the game scripts did not load");
  game::CGame& target = *game::GetGame();
  const game::ProgressEvent event(2, 0.5f, "x");
  for (auto _ : state) target.OnEngineEvent(event);
}
BENCHMARK(BM_QuillonProgressEventDispatch);

void BM_LuaThreeFieldTableCall(benchmark::State& state) {
  lua_State* const lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "function OnEvent(eventTypeId, params) end");
  for (auto _ : state) {
    lua_getglobal(lua, "OnEvent");
    lua_pushinteger(lua, 6);
    lua_createtable(lua, 0, 3);
    lua_pushinteger(lua, 2);
    lua_setfield(lua, -2, "param1");
    lua_pushnumber(lua, 0.5);
    lua_setfield(lua, -2, "param2");
    lua_pushstring(lua, "x");
    lua_setfield(lua, -2, "param3");
    if (lua_pcall(lua, 2, 0, 0) != LUA_OK) return state.SkipWithError("the call failed");
  }
  lua_close(lua);
}
BENCHMARK(BM_LuaThreeFieldTableCall);

void BM_ManagedDescriptorInstance(benchmark::State& state) {
  BenchGame bench;
  if (!bench.Ready()) return state.SkipWithError("the game scripts did not load");
  zrn::Class* const descriptor = game::GetQuillonAPI()->FindClassEntry("UIMenuPanel");
  zrn::ScriptModule* const module = game::GetGameScriptModule();
  if (descriptor == nullptr || module == nullptr || module->Context() == nullptr)
    return state.SkipWithError("the descriptor is not bound");
  zrn::ScriptContext& context = *module->Context();
  for (auto _ : state) {
    zrn::Instance* const instance = descriptor->NewInstance(context);
    benchmark::DoNotOptimize(instance);
    context.DeleteInstance(instance, true);
  }
}
BENCHMARK(BM_ManagedDescriptorInstance);

void BM_NewManagedNativeObject(benchmark::State& state) {
  for (auto _ : state) {
    auto* const object = new zrn::ManagedInstance(nullptr);
    benchmark::DoNotOptimize(object);
    delete object;
  }
}
BENCHMARK(BM_NewManagedNativeObject);

// The Game project's registration table on a module declaring every class
// of the table (and a script class derived from the game and from the menu
// panel), beside replacing the same classes with plain classes and binding
// the same handlers with ReplaceClass and RegisterNativeMethod alone. The
// module is compiled afresh, outside the timing, for each registration.
class BareProject final : public zrn::ScriptProject {
 public:
  using zrn::ScriptProject::ScriptProject;
};

std::string TableClassesSource() {
  std::string text;
  for (const game::RegistrationRow& row : game::GameRegistrationRows()) {
    if (row.kind == game::RowKind::kCreateDescriptor) text += std::string("class ") + row.name + " {}\n";
  }
  return text + "class TableGame extends CGame {}\nclass TableMenu extends UIMenuPanel {}\n";
}

void BindAlone(zrn::ScriptModule& module, zrn::Class& cls, const game::RegistrationRow& row) {
  if (row.handler.typed != nullptr) {
    module.RegisterNativeMethod(cls, row.name, row.handler.typed, *row.handler.signature, true);
  } else {
    module.RegisterInternalMethod(cls, row.name, row.handler.internal, true);
  }
}

void ReplaceAndBindAlone(std::span<const game::RegistrationRow> rows, zrn::ScriptModule& module) {
  zrn::ScriptContext& context = *module.Context();
  zrn::Class* current = nullptr;
  for (const game::RegistrationRow& row : rows) {
    switch (row.kind) {
      case game::RowKind::kCreateDescriptor: {
        current = nullptr;
        zrn::Class* const found = module.FindClass(row.name, false);
        if (found == nullptr) break;
        auto* const plain = new zrn::Class(found->Name(), found->Module(), 0, found->BaseClass(),
                                           sizeof(zrn::Instance));
        if (context.ReplaceClass(found, plain, 0)) {
          current = plain;
        } else {
          delete plain;
        }
        break;
      }
      case game::RowKind::kEngineClass:
        current = module.FindClass(row.name, false);
        break;
      case game::RowKind::kClassNative:
        if (current != nullptr && row.handler.Present()) BindAlone(module, *current, row);
        break;
      case game::RowKind::kGlobalNative:
        if (row.handler.Present()) module.RegisterNative(row.name, row.handler.typed, *row.handler.signature);
        break;
    }
  }
}

template <bool kWholeTable>
void BM_RegisterTable(benchmark::State& state) {
  BenchGame bench;
  if (!bench.Ready()) return state.SkipWithError("the game scripts did not load");
  bench.Write("scripts/Table/classes.c", TableClassesSource());
  BareProject project("scripts/Table");
  project.AddFile("scripts/Table");
  zrn::ScriptModule* const parent = game::GetGameLibScriptModule();
  const auto rows = game::GameRegistrationRows();
  for (auto _ : state) {
    state.PauseTiming();
    zrn::ScriptModule* const module = project.Compile(parent, nullptr, 1);
    if (module == nullptr) {
      state.ResumeTiming();
      return state.SkipWithError("the table's classes did not compile");
    }
    state.ResumeTiming();
    if constexpr (kWholeTable) {
      game::RunRegistrationRows(rows, *module);
    } else {
      ReplaceAndBindAlone(rows, *module);
    }
    state.PauseTiming();
    module->ReleaseRef();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterTable<true>)->Name("BM_RegisterGameTable");
BENCHMARK(BM_RegisterTable<false>)->Name("BM_ReplaceClassAndRegisterNativeMethodAlone");

}  // namespace
