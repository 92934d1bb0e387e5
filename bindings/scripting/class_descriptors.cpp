/*
 * Builds and deletes world entities for the script machine. An entity type opens a construction
 * scope, then asks the class descriptor for an instance; the descriptor allocates through the
 * context, which comes back to have the native object built from the innermost scope's record. The
 * scopes form a per-thread stack, which deletion also consults to leave unfinished objects alone.
 */
#include "bindings/scripting/class_descriptors.h"

#include <algorithm>

#include "src/system/engine_log.h"

namespace game {

namespace {

thread_local ScriptConstructScope* tCurrentScope = nullptr;
thread_local bool tBuildingInPlace = false;

uint32_t EntityNativeSizeOf(const NativeEntityFactory* factory) {
  // Without a factory no instance is ever made; the class still needs room
  // for the managed header its derived script classes lay members after.
  const uint32_t header = sizeof(zrn::ManagedInstance);
  return factory != nullptr ? std::max(factory->nativeSize, header) : header;
}

}  // namespace

// The record is kept by reference, so it must outlive the scope.
ScriptConstructScope::ScriptConstructScope(const ScriptConstructParams& params)
    : params_(params), previous_(tCurrentScope) {
  tCurrentScope = this;
}

// Restoring the outer scope relies on scopes ending in reverse order on the thread that opened
// them.
ScriptConstructScope::~ScriptConstructScope() {
  tCurrentScope = previous_;
}

const ScriptConstructParams* ScriptConstructScope::Current() {
  return tCurrentScope != nullptr ? &tCurrentScope->params_ : nullptr;
}

bool ScriptConstructScope::IsBeingMade(const zrn::Instance* instance) {
  // The outer scopes are searched too, as building one entity may open a scope for another.
  for (const ScriptConstructScope* scope = tCurrentScope; scope != nullptr; scope = scope->previous_)
    if (scope->made_ == instance) return true;
  return false;
}

bool ScriptConstructScope::BuildingInPlace() {
  return tBuildingInPlace;
}

EntityDescriptor::EntityDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index,
                                   zrn::Class* base, const NativeEntityFactory* factory)
    : zrn::EntityClass(name, module, index, base, EntityNativeSizeOf(factory)), factory_(factory) {}

zrn::Instance* EntityDescriptor::NewInstance(zrn::ScriptContext& context) {
  if (ScriptConstructScope::Current() == nullptr || factory_ == nullptr ||
      factory_->construct == nullptr) {
    context.VMError("Can't create class instance");
    return nullptr;
  }
  return context.AllocateInstance(*this);
}

zrn::Instance* EntityDescriptor::ConstructInstance(void* memory) {
  // Reached only through NewInstance, which checked the record and the
  // factory.
  struct InPlace {
    InPlace() { tBuildingInPlace = true; }
    ~InPlace() { tBuildingInPlace = false; }
  };
  zrn::Instance* object = nullptr;
  {
    const InPlace building;
    object = factory_->construct(memory, *ScriptConstructScope::Current());
  }
  // The factory does not get the class, so the link is set here, once the object exists.
  object->SetClass(this);
  // Only the first object counts as the scope's own; others built under the same scope leave it
  // unchanged.
  if (tCurrentScope->made_ == nullptr) tCurrentScope->made_ = object;
  return object;
}

void EntityDescriptor::DestroyInstance(zrn::Instance* instance) {
  auto* const object = dynamic_cast<::Object*>(instance);
  // An object still being made also has a count of 0, so the count alone cannot tell it from an
  // abandoned one.
  if (object == nullptr || object->AttachedNatively() || object->RefCounter() != 0 ||
      ScriptConstructScope::IsBeingMade(object))
    return;
  zrn::ScriptContext* const context = Module() != nullptr ? Module()->Context() : nullptr;
  if (context == nullptr || !context->IsLiveInstance(object)) return;
  // The count's last release runs the script destructors and gives the
  // memory back to the context.
  object->AddRef();
  // Takes the count from 0 to 1 and back, which makes this the last release.
  object->Release();
}

// The derived class shares the factory, so it gets the same native size and builds the same native
// object.
zrn::Class* EntityDescriptor::CreateDerivedClass(zrn::ScriptContext&, const char* name,
                                                 uint32_t flags) {
  auto* const derived =
      new EntityDescriptor(name, Module(), Module()->NextTypeIndex(), this, factory_);
  derived->AddFlags(flags);
  return derived;
}

}  // namespace game
