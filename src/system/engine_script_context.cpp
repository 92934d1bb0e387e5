/*
 * Keeps the script context factory and the published context in two atomic pointers, so threads
 * can set and read them without a lock; neither setter takes ownership or deletes anything.
 */
#include "src/system/engine_script_context.h"

#include <atomic>

namespace zrn {
namespace {

std::atomic<ScriptContextFactory> gScriptContextFactory{nullptr};
std::atomic<EngineScriptContext*> gScriptContext{nullptr};

}  // namespace

void SetScriptContextFactory(ScriptContextFactory factory) {
  gScriptContextFactory.store(factory);
}
ScriptContextFactory GetScriptContextFactory() {
  return gScriptContextFactory.load();
}
EngineScriptContext* GetScriptContext() {
  return gScriptContext.load();
}
void PublishScriptContext(EngineScriptContext* context) {
  gScriptContext.store(context);
}

}  // namespace zrn
