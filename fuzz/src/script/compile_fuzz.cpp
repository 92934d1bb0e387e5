// Arbitrary bytes as one Quillon module through the whole compile: parse,
// declarations and bodies, then "#InitGlobals" and a "main" when present run
// under a short script time limit. The compile must answer, every error must
// reach the handler, and a module that reported errors must not count as
// compiled.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

namespace compile_fuzz {

namespace {

class CountedErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int kind, const char* file, int line, const char* message) override {
    if (file == nullptr || message == nullptr || *message == 0 || line < 0) std::abort();
    if (kind == kError) ++errors;
  }
  int errors = 0;
};

zrn::ScriptContext& Context() {
  static zrn::ScriptContext* const context = [] {
    auto* const made = new zrn::ScriptContext(zrn::CreateStaticBuffer(1 << 20, false));
    made->SetScriptTimeLimit(50);
    return made;
  }();
  return *context;
}

void RunMain(zrn::ScriptContext& context, zrn::ScriptModule& module) {
  const std::vector<zrn::FunctionRecord*>& functions = module.Functions();
  for (size_t i = 0; i < functions.size(); ++i) {
    if (std::strcmp(functions[i]->name, "main") != 0) continue;
    zrn::ScriptThread* const thread = context.NewThread(false, module);
    if (thread == nullptr) return;
    module.RunFunction(*thread, static_cast<uint32_t>(i + 1), nullptr, nullptr, nullptr);
    context.EndCurrentThread();
    context.ClearErrorFlag();
    return;
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(compile_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::ScriptContext& context = Context();
  CountedErrors handler;
  zrn::CParser tokenizer;
  tokenizer.SetErrorHandler(&handler);
  tokenizer.AddSource("fuzz.c", reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  zrn::ScriptModule* const module = context.CreateModule("fuzz", &context, 262144);
  if (module == nullptr) return 0;
  zrn::ScriptCompiler compiler;
  compiler.Init();
  const bool ok = compiler.CompileModule(tokenizer, context, *module);
  if (tokenizer.ErrorCount() != handler.errors) std::abort();
  if (ok && handler.errors != 0) std::abort();
  context.ClearErrorFlag();
  if (ok) RunMain(context, *module);
  module->ReleaseRef();
  return 0;
}

}  // namespace compile_fuzz
