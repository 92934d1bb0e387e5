#include "src/script/classes/scripted_olink.h"

#include <cstring>

#include "src/script/vm/script_context.h"

namespace zrn {

ScriptedOLink::ScriptedOLink(Class* cls) : Instance(cls) {
  link_.Lock();
}

ScriptedOLink::~ScriptedOLink() {
  link_ = ObjectSoftLink();
}

void ScriptedOLink::Init(Instance* object) {
  ObjectSoftLink target(dynamic_cast<LinkedObject*>(object));
  link_ = target;
  target.Unlock();
}

Instance* ScriptedOLink::Get() {
  return dynamic_cast<Instance*>(link_.Get());
}

ScriptedOLinkClass::ScriptedOLinkClass(const char* name, ScriptModule* module, uint16_t index,
                                       Class* base)
    : TemplatedClass(name, module, index, base, kNativeSize) {
  AddFlags(kTypeTemplated);
}

Instance* ScriptedOLinkClass::ConstructInstance(void* memory) {
  if (memory == nullptr) return nullptr;
  return new (memory) ScriptedOLink(this);
}

Class* ScriptedOLinkClass::CreateDerivedClass(ScriptContext&, const char* name, uint32_t flags) {
  auto* derived = new ScriptedOLinkClass(name, module_, module_->NextTypeIndex(), this);
  derived->AddFlags(flags);
  return derived;
}

namespace {

// The methods are bound before any script declares them, so they take the
// internal form, which needs no declaration to check a signature against.
void InitNative(Instance* link, void** arguments, Variable*) {
  Instance* object = nullptr;
  if (arguments != nullptr && arguments[0] != nullptr)
    std::memcpy(&object, arguments[0], sizeof object);
  if (auto* self = dynamic_cast<ScriptedOLink*>(link)) self->Init(object);
}

void GetNative(Instance* link, void**, Variable* result) {
  auto* self = dynamic_cast<ScriptedOLink*>(link);
  if (result != nullptr) result->value.p = self != nullptr ? self->Get() : nullptr;
}

}  // namespace

bool ScriptedOLinkClass::BindNatives(ScriptContext& context, Class& cls) {
  const bool init = context.RegisterInternalMethod(cls, "Init", &InitNative) != nullptr;
  const bool get = context.RegisterInternalMethod(cls, "Get", &GetNative) != nullptr;
  return init && get;
}

}  // namespace zrn
