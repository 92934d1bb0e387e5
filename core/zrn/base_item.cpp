#include "core/zrn/base_item.h"

namespace zrn {

const TypeInfo EntityComponent::kTypeInfo{"EntityComponent"};

}  // namespace zrn
