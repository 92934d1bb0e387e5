// Modules scripts load at run time.

#include "src/script/host/parse_error_handler.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/natives/core_natives.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/engine_log.h"

namespace zrn::core_natives {
namespace {

bool IsReadableInclude(const char* path) {
  return IsScriptPathAllowed(path, kScriptFileRead);
}

QuillonScriptContext* EngineContext() {
  if (auto* running = dynamic_cast<QuillonScriptContext*>(ScriptContext::Current())) {
    return running;
  }
  return QuillonScriptContext::Global();
}

}  // namespace

ScriptModule* LoadScript(ScriptModule* parent, const char* path) {
  QuillonScriptContext* context = EngineContext();
  if (context == nullptr || path == nullptr) return nullptr;
  // The path comes from a script: it may name only what scripts may read.
  if (!IsScriptPathAllowed(path, kScriptFileRead)) {
    EngineLog(kLogWarning, kLogChannelScript, "LoadScript: the path \"%s\" is refused", path);
    return nullptr;
  }
  ScriptModule* module = context->CreateModule(path, parent, kLoadedModuleTextPool);
  if (module == nullptr) return nullptr;
  EParseErrorHandler errors;
  if (!context->CompileFileModule(path, *module, false, &errors, &IsReadableInclude)) {
    module->ReleaseRef();
    return nullptr;
  }
  // The creator's reference goes to the script, which may give it back.
  module->CountScriptReference();
  return module;
}

int32_t ReleaseModule(ScriptModule* module) {
  if (module == nullptr) return 0;
  // The context and project modules were never handed out; nor is a
  // reference that an instance or a thread holds the script's to give.
  if (module == module->Context() || !module->TakeScriptReference()) return module->RefCount();
  // The count left is read before the release, which may end the module.
  const int32_t left = module->RefCount() - 1;
  module->ReleaseRef();
  return left;
}

}  // namespace zrn::core_natives
