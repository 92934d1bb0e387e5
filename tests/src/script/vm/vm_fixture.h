#pragma once
// A context with one module and an assembler over it, and helpers to run
// assembled functions on script threads.

#include <new>
#include <string>

#include "tests/src/script/support/assembler.h"
#include "tests/src/script/vm/script_fixture.h"

namespace zrn {

// A class whose instances can be reached through managed references.
class ManagedTestClass : public Class {
 public:
  ManagedTestClass(const char* name, ScriptModule* module, uint16_t index)
      : Class(name, module, index, nullptr, sizeof(ManagedInstance)) {
    AddFlags(kTypeManaged);
  }
  Instance* ConstructInstance(void* memory) override { return new (memory) ManagedInstance(this); }
};

struct VmFixture : ContextFixture {
  ScriptModule* module = context.CreateModule("Test", nullptr, 1 << 18);
  test::Assembler as{context, *module};

  ~VmFixture() override {
    if (module != nullptr) module->ReleaseRef();
  }

  Class& NewClass(const char* name) {
    auto* cls = new Class(module->Pool().Intern(name), module, module->NextTypeIndex(),
                          context.RootClass(), 16);
    module->AddType(cls);
    return *cls;
  }
  ManagedTestClass& NewManagedClass(const char* name) {
    auto* cls = new ManagedTestClass(module->Pool().Intern(name), module, module->NextTypeIndex());
    module->AddType(cls);
    return *cls;
  }
  // A global holding a reference to cls.
  Variable& Ref(const char* name, Class& cls, uint32_t flags = 0, uint16_t count = 1) {
    return as.Global(name, &cls, flags, count);
  }

  std::string ErrorText() const { return context.ErrorFlag() ? context.LastError() : ""; }

  // Runs a function on a fresh thread that may wait and ends it; the error
  // text, empty when none.
  std::string Run(FunctionRecord& function, Instance* instance = nullptr, Class* cls = nullptr,
                  Variable* const* arguments = nullptr, void* owner = nullptr) {
    ScriptThread* thread = context.NewThread(false, *module);
    thread->owner = owner;
    Instance* holder = instance;
    module->RunFunction(*thread, as.Number(function), instance != nullptr ? &holder : nullptr, cls,
                        arguments);
    std::string error = ErrorText();
    context.EndCurrentThread();
    return error;
  }
  // Runs a function on the main thread, which may not wait.
  std::string RunMain(FunctionRecord& function) {
    module->RunFunction(*context.CurrentThread(), as.Number(function), nullptr, nullptr, nullptr);
    return ErrorText();
  }

  uint32_t FreeListTotal() const {
    uint32_t total = 0;
    for (int n = 0; n < ScriptContext::kStringClasses; ++n) total += context.FreeListLength(n);
    return total;
  }
};

}  // namespace zrn
