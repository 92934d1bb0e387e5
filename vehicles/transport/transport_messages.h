#pragma once
// The crewed vehicle's generic update (60, "UpdateTransport"): after the
// weapons-capable entity's items, its crew (driver, commander, each cargo
// seat, copilot), the locks, fuel and engine, the crew flags, the doors'
// wanted states and the vehicle's own weapons and magazines.

#include <cstdint>

#include "entities/entity_ai_messages.h"
#include "network/formats/network_value_types.h"

class NetworkMessageUpdateTransport : public NetworkMessageUpdateVehicleAIFull {
 public:
  static constexpr int32_t kType = 60;
  // A received list of crew seats, doors, weapons or magazines is read up
  // to this many elements.
  static constexpr int32_t kMaxReceivedElements = 256;

  const char* GetClassName() const override { return "NetworkMessageUpdateTransport"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The entity's error, 10000 for another driver, commander or copilot,
  // 5000 per changed cargo seat, 50 for other cargo locks, 100 per other
  // flag, lock, door list and current weapon, 10 for another hiding, 0.1
  // per unit of fuel, 100 per changed weapon and magazine.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateTransport; }

  NetworkRef driver;
  bool driverLocked = false;
  NetworkRef effCommander;
  NetworkRefArray manCargo;
  NetworkBoolArray cargoLocked;
  int32_t lock = 1;
  float driverHiddenWanted = 0.0f;
  float fuel = 0.0f;
  bool engineOff = false;
  bool manualFire = false;
  bool allowCrewInImmobile = true;
  NetworkRef copilot;
  bool unLockedControls = true;
  bool enableCopilots = true;
  NetworkBoolArray doors;
  NetworkRefArray weapons;
  NetworkRefArray magazines;
  NetworkRef currentWeapon;
};

// The vehicle's format for an update class, in wire order.
NetworkMessageFormat& CreateTransportFormat(int32_t updateClass, NetworkMessageFormat& format);

// Binds the items of the class-0 format to their record fields; the
// vehicles whose updates extend this one bind theirs after it.
void ScanTransportUpdateFormat(NetworkMessageFormat& format);

// Registers 60 with its record.
void RegisterTransportMessageFormats();
