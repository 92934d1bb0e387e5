/*
 * Answers a creation message by looking up a map object that already exists under a negative id;
 * no new object is constructed.
 */
#include "objects/object_remote_factory.h"

#include "network/messages/network_object.h"

Ref<NetworkObject> ObjectRemoteFactory::Create(int32_t type, NetworkMessage& message) {
  if (type != 42) return Ref<NetworkObject>();
  const auto* const created = dynamic_cast<const NetworkMessageNetworkObject*>(&message);
  if (created == nullptr || created->objectId >= 0) return Ref<NetworkObject>();
  return Ref<NetworkObject>(FindStaticMapObject(created->objectId));
}
