#pragma once
// The messages a person travels in beyond an AI entity's: its creation with
// the unit identity (58) and its update with the player, quick bar, locked
// item and the brain's state (59); its damage update is the AI entity's (83).

#include <cstdint>

#include "core/strings/rstring.h"
#include "entities/entity_ai_messages.h"
#include "network/formats/network_value_types.h"

class NetworkMessageCreateVehicleBrain : public NetworkMessageCreateVehicleAI {
 public:
  const char* GetClassName() const override { return "NetworkMessageCreateVehicleBrain"; }
  int32_t GetNMType() const override { return 58; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateVehicleBrain; }

  RString fullName;
  RString face;
  RString speaker;
  float pitch = 1.0f;
};

class NetworkMessageUpdateVehicleBrain : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr float kPlayerWeight = 10000000000.0f;
  static constexpr int32_t kNoPlayer = 1;

  const char* GetClassName() const override { return "NetworkMessageUpdateVehicleBrain"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return 59; }
  void* Field(int32_t index) override;
  // The general update's error, 10^10 for another player, the quick bar's
  // count difference and changed entries, 100 for another locked item and
  // 10 for another life state; captivity does not weigh.
  float CalculateError(const NetworkMessage& previous) const override;
  float CalculateErrorOverTime(const NetworkMessage&, float) const override { return 0.0f; }
  static NetworkMessage* Create() { return new NetworkMessageUpdateVehicleBrain; }

  int32_t remotePlayer = kNoPlayer;
  NetworkRefArray quickBar;
  NetworkRef lockedInHands;
  int32_t captive = 0;
  int32_t lifeState = 0;
};


// The count difference plus the common entries that differ.
int32_t RefArrayChange(const NetworkRefArray& current, const NetworkRefArray& previous);

// The person's format for an update class, in wire order.
NetworkMessageFormat& CreatePersonFormat(int32_t updateClass, NetworkMessageFormat& format);

// Binds a person format's items to their fields for the creation and
// general classes (the AI entity's for the others); formats that start
// with the person's items scan them through it.
void ScanPersonFormat(NetworkMessageFormat& format, int32_t updateClass);

// Registers 58 and 59 with their records.
void RegisterPersonMessageFormats();
