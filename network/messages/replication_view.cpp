/*
 * Asks an object for its replication view, answering null for null.
 */
#include "network/messages/replication_view.h"

#include "network/messages/network_object.h"

IReplicationView* ReplicationViewOf(NetworkObject* object) {
  return object != nullptr ? object->ReplicationView() : nullptr;
}
