#pragma once
// A network object for the message tests: an id, the kinds it is, and a
// count of the pins of its landscape cell.

#include <initializer_list>
#include <vector>

#include "network/messages/network_object.h"

namespace vorn::test {

class TestNetworkObject final : public NetworkObject {
 public:
  // Every object is also a NetworkObject.
  TestNetworkObject(NetworkId networkId, std::initializer_list<NetworkObjectKind> ownKinds = {},
                    bool staticMapObject = false)
      : id(networkId), kinds(ownKinds), isStatic(staticMapObject) {}
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  void SetNetworkId(const NetworkId& newId) override { id = newId; }
  NetworkId GetNetworkId() const override { return id; }
  int64_t GetObjectId() const override { return id.id; }
  Vector3 GetNetworkPosition() const override { return Vector3(); }
  bool IsLocal() const override { return true; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}
  const char* GetDebugName() const override { return "barrel"; }
  bool IsStaticMapObject() const override { return isStatic; }
  bool IsKindOf(NetworkObjectKind asked) const override {
    if (asked == NetworkObjectKind::NetworkObject) return true;
    for (const NetworkObjectKind kind : kinds)
      if (kind == asked) return true;
    return false;
  }
  void PinCell() override { ++pins; }
  void ReleaseCell() override { --pins; }

  NetworkId id;
  std::vector<NetworkObjectKind> kinds;
  bool isStatic;
  int pins = 0;
};

}  // namespace vorn::test
