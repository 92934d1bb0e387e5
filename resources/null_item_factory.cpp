/*
 * Create always returns null, and the atomic exchange lets one call per factory log it, across
 * threads.
 */
#include "resources/null_item_factory.h"

#include "resources/resource_manager.h"
#include "src/system/engine_log.h"

namespace zrn {

Item* NullItemFactory::Create() const {
  if (!noted_.exchange(true))
    EngineLog(kLogInformation, kResourceLogChannel, "%s: nothing behind this step yet", type_.name);
  return nullptr;
}

}  // namespace zrn
