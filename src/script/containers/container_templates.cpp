// Instantiation of the generic containers from a written type name.

#include <cstring>
#include <string>

#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_signatures.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

// The type a name stands for in the context, typedefs followed; null when
// no module of the context knows it.
VarType* ElementType(ScriptContext& context, const std::string& name) {
  if (name.empty()) return nullptr;
  VarType* type = context.LookupName(name, true, false).first;
  for (int depth = 0; type != nullptr && type->Kind() == kKindTypedef && depth < 16; ++depth) {
    type = static_cast<TypedefType*>(type)->target;
  }
  return type != nullptr && type->Kind() != kKindTypedef ? type : nullptr;
}

// The text between the first "<" and the last ">" after it; false when
// either is missing.
bool Arguments(const char* name, std::string& arguments) {
  if (name == nullptr) return false;
  const char* const open = std::strchr(name, '<');
  if (open == nullptr) return false;
  const char* const close = std::strrchr(open, '>');
  if (close == nullptr) return false;
  arguments.assign(open + 1, close);
  return true;
}

// The concrete class, its methods typed by element (or key) and value.
Class* Instantiate(ScriptContext& context, int32_t index, const char* name, Class* generic,
                   ContainerKind kind, VarType& element, VarType* value) {
  if (index < 0) return nullptr;
  Class* const concrete = NewContainerClass(index, context.Pool().Intern(name), &context, generic);
  if (concrete == nullptr) return nullptr;
  DeclareContainerMethods(context, *concrete, kind, element, value);
  // The serializer walks elements by these types: without them a script's
  // array, set or map would be written as null.
  if (auto* const templated = dynamic_cast<TemplatedClass*>(concrete);
      templated != nullptr && templated->arguments.empty()) {
    templated->arguments.push_back(&element);
    if (value != nullptr) templated->arguments.push_back(value);
  }
  return concrete;
}

Class* InstantiateSingle(ScriptContext& context, ContainerKind kind, const char* name,
                         Class* generic) {
  std::string element;
  if (!Arguments(name, element)) return nullptr;
  VarType* const type = ElementType(context, element);
  if (type == nullptr) return nullptr;
  return Instantiate(context, ContainerInstantiation(kind, type), name, generic, kind, *type,
                     nullptr);
}

}  // namespace

Class* BaseArrayClass::CreateDerivedClass(ScriptContext& context, const char* name, uint32_t) {
  return InstantiateSingle(context, ContainerKind::kArray, name, this);
}

Class* BaseSetClass::CreateDerivedClass(ScriptContext& context, const char* name, uint32_t) {
  return InstantiateSingle(context, ContainerKind::kSet, name, this);
}

// The key ends at the first comma, so a key type whose own name holds a
// comma is not recognised; the value runs to the last ">", so it may be a
// container itself.
Class* BaseMapClass::CreateDerivedClass(ScriptContext& context, const char* name, uint32_t) {
  std::string arguments;
  if (!Arguments(name, arguments)) return nullptr;
  const size_t comma = arguments.find(',');
  if (comma == std::string::npos) return nullptr;
  VarType* const key = ElementType(context, arguments.substr(0, comma));
  VarType* const value = ElementType(context, arguments.substr(comma + 1));
  if (key == nullptr || value == nullptr) return nullptr;
  return Instantiate(context, ContainerInstantiation(ContainerKind::kMap, key, value), name, this,
                     ContainerKind::kMap, *key, value);
}

}  // namespace zrn
