#include "src/script/classes/scripted_olink.h"

#include <atomic>
#include <cstring>

#include "core/diagnostics.h"
#include "src/script/vm/script_context.h"

namespace zrn {

namespace {

class NoScriptObjectLink final : public ScriptObjectLink {
 public:
  void Set(Instance* object) override {
    static std::atomic<bool> reported{false};
    // Linking null is not reported; exchange lets just one thread report the first real object.
    if (object != nullptr && !reported.exchange(true)) {
      LstF("The world objects' links of scripts: not present in this build");
    }
  }
  Instance* Get() const override { return nullptr; }
};

std::atomic<ScriptObjectLinkFactory> gLinkFactory{nullptr};

}  // namespace

void InstallScriptObjectLinkFactory(ScriptObjectLinkFactory factory) { gLinkFactory.store(factory); }

std::unique_ptr<ScriptObjectLink> MakeScriptObjectLink() {
  const ScriptObjectLinkFactory factory = gLinkFactory.load();
  if (factory != nullptr) {
    if (std::unique_ptr<ScriptObjectLink> link = factory()) return link;
  }
  return std::make_unique<NoScriptObjectLink>();
}

ScriptedOLink::ScriptedOLink(Class* cls) : Instance(cls), link_(MakeScriptObjectLink()) {}

ScriptedOLink::~ScriptedOLink() = default;

void ScriptedOLink::Init(Instance* object) { link_->Set(object); }

Instance* ScriptedOLink::Get() { return link_->Get(); }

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
  // The argument is the address of the caller's value, so the instance pointer is copied out of
  // it. A missing argument links null.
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
  // Both registrations run before the results are combined, so a failed "Init" does not keep "Get"
  // from being bound.
  const bool init = context.RegisterInternalMethod(cls, "Init", &InitNative) != nullptr;
  const bool get = context.RegisterInternalMethod(cls, "Get", &GetNative) != nullptr;
  return init && get;
}

}  // namespace zrn
