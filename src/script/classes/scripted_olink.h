#pragma once
// The script template class "Link": an instance that holds a link to a
// world object, so scripts keep a reference that reads null once the object
// is gone. Every instantiation Link<T> keeps the native link. The link
// itself belongs to the object layer above, which installs the factory of
// its links; until then a link links nothing and says so once in the
// report log.

#include <memory>

#include "src/script/vm/script_types.h"

namespace zrn {

class ScriptContext;

// The native link a "Link" instance holds.
class ScriptObjectLink {
 public:
  virtual ~ScriptObjectLink() = default;
  // Links the world object behind the instance; an instance that is no
  // world object, or null, links nothing.
  virtual void Set(Instance* object) = 0;
  // The linked object while it lives; null after it is gone.
  virtual Instance* Get() const = 0;
};

using ScriptObjectLinkFactory = std::unique_ptr<ScriptObjectLink> (*)();
// Installing null goes back to the stand-in.
void InstallScriptObjectLinkFactory(ScriptObjectLinkFactory factory);
std::unique_ptr<ScriptObjectLink> MakeScriptObjectLink();

class ScriptedOLink : public Instance {
 public:
  // Starts linking nothing.
  explicit ScriptedOLink(Class* cls);
  ~ScriptedOLink() override;

  // The script method "Init": links the world object behind instance.
  void Init(Instance* object);
  // The script method "Get": the linked object while it lives.
  Instance* Get();

  ScriptObjectLink& Link() const { return *link_; }

 private:
  std::unique_ptr<ScriptObjectLink> link_;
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
