#pragma once
// Tokenizes in-memory sources and compiles them as one module, keeping the
// reported errors and the initialiser runs.

#include <string>
#include <vector>

#include "src/script/compiler/script_compiler.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "tests/src/script/support/parse_source.h"

namespace zrn::test {

struct SourceFile {
  std::string name;
  std::string text;
};

struct CompiledModule {
  bool ok = false;
  ScriptModule* module = nullptr;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  // The initialisers run, by function name.
  std::vector<std::string> initialisers;
  // The bytecode listing of every compiled function.
  std::string listing;
};

// Compiles sources into a new module below parent (the context when null).
// The initialisers are only recorded unless run is set.
CompiledModule CompileSource(ScriptContext& context, ScriptModule* parent,
                             const std::vector<SourceFile>& sources, bool run = false);
// As CompileSource into a module made beforehand (where the engine may have
// declared classes and registered natives before the compile).
CompiledModule CompileInto(ScriptContext& context, ScriptModule& module,
                           const std::vector<SourceFile>& sources, bool run = false);

// Runs the module's global function name on a fresh script thread that is
// ended afterwards; the machine's error text, empty when none.
std::string RunGlobal(ScriptContext& context, ScriptModule& module, const char* name);
// The result record of the module's global function name.
Variable* ResultOf(ScriptModule& module, const char* name);
// The global variable name of the module.
Variable* GlobalOf(ScriptModule& module, const char* name);

}  // namespace zrn::test
