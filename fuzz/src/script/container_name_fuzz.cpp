// Written container type names ("array<int>", "map<string,array<Thing>>",
// and whatever else a script may write) instantiated by the three generic
// classes. A name either gives no class or a class of exactly that name
// whose typed methods are all declared; nothing is read outside the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace container_name_fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(container_name_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size == 0 || size > 256) return 0;
  SetLogsSilenced(true);
  // A fresh context each time: every instantiation takes pool space.
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  context.DeclareClass("Thing", context.RootClass(), zrn::kTypeManaged, 32);
  context.DeclareClass("Plain", context.RootClass(), 0, 16);
  zrn::TemplatedClass* const generics[] = {context.ArrayTemplate(), context.SetTemplate(),
                                           context.MapTemplate()};
  zrn::TemplatedClass* const generic = generics[data[0] % 3];
  Check(generic != nullptr);
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  if (name.find('\0') != std::string::npos) return 0;
  std::unique_ptr<zrn::Class> made(generic->CreateDerivedClass(context, name.c_str(), 0));
  if (made == nullptr) return 0;
  // An unregistered class: its method records are given back here.
  struct FreeMethods {
    zrn::Class& cls;
    ~FreeMethods() {
      for (zrn::FunctionRecord* function : cls.Functions()) delete function;
    }
  } freeMethods{*made};
  Check(name == made->Name());
  Check(made->BaseClass() == generic);
  Check(made->IsManaged());
  for (const char* method : {"Count", "Clear", "Get", "Set", "Insert", "Copy"}) {
    const int32_t index = made->LocalFunctionIndex(method);
    Check(index >= 0);
    const zrn::FunctionRecord& function = *made->Functions()[static_cast<size_t>(index)];
    Check(function.code != nullptr && function.paramCount == function.locals.size());
  }
  return 0;
}

}  // namespace container_name_fuzz
