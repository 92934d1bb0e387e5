/*
 * Keeps one registered script context and class for levels and one for selections, and attaches or
 * detaches instances through them. Registering, attaching and detaching share one lock, and an
 * instance made or destroyed while nothing is registered is left alone.
 */
#include "models/model_script_classes.h"

#include <mutex>

#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

namespace {

struct RegisteredClass {
  zrn::ScriptContext* context = nullptr;
  zrn::Class* cls = nullptr;
};

// Levels may be made on a loader thread; the registrations and the
// context's instance records are changed under one lock.
std::mutex gModelScriptLock;
RegisteredClass gRegistered[2];

RegisteredClass& Registered(ModelScriptClass kind) { return gRegistered[kind == ModelScriptClass::Level ? 0 : 1]; }

}  // namespace

void RegisterModelScriptClass(ModelScriptClass kind, zrn::ScriptContext* context, zrn::Class* cls) {
  std::lock_guard guard(gModelScriptLock);
  RegisteredClass& registered = Registered(kind);
  // A null on either side clears both fields, so testing the context alone tells whether the class
  // may be dereferenced.
  registered.context = cls != nullptr ? context : nullptr;
  registered.cls = context != nullptr ? cls : nullptr;
}

void AttachToModelScriptClass(ModelScriptClass kind, zrn::Instance& instance) {
  std::lock_guard guard(gModelScriptLock);
  const RegisteredClass& registered = Registered(kind);
  if (registered.context == nullptr) return;
  registered.context->AttachInstance(instance, *registered.cls);
}

void DetachFromModelScriptClass(ModelScriptClass kind, zrn::Instance& instance) {
  std::lock_guard guard(gModelScriptLock);
  const RegisteredClass& registered = Registered(kind);
  if (instance.GetClass() == nullptr || registered.context == nullptr) return;
  // The instance may have been attached under an earlier registration, in which case this context
  // holds no record to remove.
  if (!registered.context->IsLiveInstance(&instance)) return;
  registered.context->DetachInstance(instance);
}
