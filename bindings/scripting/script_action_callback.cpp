/*
 * Lets a script object serve as a native action callback whose life is shared by native references
 * and the script. Make creates it and marks it as owned by its references; the event methods then
 * call into the script while holding a reference of their own. Destruction waits until no
 * reference is left.
 */
#include "bindings/scripting/script_action_callback.h"

#include <new>

#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"

namespace game {

// With references left, the request is only noted, and OnUsedZero carries it out when the last one
// goes.
void ScriptActionCallback::Release() {
  if (RefCounter() > 0) {
    deleteAsked_ = true;
    return;
  }
  Destroy();
}

void ScriptActionCallback::OnUsedZero() const {
  auto& self = const_cast<ScriptActionCallback&>(*this);
  // An object that Make did not create and nobody asked to delete survives a count of zero, so it
  // can be referenced again later.
  if (made_ || deleteAsked_) self.Destroy();
}

// The qualified call skips this class's own Release, which would otherwise come back here without
// end.
void ScriptActionCallback::Destroy() { zrn::ManagedInstance::Release(); }

void ScriptActionCallback::OnFinish(bool canceled) {
  // The script may drop the command (and with it the last count) from
  // inside its method: the callback stays until the call returned.
  const Ref<HumanCommandActionCallback> keep(this);
  CallByName("OnFinish", {canceled});
}

void ScriptActionCallback::OnAnimationEvent(int32_t userValue) {
  const Ref<HumanCommandActionCallback> keep(this);
  CallByName("OnAnimationEvent", {userValue});
}

bool ScriptActionCallback::CallCancelCondition(int32_t method) {
  const Ref<HumanCommandActionCallback> keep(this);
  const zrn::Variable* const result = CallByIndex(method, {});
  // The result is read while the reference is still held. A method that returns nothing counts as
  // false.
  return result != nullptr && result->value.i != 0;
}

// A null name, a missing class and an unknown method all give kNoMethod.
int32_t ScriptActionCallback::FindMethod(const char* name) const {
  const zrn::Class* const cls = GetClass();
  const int32_t index = cls != nullptr && name != nullptr ? cls->FindFunctionIndex(name) : -1;
  return index >= 0 ? index : kNoMethod;
}

Ref<HumanCommandActionCallback> ScriptActionCallback::Make(zrn::Class& cls) {
  const CQuillonAPI* const api = GetQuillonAPI();
  const zrn::Class* const bound = api != nullptr ? api->FindClassEntry("HumanCommandActionCallback") : nullptr;
  zrn::ScriptContext* const context = cls.Module() != nullptr ? cls.Module()->Context() : nullptr;
  if (bound == nullptr || context == nullptr || !cls.IsInherited(bound)) return {};
  zrn::Instance* const instance = context->CreateClassInstance(cls, true);
  ScriptActionCallback* const callback = FromScript(instance);
  if (callback == nullptr) {
    // An instance that is not such a callback has no other holder here, so it is released at once.
    if (instance != nullptr) instance->Release();
    return {};
  }
  // Marked before the reference is handed out; without it, dropping the last one would leave the
  // object alive.
  callback->made_ = true;
  return Ref<HumanCommandActionCallback>(callback);
}

namespace {

// Builds in place: the memory must hold at least the size that the factory below states.
zrn::Instance* ConstructScriptActionCallback(void* memory) { return new (memory) ScriptActionCallback(); }

}  // namespace

const NativeInstanceFactory& ScriptActionCallbackFactory() {
  static const NativeInstanceFactory factory{sizeof(ScriptActionCallback), &ConstructScriptActionCallback};
  return factory;
}

}  // namespace game
