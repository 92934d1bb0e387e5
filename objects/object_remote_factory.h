#pragma once
// What a client makes of a creation message of a plain object (42): the
// static map object of that id it holds from its own world file, or null
// while its landscape cell is not loaded. The client installs it with
// NetworkClient::SetObjectFactory.

#include "network/manager/client_game.h"

class ObjectRemoteFactory : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) override;
};
