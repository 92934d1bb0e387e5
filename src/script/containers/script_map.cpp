#include "src/script/containers/script_map.h"

#include "src/script/containers/map_operations.h"

namespace zrn {

#define VORN_MAP_VALUES(Key)                         \
  template class HashMap<Key, IntTrait>;             \
  template class HashMap<Key, FloatTrait>;           \
  template class HashMap<Key, VectorTrait>;          \
  template class HashMap<Key, StringTrait>;          \
  template class HashMap<Key, InstanceTrait>;        \
  template class HashMap<Key, ManagedInstanceTrait>; \
  template class HashMap<Key, TypenameTrait>;

VORN_MAP_VALUES(IntTrait)
VORN_MAP_VALUES(StringTrait)
VORN_MAP_VALUES(InstanceTrait)
VORN_MAP_VALUES(ManagedInstanceTrait)
VORN_MAP_VALUES(TypenameTrait)
#undef VORN_MAP_VALUES

}  // namespace zrn
