#include "core/zrn/generic_class.h"

namespace zrn {

const TypeInfo& GenericClassTypeInfo() {
  static const TypeInfo type{"GenericClass<VarDefType>"};
  return type;
}

}  // namespace zrn
