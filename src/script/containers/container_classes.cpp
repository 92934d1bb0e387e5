/*
 * Turns one flat instantiation index into a call to the factory of its container kind, with the
 * index counted from that kind's first instantiation.
 */
#include "src/script/containers/container_cells.h"

namespace zrn {

Class* NewContainerClass(int32_t index, const char* name, ScriptModule* module, Class* base) {
  if (index < 0 || index >= kContainerInstantiations) return nullptr;
  // The bounds are tested in ascending order, so each later branch can subtract its own start
  // without going negative.
  if (index < kFirstSetInstantiation)
    return container_cells::NewArrayClass(index, name, module, base);
  if (index < kFirstMapInstantiation) {
    return container_cells::NewSetClass(index - kFirstSetInstantiation, name, module, base);
  }
  return container_cells::NewMapClass(index - kFirstMapInstantiation, name, module, base);
}

}  // namespace zrn
