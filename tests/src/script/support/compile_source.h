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
  // The initialisers run, by function name.
  std::vector<std::string> initialisers;
};

// Compiles sources into a new module below parent (the context when null).
CompiledModule CompileSource(ScriptContext& context, ScriptModule* parent,
                             const std::vector<SourceFile>& sources);

}  // namespace zrn::test
