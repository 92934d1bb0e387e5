#pragma once
// The two-wheeler's two updates: "UpdateMotorcycle" (77) carries the
// plate text and the rider's wanted throttle and steering (one byte each,
// byte / 127 - 1) behind the land vehicle's items; "UpdatePositionMotorcycle"
// (78) is the vehicle's position under its own number.

#include <cstdint>

#include "core/strings/rstring.h"
#include "entities/entity_messages.h"
#include "vehicles/ground/tank_or_car_messages.h"

class NetworkMessageUpdateMotorcycle : public NetworkMessageUpdateTankOrCar {
 public:
  static constexpr int32_t kType = 77;
  static constexpr const char* kDefaultPlate = "XXXXXXXX";

  const char* GetClassName() const override { return "NetworkMessageUpdateMotorcycle"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The land vehicle's error, 10 when the plates differ (case ignored) and
  // 10 per unit of each wish (bit-identical values differ by nothing).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateMotorcycle; }

  RString plateNumber{kDefaultPlate};
  float thrustWanted = 0.0f;
  float turnWanted = 0.0f;
};

class NetworkMessageUpdatePositionMotorcycle : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 78;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionMotorcycle"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionMotorcycle; }
};

// The two-wheeler's format for an update class, in wire order.
NetworkMessageFormat& CreateMotorcycleFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 77 and 78 with their records.
void RegisterMotorcycleMessageFormats();
