#pragma once
// A turret's own messages inside its vehicle: its creation (103,
// "CreateTurret": which turret of which vehicle an id names), its general
// update (67: gunner, lock, hiding, weapons, search light) and its
// position update (113: stabilisation and the wanted angles).

#include <cstdint>

#include "core/ref_count.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"

class NetworkComponent;
class Turret;

class NetworkMessageCreateTurret final : public NetworkMessageWholeObject {
 public:
  static constexpr int32_t kType = 103;
  // A received path holds at most this many indexes.
  static constexpr int32_t kMaxPathLength = 8;

  const char* GetClassName() const override { return "NetworkMessageCreateTurret"; }
  int32_t GetNMType() const override { return kType; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateTurret; }

  NetworkRef vehicle;
  NetworkIntArray path;
};

class NetworkMessageUpdateTurret final : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kType = 67;

  const char* GetClassName() const override { return "NetworkMessageUpdateTurret"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // 10000 for another gunner, 100 for another lock and current weapon, 10
  // for another hiding and search light, 100 per changed weapon and
  // magazine.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateTurret; }

  NetworkRef gunner;
  bool locked = false;
  float crewHiddenWanted = 0.0f;
  NetworkRefArray weapons;
  NetworkRefArray magazines;
  NetworkRef currentWeapon;
  bool searchLightOn = false;
};

class NetworkMessageUpdatePositionTurret final : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kType = 113;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionTurret"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // 100 for another stabilisation, 10 per radian of each wanted angle.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionTurret; }

  bool gunStabilized = true;
  float yRotWanted = 0.0f;
  float xRotWanted = 0.0f;
};

// The receiver's turret a creation names: the vehicle's turret at the
// path, which takes the message's id and becomes another machine's; null
// for a vehicle or a path (empty, longer than the cap, or an index outside
// the turrets) that names none, and always null on the server.
Ref<Turret> TurretFromCreation(const NetworkMessageCreateTurret& message, NetworkComponent* component);

// Registers 103, 67 and 113 with their records.
void RegisterTurretMessageFormats();
