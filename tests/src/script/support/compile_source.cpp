#include "tests/src/script/support/compile_source.h"

namespace zrn::test {

CompiledModule CompileSource(ScriptContext& context, ScriptModule* parent,
                             const std::vector<SourceFile>& sources) {
  CompiledModule result;
  CollectedMessages messages;
  CParser tokenizer;
  tokenizer.SetErrorHandler(&messages);
  for (const SourceFile& source : sources) {
    tokenizer.AddSource(source.name.c_str(), source.text.c_str(),
                        static_cast<uint32_t>(source.text.size()));
  }
  result.module = context.CreateModule("test", parent != nullptr ? parent : &context, 1u << 20);
  ScriptCompiler compiler;
  compiler.Init();
  compiler.SetInitialiserRunner(
      [](ScriptModule&, FunctionRecord& function, Class*, void* user) {
        static_cast<CompiledModule*>(user)->initialisers.emplace_back(function.name);
      },
      &result);
  result.ok = compiler.CompileModule(tokenizer, context, *result.module);
  result.errors = messages.errors;
  return result;
}

}  // namespace zrn::test
