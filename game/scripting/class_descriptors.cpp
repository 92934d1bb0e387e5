/*
 * Creates native entities for script classes, using construction parameters that are passed
 * through thread-local state instead of arguments. A ScriptConstructScope must be open on the same
 * thread before NewInstance is called; ConstructInstance then reads the current record and hands
 * it to the native factory. Derived script classes are descriptors of the same kind and share
 * their base's factory.
 */
#include "game/scripting/class_descriptors.h"

#include <algorithm>

namespace game {

namespace {

thread_local const ScriptConstructParams* tCurrentParams = nullptr;
thread_local bool tBuildingInPlace = false;

uint32_t EntityNativeSizeOf(const NativeEntityFactory* factory) {
  // Without a factory no instance is ever made; the class still needs room
  // for the managed header its derived script classes lay members after.
  const uint32_t header = sizeof(zrn::ManagedInstance);
  return factory != nullptr ? std::max(factory->nativeSize, header) : header;
}

}  // namespace

ScriptConstructScope::ScriptConstructScope(const ScriptConstructParams& params)
    : previous_(tCurrentParams) {
  // Only the address is kept, so the parameters must outlive the scope. Nested scopes must close
  // in reverse order, because each restores the record it found.
  tCurrentParams = &params;
}

ScriptConstructScope::~ScriptConstructScope() {
  tCurrentParams = previous_;
}

const ScriptConstructParams* ScriptConstructScope::Current() {
  return tCurrentParams;
}

bool ScriptConstructScope::BuildingInPlace() {
  return tBuildingInPlace;
}

EntityDescriptor::EntityDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index,
                                   zrn::Class* base, const NativeEntityFactory* factory)
    : zrn::EntityClass(name, module, index, base, EntityNativeSizeOf(factory)), factory_(factory) {}

zrn::Instance* EntityDescriptor::NewInstance(zrn::ScriptContext& context) {
  // All three are checked before any memory is allocated, since ConstructInstance uses them
  // without a test.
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
    // Clearing the flag in a destructor resets it even when the factory throws.
    ~InPlace() { tBuildingInPlace = false; }
  };
  zrn::Instance* object = nullptr;
  {
    const InPlace building;
    object = factory_->construct(memory, *ScriptConstructScope::Current());
  }
  // One factory serves a whole family of derived classes, so the object's actual script class is
  // set here.
  object->SetClass(this);
  return object;
}

zrn::Class* EntityDescriptor::CreateDerivedClass(zrn::ScriptContext&, const char* name,
                                                 uint32_t flags) {
  auto* const derived =
      new EntityDescriptor(name, Module(), Module()->NextTypeIndex(), this, factory_);
  derived->AddFlags(flags);
  return derived;
}

}  // namespace game
