#pragma once
// Descriptors of the game's native classes. Each takes the place of the
// compiled script class of its name: it reserves the native object at the
// head of every instance (the script members follow it), builds that
// object when an instance is made, and gives every script class that
// extends it a descriptor of its own kind with the same native size, so
// that a script class extending a native class still reserves and builds
// its native object.
//
// Three kinds: instance descriptors (the class link over a zero-filled
// native part), managed ones (also an empty weak-pointer list), and entity
// descriptors, whose objects the world owns and which build them only from
// the construction record an entity type hands over.

#include <cstdint>
#include <new>
#include <type_traits>

#include "objects/object.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

class EntityType;

namespace game {

// What an entity type hands to the descriptor that builds its object.
struct ScriptConstructParams {
  LODShape* model = nullptr;  // used when the type has no model of its own
  const EntityType* type = nullptr;
  bool createFlag = false;  // passed on to the native constructors that take it
  CreationRecord id;        // creation id -1 for a new object
};

// The construction record of the instances made on this thread while the
// scope lives: an entity type creates through its class's descriptor
// inside one. Scopes nest.
class ScriptConstructScope {
 public:
  explicit ScriptConstructScope(const ScriptConstructParams& params);
  ~ScriptConstructScope();
  ScriptConstructScope(const ScriptConstructScope&) = delete;
  ScriptConstructScope& operator=(const ScriptConstructScope&) = delete;

  // The innermost record, or null outside every scope.
  static const ScriptConstructParams* Current();
  // Whether an entity descriptor builds its native object in place on this
  // thread: the object then belongs to the instance's class alone.
  static bool BuildingInPlace();
  // Whether instance is the object a scope of this thread was opened for
  // (the first one built under it): its maker takes its first reference
  // only once the scope's work is done.
  static bool IsBeingMade(const zrn::Instance* instance);

 private:
  friend class EntityDescriptor;
  const ScriptConstructParams& params_;
  ScriptConstructScope* const previous_;
  const zrn::Instance* made_ = nullptr;
};

// How the layer of one native entity kind builds its object in memory the
// script context allocated. A kind whose layer is not built has none: its
// descriptor then refuses every instance ("Can't create class instance").
struct NativeEntityFactory {
  uint32_t nativeSize = 0;
  zrn::Instance* (*construct)(void* memory, const ScriptConstructParams& params) = nullptr;
};

// Instance descriptors (Kind zrn::Class) and managed ones (zrn::ManagedClass).
template <typename Kind>
class InstanceDescriptor final : public Kind {
 public:
  InstanceDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index, zrn::Class* base,
                     uint32_t nativeSize)
      : Kind(name, module, index, base, nativeSize) {}

  zrn::Class* CreateDerivedClass(zrn::ScriptContext&, const char* name, uint32_t flags) override {
    auto* const derived = new InstanceDescriptor(
        name, this->Module(), this->Module()->NextTypeIndex(), this, this->NativeSize());
    derived->AddFlags(flags);
    return derived;
  }
};

// Instance and managed descriptors whose native object is built in place
// over the zero-filled native part: Native takes the class it is made for.
template <typename Kind, typename Native>
class NativeDescriptor final : public Kind {
 public:
  NativeDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index, zrn::Class* base)
      : Kind(name, module, index, base, sizeof(Native)) {}

  zrn::Instance* ConstructInstance(void* memory) override { return new (memory) Native(this); }
  zrn::Class* CreateDerivedClass(zrn::ScriptContext&, const char* name, uint32_t flags) override {
    auto* const derived =
        new NativeDescriptor(name, this->Module(), this->Module()->NextTypeIndex(), this);
    derived->AddFlags(flags);
    return derived;
  }
};

// How the layer of a script-owned native class (the scripted menu, the
// action callback, the player camera, the game options) builds its object
// in memory the script context allocated, the class link set afterwards.
struct NativeInstanceFactory {
  uint32_t nativeSize = 0;
  zrn::Instance* (*construct)(void* memory) = nullptr;
};

