#pragma once
// The engine's side of its script context: the factory the engine calls at
// start-up, which makes the process's QuillonScriptContext, publishes it as
// the global context and hands the engine an owner that keeps one
// reference to it for the engine's life.

#include <memory>

#include "src/system/engine_script_context.h"

namespace zrn {

class EventHandler;
class QuillonScriptContext;

// Makes the global context over a pool of the default project memory size.
std::unique_ptr<EngineScriptContext> CreateEngineScriptContext(IStaticBuffer& strings);
// Installs CreateEngineScriptContext as the engine's script-context factory.
// The handler, when given, is registered with the engine for the life of
// each context the factory makes (the application listens to the script
// debugger's events through it).
void InstallEngineScriptContextFactory(EventHandler* scriptEventHandler = nullptr);

// The context behind the engine's script context, or null.
QuillonScriptContext* HostedContext(EngineScriptContext* context);

}  // namespace zrn
