#include "src/script/containers/element_traits.h"

#include <cstring>

#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

Instance* WeakInstancePtr::Get() const {
  if (tracker == nullptr) return nullptr;
  WeakPtrBase* target = tracker->Target();
  // Only managed instances hand out trackers.
  return target == nullptr ? nullptr : static_cast<ManagedInstance*>(target);
}

WeakInstancePtr WeakInstancePtr::Acquire(Instance* managed) {
  WeakInstancePtr reference;
  if (managed != nullptr) {
    WeakPtrTracker::Acquire(reference.tracker, static_cast<ManagedInstance*>(managed));
  }
  return reference;
}

void WeakInstancePtr::Release() {
  if (tracker != nullptr) tracker->Release();
  tracker = nullptr;
}

namespace {

ScriptContext& Context() {
  return *ScriptContext::Current();
}

}  // namespace

void StringTrait::Construct(Type& slot, Type value, ScriptModule* owner) {
  slot = Context().EmptyString();
  Assign(slot, value, owner);
}

void StringTrait::Assign(Type& slot, Type value, ScriptModule* owner) {
  // The record only says which module's pooled texts may be shared.
  Variable destination;
  destination.module = owner;
  Context().SetString(value, &destination, &slot, false);
}

void StringTrait::Drop(Type& slot) {
  ScriptContext& context = Context();
  context.FreeString(slot);
  slot = context.EmptyString();
}

StringTrait::Out StringTrait::Default() {
  return Context().EmptyString();
}

bool StringTrait::Less(Type a, Type b) {
  return a != b && std::strcmp(a, b) < 0;
}

uint32_t StringTrait::Hash(Type key) {
  // One pass: map keys are mostly short words, for which measuring the text
  // first costs as much again as hashing it.
  uint32_t hash = 0;
  if (key == nullptr) return hash;
  for (const char* c = key; *c != '\0'; ++c) {
    hash = hash * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
  }
  return hash;
}

void ManagedInstanceTrait::Construct(Type& slot, Type value, ScriptModule*) {
  if (value.tracker != nullptr) value.tracker->AddRef();
  slot = value;
}

void ManagedInstanceTrait::Assign(Type& slot, Type value, ScriptModule*) {
  if (slot.tracker == value.tracker) return;
  if (value.tracker != nullptr) value.tracker->AddRef();
  slot.Release();
  slot = value;
}

void ManagedInstanceTrait::Drop(Type& slot) {
  slot.Release();
}

bool ManagedInstanceTrait::Less(Type a, Type b) {
  return reinterpret_cast<uintptr_t>(a.Get()) < reinterpret_cast<uintptr_t>(b.Get());
}

}  // namespace zrn