// Instance and managed descriptors whose native object a layer above the
// scripts builds. While that layer installed no factory a script "new" is
// the machine's error "Can't create class instance" and makes nothing.
template <typename Kind>
class FactoryDescriptor final : public Kind {
 public:
  FactoryDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index, zrn::Class* base,
                    const NativeInstanceFactory* factory)
      : Kind(name, module, index, base, NativeSizeOf(factory)), factory_(factory) {}

  zrn::Instance* NewInstance(zrn::ScriptContext& context) override {
    if (factory_ == nullptr || factory_->construct == nullptr) {
      context.VMError("Can't create class instance");
      return nullptr;
    }
    return context.AllocateInstance(*this);
  }
  zrn::Instance* ConstructInstance(void* memory) override {
    zrn::Instance* const object = factory_->construct(memory);
    object->SetClass(this);
    return object;
  }
  zrn::Class* CreateDerivedClass(zrn::ScriptContext&, const char* name, uint32_t flags) override {
    auto* const derived = new FactoryDescriptor(name, this->Module(),
                                                this->Module()->NextTypeIndex(), this, factory_);
    derived->AddFlags(flags);
    return derived;
  }

 private:
  static uint32_t NativeSizeOf(const NativeInstanceFactory* factory) {
    // Without a factory no instance is made; derived classes still lay
    // their members after the header of the kind.
    using Header = std::conditional_t<std::is_base_of_v<zrn::ManagedClass, Kind>, zrn::ManagedInstance,
                                      zrn::Instance>;
    const uint32_t header = sizeof(Header);
    return factory != nullptr && factory->nativeSize > header ? factory->nativeSize : header;
  }

  const NativeInstanceFactory* const factory_;
};

class EntityDescriptor final : public zrn::EntityClass {
 public:
  EntityDescriptor(const char* name, zrn::ScriptModule* module, uint16_t index, zrn::Class* base,
                   const NativeEntityFactory* factory);

  // Null after the machine's error "Can't create class instance" without a
  // construction record or while the kind's layer is not built: a script
  // "new" of an entity class makes nothing.
  zrn::Instance* NewInstance(zrn::ScriptContext& context) override;
  zrn::Instance* ConstructInstance(void* memory) override;
  // A script's "delete" leaves a world object to the counted references
  // that hold it. An object the context built that no reference counts
  // (a script "new" under a construction record, never placed anywhere)
  // belongs to nobody else: it goes as its last release would, else it
  // would hold its module for ever.
  void DestroyInstance(zrn::Instance* instance) override;
  zrn::Class* CreateDerivedClass(zrn::ScriptContext& context, const char* name,
                                 uint32_t flags) override;

  const NativeEntityFactory* Factory() const { return factory_; }

 private:
  const NativeEntityFactory* const factory_;
};

// Puts a new descriptor in the place of the script class of that name as
// the module sees it (its parents searched too); null, and nothing made,
// when the scripts declare no such class or it belongs to another context
// than the module's. Binding an already bound class answers its
// descriptor.
template <typename Descriptor, typename... Arguments>
Descriptor* BindDescriptor(const char* name, zrn::ScriptModule& module, Arguments... arguments);

// The native part of an instance descriptor's objects whose native class
// is not built here: the instance header alone.
inline constexpr uint32_t kHeaderOnlyNativeSize = sizeof(zrn::Instance);

template <typename Descriptor, typename... Arguments>
Descriptor* BindDescriptor(const char* name, zrn::ScriptModule& module, Arguments... arguments) {
  zrn::Class* const scriptClass = module.FindClass(name, false);
  if (scriptClass == nullptr || module.Context() == nullptr) return nullptr;
  zrn::ScriptContext& context = *module.Context();
  // A class rebased onto a bound base already has a descriptor of the
  // base's kind; only one bound under this name counts as bound.
  auto* const bound = dynamic_cast<Descriptor*>(scriptClass);
  if (bound != nullptr && (bound->Flags() & zrn::kTypeNativeBound) != 0) return bound;
  auto* const descriptor = new Descriptor(scriptClass->Name(), scriptClass->Module(), 0,
                                          scriptClass->BaseClass(), arguments...);
  // A class of another context keeps its compiled form: natives bound on a
  // descriptor it never took would not reach it.
  if (!context.ReplaceClass(scriptClass, descriptor, 0)) {
    delete descriptor;
    return nullptr;
  }
  return descriptor;
}

}  // namespace game
