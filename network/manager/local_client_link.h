#pragma once
// The in-process road between the server and its own local client, player
// 2: what the server sends to player 2 reaches the client's dispatcher at
// once, as from player 1, with size 0 and no encoding, queueing or
// transport; what the client sends reaches the server's dispatcher as from
// player 2 before the send returns.

#include <cstdint>

class NetworkMessage;

class LocalClientInbox {
 public:
  virtual ~LocalClientInbox() = default;
  // One message of the server, handed over while the server's send runs.
  virtual void DeliverFromServer(NetworkMessage& message, int32_t type) = 0;
  // A request of player `sender` that the server checked, handed over the
  // same way for the client to carry out; false when it was not.
  virtual bool CarryOutRequest(int32_t sender, NetworkMessage& message, int32_t type) {
    static_cast<void>(sender);
    DeliverFromServer(message, type);
    return true;
  }
};
