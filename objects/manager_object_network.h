#pragma once
// The objects' replication answered by the process's network manager: the
// process serves when the manager holds a server half, and a map object is
// registered with the server's own client under the id the map gave it, so
// that its creation reaches the server and its damage updates follow.

#include "objects/object_network.h"

class ManagerObjectNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override;
  // Registered once; later calls find it filed and do nothing.
  void CreateLocalObject(NetworkObject& object) override;
};
