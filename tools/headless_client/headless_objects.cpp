// The test client's remote objects: holders that answer their id and take
// what the messages say without a game behind them.
#include "tools/headless_client/headless_client.h"

namespace {

class HeadlessRemoteObject final : public NetworkObject {
 public:
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& id) override { id_ = id; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return {}; }
  bool IsLocal() const override { return false; }
  void SetLocal(bool) override {}
  void DestroyObject() override {}

 private:
  NetworkId id_;
};

class HeadlessObjectFactory final : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t, NetworkMessage&) override { return new HeadlessRemoteObject; }
};

}  // namespace

std::unique_ptr<IRemoteObjectFactory> MakeHeadlessObjectFactory() {
  return std::make_unique<HeadlessObjectFactory>();
}

RemoteObjects::Entry* HeadlessClient::RemoteObject(const NetworkId& id) {
  return client_ ? client_->RemoteObjectTable().Find(id) : nullptr;
}
