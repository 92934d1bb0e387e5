#pragma once
// The land vehicle's generic update (64, "UpdateTankOrCar"): the crewed
// vehicle's items, then the pilot brake, the drowned engine, the
// alternator, the three fluids and the battery's charge and capacity.

#include <cstdint>

#include "vehicles/transport/transport_messages.h"

class NetworkMessageUpdateTankOrCar : public NetworkMessageUpdateTransport {
 public:
  static constexpr int32_t kType = 64;

  const char* GetClassName() const override { return "NetworkMessageUpdateTankOrCar"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The crewed vehicle's error, 100 per differing flag, 0.1 per unit of
  // fluid or charge, 10 per unit of capacity.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateTankOrCar; }

  bool pilotBrake = false;
  bool waterDrown = false;
  bool alternatorOn = false;
  float brakeFluid = 0.0f;
  float oil = 0.0f;
  float coolant = 0.0f;
  float electricPower = 0.0f;
  float electricCapacity = 0.0f;
};

// The land vehicle's format for an update class, in wire order.
NetworkMessageFormat& CreateTankOrCarFormat(int32_t updateClass, NetworkMessageFormat& format);

// Binds the land vehicle's update items to the record's fields.
void ScanTankOrCarUpdateFormat(NetworkMessageFormat& format);

// Registers 64 with its record.
void RegisterTankOrCarMessageFormats();
