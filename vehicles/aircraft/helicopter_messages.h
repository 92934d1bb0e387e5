#pragma once
// The helicopter's three messages: "UpdateHelicopter" (72) carries the
// rotor's wanted spin, the autopilot's state, the pilot values and where
// and why it is to stop behind the crewed vehicle's items;
// "UpdatePositionHelicopter" (73) carries the rotor's wishes and the
// wanted bank, dive and heading behind the vehicle's position;
// "CreateHelicopter" (85) carries the rotor's spin behind an AI entity's
// creation, so that a helicopter made in flight starts with its rotor
// turning.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_messages.h"
#include "vehicles/transport/transport_messages.h"

class NetworkMessageUpdateHelicopter : public NetworkMessageUpdateTransport {
 public:
  static constexpr int32_t kType = 72;

  const char* GetClassName() const override { return "NetworkMessageUpdateHelicopter"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateHelicopter; }

  float rotorSpeedWanted = 0.0f;
  int32_t state = 0;
  float pilotHeight = 0.0f;
  Vector3 pilotSpeed{0.0f, 0.0f, 0.0f};
  int32_t stopMode = 0;
  Vector3 stopPosition{0.0f, 0.0f, 0.0f};
  bool pilotSpeedHelper = false;
  bool pilotHeightHelper = true;
  bool pilotDirHelper = true;
  bool pilotGear = false;
  bool hoveringAutopilot = false;
};

class NetworkMessageUpdatePositionHelicopter : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 73;
  static constexpr int32_t kWishes = 9;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionHelicopter"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionHelicopter; }

  // backRotorWanted, mainRotorWanted, cyclicForwardWanted,
  // cyclicAsideWanted, rotorDiveWanted, bankWanted, diveWanted,
  // pilotHeading, pilotDive, in wire order.
  float wishes[kWishes] = {};
};

class NetworkMessageCreateHelicopter : public NetworkMessageCreateVehicleAI {
 public:
  static constexpr int32_t kType = 85;

  const char* GetClassName() const override { return "NetworkMessageCreateHelicopter"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateHelicopter; }

  float rotorSpeed = 0.0f;
};

// The helicopter's format for an update class, in wire order.
NetworkMessageFormat& CreateHelicopterFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 72, 73 and 85 with their records.
void RegisterHelicopterMessageFormats();
