#pragma once
// The UI manager as the World reaches it: the per-frame items stepped with
// the world and the player-status window the network client fills.
//
// Installed by a game client's services; the dedicated server has no
// manager and keeps the World's empty answer.

#include <string>

#include "world/world_preload_checks.h"

class UIManager;

class UIManagerWorldLink final : public WorldUserInterface {
 public:
  explicit UIManagerWorldLink(UIManager& manager) : manager_(manager) {}

  void Simulate(float deltaT) override;
  bool HasPlayerStatus() override;
  // Shown empty (zeros and no texts) when missing.
  void CreatePlayerStatus() override;
  void DeletePlayerStatus() override;
  bool ShowPlayerStatusAt(const Vector3& position) override;
  bool ShowPlayerStatus(float first, float second, float third, const std::string& firstText,
                        const std::string& secondText) override;

 private:
  UIManager& manager_;
};
