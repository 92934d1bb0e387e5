#pragma once
// One benchmark program compiled from bench/src/script/programs/ in Quillon
// and loaded in Lua 5.4, with the checksum check both sides must pass before
// a figure counts.

#include <benchmark/benchmark.h>

#include <string>

#include "src/system/cparser.h"

struct lua_State;

namespace zrn {
class ScriptContext;
class ScriptModule;
}  // namespace zrn

namespace zrn::bench {

// Prints each compile error with its file and line.
class PrintedErrors final : public CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override;
};

std::string ReadProgram(const std::string& name);

// A compiled program whose "main" is run per call of RunMain; the value-type
// and container natives are bound.
class QuillonProgram {
 public:
  explicit QuillonProgram(const std::string& text);
  ~QuillonProgram();
  QuillonProgram(const QuillonProgram&) = delete;
  QuillonProgram& operator=(const QuillonProgram&) = delete;

  bool Ok() const { return ok_; }
  void RunMain();
  double Global(const char* name, bool isFloat) const;
  // The last run-time error, empty for none.
  std::string Error() const;

 private:
  ScriptContext* context_;
  ScriptModule* module_ = nullptr;
  bool ok_ = false;
};

class LuaProgram {
 public:
  explicit LuaProgram(const std::string& text);
  ~LuaProgram();
  LuaProgram(const LuaProgram&) = delete;
  LuaProgram& operator=(const LuaProgram&) = delete;

  bool Ok() const { return ok_; }
  // Runs the loaded chunk; its two results.
  bool Run(double& first, double& second);

 private:
  lua_State* state_;
  int chunk_;
  bool ok_ = false;
};

// Runs program.c and program.lua once and compares g_Int and g_Float with
// Lua's two results; on a mismatch the benchmark is skipped with an error.
bool ChecksumsAgree(const char* program, benchmark::State& state);

// Times the program's Quillon or Lua side after checking the checksums.
void QuillonRun(benchmark::State& state, const char* program);
void LuaRun(benchmark::State& state, const char* program);

}  // namespace zrn::bench
