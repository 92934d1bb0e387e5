#pragma once
// The record of an inventory item's general update, message 157: the AI
// entity's general update, then the switch and the failing switch's time.

#include <cstdint>

#include "entities/entity_ai_messages.h"

class NetworkMessageUpdateInventoryItem : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 157;
  // Past every field of the entity's records.
  static constexpr int32_t kIsOnField = 200;
  static constexpr int32_t kFailingSwitchTimeField = 201;

  const char* GetClassName() const override { return "NetworkMessageUpdateInventoryItem"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The general update's error, +1 for each of the two fields that differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateInventoryItem; }

  bool isOn = true;
  float failingSwitchTime = 0.0f;
};
