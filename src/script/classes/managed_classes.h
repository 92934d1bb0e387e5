#pragma once
// Class descriptors of engine objects that scripts extend: managed classes,
// whose instances references reach through weak-pointer trackers, and the
// entity classes, whose instances the world owns. A script class derived
// from one gets a descriptor of the same kind. The entity layer lies above
// the script host: it tells the entity classes the size of its entity and
// how to build one in place (InstallEntityConstruction).

#include "src/script/classes/entity_properties.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

class ManagedClass : public Class {
 public:
  ManagedClass(const char* name, ScriptModule* module, uint16_t index, Class* base,
               uint32_t nativeSize = sizeof(ManagedInstance));

  Instance* ConstructInstance(void* memory) override;
  // The new class is not yet in a type table: the caller places it.
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;
};

// How the entity layer builds its entity in memory the script context
// allocated: the native size and an in-place constructor.
struct EntityConstruction {
  uint32_t nativeSize = 0;
  Instance* (*construct)(void* memory) = nullptr;
};
// Installed once at start-up by the entity layer; null removes it.
void InstallEntityConstruction(const EntityConstruction* construction);
const EntityConstruction* InstalledEntityConstruction();

class EntityClass : public ManagedClass {
 public:
  EntityClass(const char* name, ScriptModule* module, uint16_t index, Class* base);
  // A descriptor of another native entity object, of that size.
  EntityClass(const char* name, ScriptModule* module, uint16_t index, Class* base,
              uint32_t nativeSize)
      : ManagedClass(name, module, index, base, nativeSize) {}

  // Null, with one report-log line, while no entity layer is installed.
  Instance* NewInstance(ScriptContext& context) override;
  Instance* ConstructInstance(void* memory) override;
  // An entity in place; with properties its script members start from them.
  Instance* ConstructEntity(void* memory, const EntityPropertySet* properties);
  // The world destroys entities, never their class.
  void DestroyInstance(Instance* instance) override;
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;

  // Puts an entity descriptor in the place of the script class name; null
  // when the scripts declare no such class.
  static EntityClass* Bind(const char* name, ScriptContext& context);

  // Copies property values into the script members of the same names,
  // converting where the kinds allow; see the conversion table in the
  // source.
  static void InitFromProperties(Instance& entity, const EntityPropertySet* properties);
};

// Whether the compiler derives script classes from cls through its
// descriptor (engine classes whose instances need their native part).
bool DerivesThroughDescriptor(const Class& cls);

}  // namespace zrn
