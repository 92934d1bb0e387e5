#pragma once
// The script template class "Link": an instance that holds a soft link to a
// world object, so scripts keep a reference that reads null once the object
// is gone. Every instantiation Link<T> keeps the native link.

#include "src/script/classes/object_soft_link.h"
#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

class ScriptedOLink : public Instance {
 public:
  // Starts on the null tracker, locked once.
  explicit ScriptedOLink(Class* cls);
  // Resets to the null tracker, which releases the object's tracker, then
  // releases the null tracker too.
  ~ScriptedOLink() override;

  // The script method "Init": links the world object behind instance (a
  // script instance that is not a world object links to nothing).
  void Init(Instance* object);
  // The script method "Get": the linked object while its tracker holds it.
  Instance* Get();

  const ObjectSoftLink& Link() const { return link_; }

 private:
  ObjectSoftLink link_;
};

class ScriptedOLinkClass : public TemplatedClass {
 public:
  static constexpr uint32_t kNativeSize = sizeof(ScriptedOLink);
  ScriptedOLinkClass(const char* name, ScriptModule* module, uint16_t index, Class* base);

  Instance* ConstructInstance(void* memory) override;
  // The new class is not yet in a type table: the caller places it.
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;

  // Binds "Init" and "Get" on cls, creating the method records.
  static bool BindNatives(ScriptContext& context, Class& cls);
};

}  // namespace zrn
