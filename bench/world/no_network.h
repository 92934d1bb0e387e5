#pragma once
// The World's benchmarks run in a process without a network manager.

#include <optional>

#include "world/world_network.h"

namespace vorn::bench {

// A process without a network manager's halves.
class NoNetwork : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
  bool HasClient() override { return false; }
  bool HasServer() override { return false; }
  int32_t GameState() override { return 0; }
  int32_t ClientState() override { return 0; }
  int32_t LocalPlayerId() override { return 0; }
  std::optional<NetworkComponentSettings> GetComponentSettings() override { return std::nullopt; }
  void FastUpdate() override {}
  void OnSimulate() override {}
  void OnSimulateDone(float) override {}
  void BeginStorageFrame() override {}
  void EndStorageFrame() override {}
};

}  // namespace vorn::bench
