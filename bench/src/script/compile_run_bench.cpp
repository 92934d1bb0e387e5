// Quillon programs compiled from source and run, side by side with the same
// programs in Lua 5.4 (bench/src/script/programs/*.c and *.lua): recursive
// Fibonacci, an integer and float loop, and virtual and non-virtual method
// calls, and n-body on five bodies with vector members. Each side's checksum must agree before a
// figure counts. Loading and compiling stay outside the timed region. Also the compile speed of a
// generated 200,000-line module, the parser alone and the whole compile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "src/script/compiler/script_compiler.h"
#include "src/script/compiler/script_parser.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

size_t Lines(const std::string& text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

std::string ReadProgram(const char* name) {
  std::ifstream in(std::string(VORN_BENCH_PROGRAMS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SilentErrors final : public CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override {
    std::fprintf(stderr, "%s(%d): %s\n", file, line, message);
  }
};

float Sqrt(float x) {
  return std::sqrt(x);
}

// A compiled program whose "main" is run per iteration.
struct QuillonProgram {
  explicit QuillonProgram(const std::string& text) {
    context.SetScriptTimeLimit(600000);
    CParser tokenizer;
    tokenizer.SetErrorHandler(&errors);
    tokenizer.AddSource("bench.c", text.c_str(), static_cast<uint32_t>(text.size()));
    module = context.CreateModule("bench", &context, 1u << 20);
    ScriptCompiler compiler;
    compiler.Init();
    ok = compiler.CompileModule(tokenizer, context, *module);
    // The programs' one native, where declared.
    if (ok && module->FindFunction("Sqrt") != nullptr) ok = BindNative<&Sqrt>(*module, "Sqrt");
  }
  ~QuillonProgram() { module->ReleaseRef(); }

  void RunMain() {
    const std::vector<FunctionRecord*>& functions = module->Functions();
    for (size_t i = 0; i < functions.size(); ++i) {
      if (std::strcmp(functions[i]->name, "main") != 0) continue;
      ScriptThread* const thread = context.NewThread(false, *module);
      module->RunFunction(*thread, static_cast<uint32_t>(i + 1), nullptr, nullptr, nullptr);
      context.EndCurrentThread();
      return;
    }
  }
  double Global(const char* name, bool isFloat) const {
    for (const Variable* global : module->Globals()) {
      if (std::strcmp(global->name, name) == 0) {
        return isFloat ? global->value.f : global->value.i;
      }
    }
    return -1;
  }

  SilentErrors errors;
  ScriptContext context{CreateStaticBuffer(1 << 20, false)};
  ScriptModule* module = nullptr;
  bool ok = false;
};

struct LuaProgram {
  explicit LuaProgram(const std::string& text) : state(luaL_newstate()) {
    luaL_openlibs(state);
    ok = luaL_loadstring(state, text.c_str()) == LUA_OK;
    if (ok) chunk = luaL_ref(state, LUA_REGISTRYINDEX);
  }
  ~LuaProgram() { lua_close(state); }
  LuaProgram(const LuaProgram&) = delete;
  LuaProgram& operator=(const LuaProgram&) = delete;

  // Runs the loaded chunk; its two results.
  bool Run(double& first, double& second) {
    lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
    if (lua_pcall(state, 0, 2, 0) != LUA_OK) return false;
    first = lua_tonumber(state, -2);
    second = lua_tonumber(state, -1);
    lua_pop(state, 2);
    return true;
  }

  lua_State* state;
  int chunk = LUA_NOREF;
  bool ok = false;
};

bool Agree(double ours, double theirs, bool isFloat) {
  if (!isFloat) return ours == theirs;
  return std::fabs(ours - theirs) <= 1e-3 * std::max(1.0, std::fabs(theirs));
}

// Checks both checksums once, then times one side.
bool ChecksumsAgree(const char* program, benchmark::State& state) {
  QuillonProgram ours(ReadProgram((std::string(program) + ".c").c_str()));
  LuaProgram lua(ReadProgram((std::string(program) + ".lua").c_str()));
  double a = 0;
  double b = 0;
  if (!ours.ok || !lua.ok || !lua.Run(a, b)) {
    state.SkipWithError("program did not load");
    return false;
  }
  ours.RunMain();
  if (!Agree(ours.Global("g_Int", false), a, false) ||
      !Agree(ours.Global("g_Float", true), b, true)) {
    state.SkipWithError("checksums differ");
    return false;
  }
  return true;
}

void QuillonRun(benchmark::State& state, const char* program) {
  if (!ChecksumsAgree(program, state)) return;
  QuillonProgram ours(ReadProgram((std::string(program) + ".c").c_str()));
  for (auto _ : state) ours.RunMain();
}

void LuaRun(benchmark::State& state, const char* program) {
  if (!ChecksumsAgree(program, state)) return;
  LuaProgram lua(ReadProgram((std::string(program) + ".lua").c_str()));
  double a = 0;
  double b = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lua.Run(a, b));
}

BENCHMARK_CAPTURE(QuillonRun, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, arithmetic, "arithmetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, arithmetic, "arithmetic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, methods, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, methods, "methods")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuillonRun, nbody, "nbody")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LuaRun, nbody, "nbody")->Unit(benchmark::kMillisecond);

