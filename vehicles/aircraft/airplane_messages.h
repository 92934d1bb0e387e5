#pragma once
// The airplane's two updates: "UpdateAirplane" (70) carries the flaps,
// gear and VTOL wishes, the autopilot's state and where and why it is to
// stop, behind the crewed vehicle's items; "UpdatePositionAirplane" (71)
// carries the pilot's control wishes and the wanted speed behind the
// vehicle's position.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/entity_messages.h"
#include "vehicles/transport/transport_messages.h"

class NetworkMessageUpdateAirplane : public NetworkMessageUpdateTransport {
 public:
  static constexpr int32_t kType = 70;

  const char* GetClassName() const override { return "NetworkMessageUpdateAirplane"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The crewed vehicle's error, 100 per notch of flaps and per other gear,
  // VTOL, state or stop mode, 0.1 per metre the stop position moved.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateAirplane; }

  int32_t pilotFlaps = 0;
  bool gearDamage = false;
  bool pilotGear = false;
  bool vtolMode = false;
  int32_t planeState = 0;
  int32_t stopMode = 0;
  Vector3 stopPosition{0.0f, 0.0f, 0.0f};
};

class NetworkMessageUpdatePositionAirplane : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 71;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionAirplane"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The position's error and 10 per unit of each wish.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionAirplane; }

  float thrustWanted = 0.0f;
  float thrustVectorWanted = 0.0f;
  float elevatorWanted = 0.0f;
  float rudderWanted = 0.0f;
  float aileronWanted = 0.0f;
  float pilotBrake = 0.0f;
  float pilotSpeed = 0.0f;
};

// The airplane's format for an update class, in wire order.
NetworkMessageFormat& CreateAirplaneFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 70 and 71 with their records.
void RegisterAirplaneMessageFormats();
