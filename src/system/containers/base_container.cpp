/*
 * Finds array blocks by property index once the declared type code matches, either in one
 * container or along its ancestors.
 */
#include "src/system/containers/base_container.h"

namespace zrn {

const TypeInfo BaseContainer::kTypeInfo{"BaseContainer"};

const PropertyArray* BaseContainer::ArrayInUse(int32_t index, int32_t code, bool byName) const {
  (void)byName;
  if (!Declares(index, code)) return nullptr;
  return static_cast<const PropertyArray*>(GetValuePtr(index));
}

const PropertyArray* FindPropertyArray(const BaseContainer& container, std::string_view name,
                                       int32_t arrayCode) {
  const int32_t index = container.FindIndex(name);
  const BaseVariableDef* const definition = container.Definition(index);
  if (definition == nullptr || definition->Type() != arrayCode) return nullptr;
  // The index from the first container's class is used unchanged on every ancestor, so the chain
  // must share that numbering. The nearest own block wins.
  for (const BaseContainer* link = &container; link != nullptr; link = link->GetAncestor())
    if (const void* const block = link->OwnValuePtr(index))
      return static_cast<const PropertyArray*>(block);
  return nullptr;
}

}  // namespace zrn
