#include "src/script/containers/container_variants.h"

#include <cstring>
#include <string_view>

#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

namespace zrn {
namespace {

constexpr const char* kNames[kContainerInstantiations] = {
    "array<float>",
    "array<int>",
    "array<string>",
    "array<Class>",
    "array<Managed>",
    "array<typename>",
    "array<vector>",
    "set<float>",
    "set<int>",
    "set<string>",
    "set<Class>",
    "set<Managed>",
    "set<typename>",
    "map<int,float>",
    "map<int,int>",
    "map<int,string>",
    "map<int,Class>",
    "map<int,Managed>",
    "map<int,typename>",
    "map<int,vector>",
    "map<string,float>",
    "map<string,int>",
    "map<string,string>",
    "map<string,Class>",
    "map<string,Managed>",
    "map<string,typename>",
    "map<string,vector>",
    "map<Class,float>",
    "map<Class,int>",
    "map<Class,string>",
    "map<Class,Class>",
    "map<Class,Managed>",
    "map<Class,typename>",
    "map<Class,vector>",
    "map<Managed,float>",
    "map<Managed,int>",
    "map<Managed,string>",
    "map<Managed,Class>",
    "map<Managed,Managed>",
    "map<Managed,typename>",
    "map<Managed,vector>",
    "map<typename,float>",
    "map<typename,int>",
    "map<typename,string>",
    "map<typename,Class>",
    "map<typename,Managed>",
    "map<typename,typename>",
    "map<typename,vector>",
};

// Rows of the map block: the key variants that exist, in table order.
int32_t MapKeyRow(ElementVariant key) {
  switch (key) {
    case ElementVariant::kInt:
      return 0;
    case ElementVariant::kString:
      return 1;
    case ElementVariant::kClass:
      return 2;
    case ElementVariant::kManaged:
      return 3;
    case ElementVariant::kTypename:
      return 4;
    case ElementVariant::kFloat:
    case ElementVariant::kVector:
      break;
  }
  return -1;
}

}  // namespace

const char* ContainerClassName(int32_t index) {
  return index >= 0 && index < kContainerInstantiations ? kNames[index] : nullptr;
}

std::optional<ElementVariant> ElementVariantOf(const VarType* type) {
  if (type == nullptr) return std::nullopt;
  switch (type->Kind()) {
    case kKindInt:
      return ElementVariant::kInt;
    case kKindFloat:
      return ElementVariant::kFloat;
    case kKindVector:
      return ElementVariant::kVector;
    case kKindString:
      return ElementVariant::kString;
    case kKindClass:
      return type->IsManaged() ? ElementVariant::kManaged : ElementVariant::kClass;
    case kKindTypename:
      return ElementVariant::kTypename;
    default:
      return std::nullopt;
  }
}

int32_t ContainerInstantiation(ContainerKind kind, ElementVariant element, ElementVariant value) {
  const auto column = static_cast<int32_t>(element);
  switch (kind) {
    case ContainerKind::kArray:
      return column;
    case ContainerKind::kSet:
      return element == ElementVariant::kVector ? -1 : kFirstSetInstantiation + column;
    case ContainerKind::kMap: {
      const int32_t row = MapKeyRow(element);
      if (row < 0) return -1;
      return kFirstMapInstantiation + row * kElementVariants + static_cast<int32_t>(value);
    }
  }
  return -1;
}

int32_t ContainerInstantiation(ContainerKind kind, const VarType* element, const VarType* value) {
  const std::optional<ElementVariant> first = ElementVariantOf(element);
  if (!first) return -1;
  if (kind != ContainerKind::kMap) return ContainerInstantiation(kind, *first);
  const std::optional<ElementVariant> second = ElementVariantOf(value);
  return second ? ContainerInstantiation(kind, *first, *second) : -1;
}

Class* FindBuiltinContainerClass(int32_t index) {
  const char* name = ContainerClassName(index);
  ScriptContext* context = ScriptContext::Current();
  if (name == nullptr || context == nullptr) return nullptr;
  return context->FindClass(name, false);
}

Class* MakeBuiltinContainerClass(ScriptContext& context, const char* name) {
  // The generic classes themselves ("array") are no containers.
  const char* const open = name != nullptr ? std::strchr(name, '<') : nullptr;
  if (open == nullptr) return nullptr;
  if (Class* const existing = context.FindClass(name, false)) return existing;
  const std::string_view kind(name, static_cast<size_t>(open - name));
  TemplatedClass* const generic = kind == "array" ? context.ArrayTemplate()
                                  : kind == "set" ? context.SetTemplate()
                                  : kind == "map" ? context.MapTemplate()
                                                  : nullptr;
  if (generic == nullptr) return nullptr;
  Class* const made = generic->CreateDerivedClass(context, name, 0);
  if (made == nullptr) return nullptr;
  context.AddInstantiation(*made);
  generic->instantiations.push_back(made);
  return made;
}

Class* MakeBuiltinContainerClass(int32_t index) {
  const char* const name = ContainerClassName(index);
  ScriptContext* const context = ScriptContext::Current();
  if (name == nullptr || context == nullptr) return nullptr;
  return MakeBuiltinContainerClass(*context, name);
}

}  // namespace zrn
