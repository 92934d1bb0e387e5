#pragma once
// The sea gull's messages: "CreateSeagull" (98) carries the player the bird
// belongs to behind the entity's creation, "UpdateSeagull" (80) the
// autopilot's wanted speed, heading, height and state behind the entity's
// update, "UpdatePositionSeagull" (81) the six wanted controls behind the
// entity's position. Birds are the server's: a client's updates of one are
// never taken there.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/entity_messages.h"

class NetworkMessageCreateSeagull : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 98;

  const char* GetClassName() const override { return "NetworkMessageCreateSeagull"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateSeagull; }

  int32_t player = 0;
};

class NetworkMessageUpdateSeagull : public NetworkMessageUpdateVehicle {
 public:
  static constexpr int32_t kType = 80;

  const char* GetClassName() const override { return "NetworkMessageUpdateSeagull"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateSeagull; }

  Vector3 pilotSpeed{0.0f, 0.0f, 0.0f};
  float pilotHeading = 0.0f;
  float pilotHeight = 0.0f;
  int32_t state = 0;
};

class NetworkMessageUpdatePositionSeagull : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 81;
  static constexpr int32_t kControls = 6;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionSeagull"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionSeagull; }

  // rpmWanted, mainRotorWanted, cyclicForwardWanted, cyclicAsideWanted,
  // wingDiveWanted, thrustWanted, in wire order.
  float controls[kControls] = {};
};

// The bird's format for an update class, in wire order: the entity's for
// any other class.
NetworkMessageFormat& CreateSeaGullFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 98, 80 and 81 with their records.
void RegisterSeaGullMessageFormats();
