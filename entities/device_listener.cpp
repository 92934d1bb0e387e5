/*
 * Keeps one process-wide listener and falls back to a do-nothing object while none is installed,
 * so callers need no null test; it also finds an entity's topmost parent.
 */
#include "entities/device_listener.h"

#include "entities/entity.h"

namespace device_listener {
namespace {

DeviceListener standInListener;
DeviceListener* installedListener = nullptr;

}  // namespace
}  // namespace device_listener

DeviceListener& TheDeviceListener() {
  namespace here = device_listener;
  return here::installedListener != nullptr ? *here::installedListener : here::standInListener;
}

// Ownership stays with the caller. The returned pointer may be null, and passing it back restores
// the earlier state.
DeviceListener* InstallDeviceListener(DeviceListener* listener) {
  DeviceListener* const previous = device_listener::installedListener;
  device_listener::installedListener = listener;
  return previous;
}

const Entity& DeviceRoot(const Entity& entity) {
  const Entity* root = &entity;
  // Bounded as every walk up the hierarchy is.
  for (int32_t depth = 0; root->HierParent() != nullptr && depth <= Entity::kMaxHierarchyDepth; ++depth)
    root = root->HierParent();
  return *root;
}
