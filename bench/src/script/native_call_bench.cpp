// A native float f(float, float) called from a script loop, beside the same
// body called directly (the floor) and registered as a Lua 5.4 C function
// called from a Lua loop. Each side computes acc = f(acc, 1.0) ten million
// times from 0 and must end at exactly 10,000,000.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "src/script/vm/native_binding.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/assembler.h"

namespace {

using namespace zrn;

// Times ten million calls of one float addition through a direct pointer, a script native call and
// a Lua C function, then times calls by name from C++ into script and into Lua. The three addition
// benchmarks feed their last sum to CheckSum, which rejects a wrong total and derives the time per
// call. The by-name pair instead compares a total kept on the script or Lua side with the number
// of calls made. Script benchmarks keep the assembler in an inner block so that it is destroyed
// before the module is released.
constexpr int32_t kIterations = 10'000'000;

float Sum(float a, float b) {
  return a + b;
}

// Lua numbers are doubles here, so the arguments are narrowed to float to run the same body as the
// other sides. The return value tells Lua how many results were pushed.
int LuaSum(lua_State* state) {
  const auto a = static_cast<float>(luaL_checknumber(state, 1));
  const auto b = static_cast<float>(luaL_checknumber(state, 2));
  lua_pushnumber(state, Sum(a, b));
  return 1;
}

void CheckSum(benchmark::State& state, double acc) {
  // Exact comparison works because float holds every integer up to 2^24 = 16,777,216, so adding
  // 1.0 never rounds on the way to 10,000,000.
  if (acc != kIterations) state.SkipWithError("checksum is not 10,000,000");
  state.counters["acc"] = acc;
  // kIsRate divides the calls by the elapsed time and kInvert turns that into seconds per call,
  // which the console shows with a suffix such as n. Ten passes in 0.5 s are 100,000,000 calls, or
  // 5n. Call this after the timing loop, when the iteration count is final.
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(kIterations) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DirectCall(benchmark::State& state) {
  // The volatile pointer is read again for each call, which keeps the compiler from inlining Sum
  // or folding the loop.
  float (*volatile call)(float, float) = &Sum;
  float acc = 0;
  for (auto _ : state) {
    acc = 0;
    for (int32_t n = 0; n < kIterations; ++n) acc = call(acc, 1.0f);
    benchmark::DoNotOptimize(acc);
  }
  CheckSum(state, acc);
}
BENCHMARK(BM_DirectCall)->Unit(benchmark::kMillisecond);

void BM_ScriptNativeCall(benchmark::State& state) {
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};
  ScriptModule* module = context.CreateModule("Bench", nullptr, 1 << 18);
  {
    test::Assembler as(context, *module);
    // f is declared as a native without a body, so its result variable is made by hand before
    // binding.
    FunctionRecord& f = as.Declare("f", {{"a", context.FloatType()}, {"b", context.FloatType()}},
                                   {}, nullptr, kFuncNative);
    f.result = module->NewVariable(context.FloatType(), 0, 1, true, f.name);
    if (BindNative<&Sum>(*module, "f") == nullptr) state.SkipWithError("not bound");
    // Gives the result variable a name, so that the assembly text can read it after ncall.
    as.Bind("result", *f.result);
    Variable& acc = as.Float("acc", 0);
    as.Int("laps", kIterations);
    as.Int("n", 0);
    // The test comes last, so laps must be at least 1. Besides the ncall, a lap runs a move, an
    // increment, a compare and a branch, and the reported time per call includes them.
    FunctionRecord& loop = as.Function("loop", {}, {}, R"(
      imove 0 n
      top:
      ncall f acc 1.0
      move result acc
      inc n
      cmpi laps n
      blt top
      rts)");
    // Raises the limit to the largest 32-bit value so that a long loop isn't stopped part way.
    context.SetScriptTimeLimit(0xFFFFFFFFu);
    for (auto _ : state) {
      // The assembly resets n but not acc, so the sum has to be cleared here before each run.
      acc.value.f = 0;
      ScriptThread* thread = context.NewThread(false, *module);
      module->RunFunction(*thread, as.Number(loop), nullptr, nullptr, nullptr);
      context.EndCurrentThread();
    }
    if (context.ErrorFlag()) state.SkipWithError(context.LastError());
    CheckSum(state, acc.value.f);
  }
  module->ReleaseRef();
}
BENCHMARK(BM_ScriptNativeCall)->Unit(benchmark::kMillisecond);

void BM_LuaCall(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  lua_register(lua, "f", &LuaSum);
  // The local copy of f spares a global lookup per call. The lap count is written out in the text
  // and must be kept equal to kIterations, or the checksum fails.
  const char* chunk =
      "local f = f; local acc = 0.0; for i = 1, 10000000 do acc = f(acc, 1.0) end return acc";
  if (luaL_loadstring(lua, chunk) != LUA_OK) state.SkipWithError("chunk did not load");
  // Pops the compiled chunk into the registry, so a pass fetches it by number without compiling
  // again.
  const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
  double acc = 0;
  for (auto _ : state) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(lua, -1));
      break;
    }
    acc = lua_tonumber(lua, -1);
    lua_pop(lua, 1);
  }
  CheckSum(state, acc);
  lua_close(lua);
}
BENCHMARK(BM_LuaCall)->Unit(benchmark::kMillisecond);

// One engine call of a script method by name, which adds its int argument
// to a counter, beside Lua calling a Lua function by global name from C.
void BM_CallByNameRoundTrip(benchmark::State& state) {
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};
  ScriptModule* module = context.CreateModule("Bench", nullptr, 1 << 18);
  {
    test::Assembler as(context, *module);
    auto* cls = new Class(module->Pool().Intern("Actor"), module, module->NextTypeIndex(),
                          context.RootClass(), 16);
    module->AddType(cls);
    Variable& total = as.Int("total", 0);
    // Add works on a global rather than a member, so the total can be read without going through
    // the instance.
    as.Function("Add", {{"n", context.IntType()}}, {}, "addi n total total\n rts", cls);
    Instance* actor = context.CreateClassInstance(*cls, false);
    int64_t calls = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(actor->CallByName("Add", {1}));
      ++calls;
    }
    // The count is narrowed to 32 bits to match the script int.
    if (total.value.i != static_cast<int32_t>(calls)) state.SkipWithError("a call was lost");
    state.SetItemsProcessed(calls);
    context.DeleteInstance(actor, false);
  }
  module->ReleaseRef();
}
BENCHMARK(BM_CallByNameRoundTrip);

void BM_LuaCallByNameRoundTrip(benchmark::State& state) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_dostring(lua, "total = 0; function Add(n) total = total + n end") != LUA_OK) {
    state.SkipWithError("chunk did not run");
  }
  int64_t calls = 0;
  for (auto _ : state) {
    // The lookup by name belongs inside the loop, as it is part of what is measured. The call asks
    // for no results, so the stack is level again after each pass.
    lua_getglobal(lua, "Add");
    lua_pushinteger(lua, 1);
    if (lua_pcall(lua, 1, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(lua, -1));
      break;
    }
    ++calls;
  }
  lua_getglobal(lua, "total");
  if (lua_tointeger(lua, -1) != calls) state.SkipWithError("a call was lost");
  state.SetItemsProcessed(calls);
  lua_close(lua);
}
BENCHMARK(BM_LuaCallByNameRoundTrip);

}  // namespace
