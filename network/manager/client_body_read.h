#pragma once
// Reading a received record into its body for the client's dispatcher rows.

#include "network/manager/network_component.h"
#include "network/messages/network_bodies.h"

// False when the body's transfer refused the record.
inline bool ReadClientBody(NetworkMessage& message, NetworkComponent& component,
                           NetworkSimpleObject& body) {
  return ReceiveNetworkBody(message, &component, body) < 2;
}
