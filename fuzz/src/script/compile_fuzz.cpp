// Arbitrary bytes as one Quillon module through the whole compile: parse,
// declarations and bodies. The compile must answer, every error must reach
// the handler, and a module that reported errors must not count as compiled.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/script/compiler/script_compiler.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/static_buffer.h"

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
  static zrn::ScriptContext* const context =
      new zrn::ScriptContext(zrn::CreateStaticBuffer(1 << 20, false));
  return *context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrn::ScriptContext& context = Context();
  CountedErrors handler;
  zrn::CParser tokenizer;
  tokenizer.SetErrorHandler(&handler);
  tokenizer.AddSource("fuzz.c", reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  zrn::ScriptModule* const module = context.CreateModule("fuzz", &context, 262144);
  if (module == nullptr) return 0;
  zrn::ScriptCompiler compiler;
  compiler.Init();
  compiler.SetInitialiserRunner([](zrn::ScriptModule&, zrn::FunctionRecord&, zrn::Class*, void*) {},
                                nullptr);
  const bool ok = compiler.CompileModule(tokenizer, context, *module);
  if (tokenizer.ErrorCount() != handler.errors) std::abort();
  if (ok && handler.errors != 0) std::abort();
  module->ReleaseRef();
  return 0;
}