// 20,000 lines in the corpus's mix: classes with members and methods,
// loops, conditions, calls and arithmetic. Ten of them make the 200,000
// lines measured (one module's operand and call-site tables hold 65,535
// and 8,192 entries).
std::string GeneratedModule() {
  std::string text;
  char piece[1024];
  for (int n = 0; Lines(text) < 20000; ++n) {
    std::snprintf(piece, sizeof piece,
                  "class Item%d\n{\n\tint m_Count;\n\tfloat m_Weight = 1.5;\n"
                  "\tint Add(int v)\n\t{\n\t\tm_Count += v;\n\t\treturn m_Count;\n\t}\n};\n"
                  "int Work%d(int n)\n{\n\tint total = 0;\n\tfor (int i = 0; i < n; i++)\n\t{\n"
                  "\t\tif (i %% 3 == 0)\n\t\t\tcontinue;\n\t\ttotal += i * 2 + n;\n\t}\n"
                  "\tItem%d item = new Item%d();\n\ttotal = total + item.Add(n);\n"
                  "\tdelete item;\n\treturn total;\n}\n",
                  n, n, n, n);
    text += piece;
  }
  return text;
}

void ParseOnly(benchmark::State& state) {
  const std::string text = GeneratedModule();
  for (auto _ : state) {
    for (int module = 0; module < 10; ++module) {
      SilentErrors errors;
      CParser tokenizer;
      tokenizer.SetErrorHandler(&errors);
      tokenizer.AddSource("gen.c", text.c_str(), static_cast<uint32_t>(text.size()));
      ScriptParser parser(tokenizer);
      benchmark::DoNotOptimize(parser.ParseModule());
    }
  }
  state.counters["lines/s"] = benchmark::Counter(
      10.0 * static_cast<double>(Lines(text)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

void WholeCompile(benchmark::State& state) {
  const std::string text = GeneratedModule();
  for (auto _ : state) {
    SilentErrors errors;
    ScriptContext context{CreateStaticBuffer(1 << 20, false)};
    for (int index = 0; index < 10; ++index) {
      CParser tokenizer;
      tokenizer.SetErrorHandler(&errors);
      tokenizer.AddSource("gen.c", text.c_str(), static_cast<uint32_t>(text.size()));
      ScriptModule* const module = context.CreateModule("gen", &context, 1u << 25);
      ScriptCompiler compiler;
      compiler.Init();
      compiler.SetInitialiserRunner([](ScriptModule&, FunctionRecord&, Class*, void*) {}, nullptr);
      if (!compiler.CompileModule(tokenizer, context, *module)) {
        state.SkipWithError("compile failed");
      }
      module->ReleaseRef();
    }
  }
  state.counters["lines/s"] = benchmark::Counter(
      10.0 * static_cast<double>(Lines(text)) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(WholeCompile)->Unit(benchmark::kMillisecond);

}  // namespace
