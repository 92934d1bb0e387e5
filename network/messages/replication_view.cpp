#include "network/messages/replication_view.h"

#include "network/messages/network_object.h"

IReplicationView* ReplicationViewOf(NetworkObject* object) {
  return dynamic_cast<IReplicationView*>(object);
}
