#pragma once
// The tank's two updates: "UpdateTank" (65) is the land vehicle's generic
// update under its own number; "UpdatePositionTank" (66) carries the wanted
// rpm and the two wanted track thrusts behind the vehicle's position, one
// byte each (rpm as byte / 127, thrusts as byte / 127 - 1).

#include <cstdint>

#include "entities/entity_messages.h"
#include "vehicles/ground/tank_or_car_messages.h"

class NetworkMessageUpdateTank : public NetworkMessageUpdateTankOrCar {
 public:
  static constexpr int32_t kType = 65;

  const char* GetClassName() const override { return "NetworkMessageUpdateTank"; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdateTank; }
};

class NetworkMessageUpdatePositionTank : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 66;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionTank"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The position's error, 10 per unit of each of the three values
  // (bit-identical values differ by nothing).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionTank; }

  float rpmWanted = 0.0f;
  float thrustLWanted = 0.0f;
  float thrustRWanted = 0.0f;
};

// The tank's format for an update class, in wire order.
NetworkMessageFormat& CreateTankFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 65 and 66 with their records.
void RegisterTankMessageFormats();
