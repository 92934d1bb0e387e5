#pragma once
// The boat's two updates: "UpdateShip" (75) carries the wanted thrusts of
// both engines, where and how the boat is to stop and how far its wreck
// sank, behind the land vehicle's items; "UpdatePositionShip" (76) is the
// vehicle's position update as it is.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/entity_messages.h"
#include "vehicles/ground/tank_or_car_messages.h"

class NetworkMessageUpdateShip : public NetworkMessageUpdateTankOrCar {
 public:
  static constexpr int32_t kType = 75;

  const char* GetClassName() const override { return "NetworkMessageUpdateShip"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The land vehicle's error and 10 per metre of sinking; the thrusts and
  // the stop add nothing.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateShip; }

  float thrustLWanted = 0.0f;
  float thrustRWanted = 0.0f;
  Vector3 stopPosition{0.0f, 0.0f, 0.0f};
  int32_t stopState = 0;
  float sink = 0.0f;
};

class NetworkMessageUpdatePositionShip : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 76;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionShip"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionShip; }
};

// The boat's format for an update class, in wire order.
NetworkMessageFormat& CreateShipFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 75 and 76 with their records.
void RegisterShipMessageFormats();
