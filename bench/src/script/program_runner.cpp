/*
 * Loads a benchmark program in its script and Lua forms, checks that both compute the same
 * results, and then times one of them. ChecksumsAgree builds a separate pair of programs, runs
 * each side once and compares two globals with Lua's two return values. QuillonRun and LuaRun go
 * through that check first, then load a fresh program outside the timing loop and run it
 * repeatedly.
 */
#include "bench/src/script/program_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "src/script/compiler/script_compiler.h"
#include "src/script/natives/builtin_methods.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace zrn::bench {
namespace {

// std::sqrt is overloaded, so this wrapper gives BindNative a single function with a float
// signature.
float Sqrt(float x) {
  return std::sqrt(x);
}

// Ints must match exactly. Floats may differ by 1e-3 of Lua's value, or by 1e-3 outright when that
// value is below 1 in size: 1000 allows a difference of 1, and 0.2 allows 0.001. A NaN on either
// side counts as a mismatch.
bool Agree(double ours, double theirs, bool isFloat) {
  if (!isFloat) return ours == theirs;
  return std::fabs(ours - theirs) <= 1e-3 * std::max(1.0, std::fabs(theirs));
}

}  // namespace

void PrintedErrors::OnError(int, const char* file, int line, const char* message) {
  std::fprintf(stderr, "%s(%d): %s\n", file, line, message);
}

// A file that can't be opened gives an empty string, not an error.
std::string ReadProgram(const std::string& name) {
  std::ifstream in(std::string(VORN_BENCH_PROGRAMS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

QuillonProgram::QuillonProgram(const std::string& text)
    : context_(new ScriptContext(CreateStaticBuffer(1 << 20, false))) {
  context_->SetScriptTimeLimit(600000);
  PrintedErrors errors;
  CParser tokenizer;
  // The handler is set before the source is added, so errors met while reading it are printed too.
  // It is declared before the tokenizer and so outlives it.
  tokenizer.SetErrorHandler(&errors);
  tokenizer.AddSource("bench.c", text.c_str(), static_cast<uint32_t>(text.size()));
  module_ = context_->CreateModule("bench", context_, 1u << 20);
  ScriptCompiler compiler;
  compiler.Init();
  ok_ = compiler.CompileModule(tokenizer, *context_, *module_);
  // module_ is already set here, so the destructor can release it after a failed compile as well.
  if (!ok_) return;
  RegisterBuiltinTypeMethods(*context_);
  // The programs' one native, where declared.
  if (module_->FindFunction("Sqrt") != nullptr) ok_ = BindNative<&Sqrt>(*module_, "Sqrt");
}

QuillonProgram::~QuillonProgram() {
  // The module reference is dropped before the context that created the module is deleted.
  module_->ReleaseRef();
  delete context_;
}

// Looks main up by name on every call, so the search is part of the timed work. RunFunction counts
// functions from 1, hence i + 1. Without a main nothing runs.
void QuillonProgram::RunMain() {
  const std::vector<FunctionRecord*>& functions = module_->Functions();
  for (size_t i = 0; i < functions.size(); ++i) {
    if (std::strcmp(functions[i]->name, "main") != 0) continue;
    ScriptThread* const thread = context_->NewThread(false, *module_);
    module_->RunFunction(*thread, static_cast<uint32_t>(i + 1), nullptr, nullptr, nullptr);
    context_->EndCurrentThread();
    return;
  }
}

// isFloat selects which field of the value is read; the variable's own type isn't checked. An
// unknown name gives -1.
double QuillonProgram::Global(const char* name, bool isFloat) const {
  for (const Variable* global : module_->Globals()) {
    if (std::strcmp(global->name, name) == 0) {
      // Each branch widened on its own: a float branch would round large
      // int checksums.
      return isFloat ? static_cast<double>(global->value.f) : static_cast<double>(global->value.i);
    }
  }
  return -1;
}

std::string QuillonProgram::Error() const {
  return context_->ErrorFlag() ? context_->LastError() : "";
}

LuaProgram::LuaProgram(const std::string& text) : state_(luaL_newstate()), chunk_(LUA_NOREF) {
  luaL_openlibs(state_);
  ok_ = luaL_loadstring(state_, text.c_str()) == LUA_OK;
  // luaL_ref pops the chunk and returns its registry number. After a failed load chunk_ stays
  // LUA_NOREF.
  if (ok_) chunk_ = luaL_ref(state_, LUA_REGISTRYINDEX);
}

LuaProgram::~LuaProgram() {
  lua_close(state_);
}

// Asks for exactly two results; Lua fills missing ones with nil, which read as 0. If the call
// fails, first and second are left untouched.
bool LuaProgram::Run(double& first, double& second) {
  lua_rawgeti(state_, LUA_REGISTRYINDEX, chunk_);
  if (lua_pcall(state_, 0, 2, 0) != LUA_OK) return false;
  first = lua_tonumber(state_, -2);
  second = lua_tonumber(state_, -1);
  lua_pop(state_, 2);
  return true;
}

bool ChecksumsAgree(const char* program, benchmark::State& state) {
  QuillonProgram ours(ReadProgram(std::string(program) + ".c"));
  LuaProgram lua(ReadProgram(std::string(program) + ".lua"));
  double a = 0;
  double b = 0;
  // The short-circuit order keeps Lua from running unless both programs loaded. An error while the
  // Lua chunk runs ends up here too.
  if (!ours.Ok() || !lua.Ok() || !lua.Run(a, b)) {
    state.SkipWithError("program did not load");
    return false;
  }
  ours.RunMain();
  // Tested before the comparison, since a run that stopped early may have left the globals unset.
  if (!ours.Error().empty()) {
    state.SkipWithError(ours.Error().c_str());
    return false;
  }
  if (!Agree(ours.Global("g_Int", false), a, false) ||
      !Agree(ours.Global("g_Float", true), b, true)) {
    std::fprintf(stderr, "%s: ours %.0f %g, Lua %.0f %g\n", program, ours.Global("g_Int", false),
                 ours.Global("g_Float", true), a, b);
    state.SkipWithError("checksums differ");
    return false;
  }
  return true;
}

void QuillonRun(benchmark::State& state, const char* program) {
  // The error is already recorded in state, so returning without entering the loop is enough.
  if (!ChecksumsAgree(program, state)) return;
  QuillonProgram ours(ReadProgram(std::string(program) + ".c"));
  for (auto _ : state) ours.RunMain();
}

void LuaRun(benchmark::State& state, const char* program) {
  if (!ChecksumsAgree(program, state)) return;
  LuaProgram lua(ReadProgram(std::string(program) + ".lua"));
  double a = 0;
  double b = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lua.Run(a, b));
}

}  // namespace zrn::bench
