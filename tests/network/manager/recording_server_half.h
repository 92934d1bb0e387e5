#pragma once
// A server half that records what its local client hands it, for tests of
// the server's own client without a server.

#include <string>
#include <vector>

#include "network/formats/network_message.h"
#include "network/manager/network_halves.h"

namespace vorn::test {

class RecordingServerHalf final : public NetworkServerHalf {
 public:
  struct Delivery {
    int32_t type;
    NetworkMessageRef message;
  };
  bool HasSession() const override { return true; }
  bool GetAddressText(std::string&) const override { return false; }
  int32_t State() const override { return state; }
  bool ReadConfig() override { return true; }
  int32_t TakePlayerNumber() override { return 2; }
  void InitPlatform() override {}
  void CreateLocalPlayer(const std::string&, const std::string&, int32_t) override {}
  void OnSimulate() override {}
  void OnSimulateDone(float) override {}
  void ShutdownAntiCheat() override {}
  int32_t SessionPort() const override { return 2302; }
  void OnLocalClientMessage(NetworkMessage& message, int32_t type) override {
    delivered.push_back({type, NetworkMessageRef(&message)});
  }
  std::vector<Delivery> delivered;
  // The server state it reports.
  int32_t state = 1;
};

}  // namespace vorn::test
