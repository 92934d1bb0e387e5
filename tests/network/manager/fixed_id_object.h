#pragma once
// A local network object that answers only its network id (and a position
// a test may set), for code that finds objects by id.

#include "network/messages/network_id.h"
#include "network/messages/network_object.h"

class FixedIdObject final : public NetworkObject {
 public:
  explicit FixedIdObject(NetworkId networkId = {}) : id(networkId) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  Vector3 GetNetworkPosition() const override { return position; }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

  NetworkId id;
  Vector3 position{0, 0, 0};
};
