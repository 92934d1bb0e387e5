#pragma once
// The weapon's general update, message 152, with one nested muzzle update
// (154) per muzzle, and its position update, 153, with one empty nested
// muzzle position update (155) per muzzle. The server owns every weapon: a client's weapon or muzzle
// update is never applied there.

#include <cstdint>

#include "entities/entity_messages.h"
#include "game/inventory/inventory_item_message.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"

class NetworkMessageUpdateWeapon final : public NetworkMessageUpdateInventoryItem {
 public:
  static constexpr int32_t kType = 152;
  // Past every field of the item's record.
  static constexpr int32_t kMuzzlesField = 220;
  static constexpr int32_t kCurrentMuzzleField = 221;

  const char* GetClassName() const override { return "NetworkMessageUpdateWeapon"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The item's error, + 100 per muzzle entry one has beyond the other and
  // per common entry whose mode or wanted magazine differs, + 100 for
  // another current muzzle.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateWeapon; }

  AutoArray<NetworkMessageRef> muzzles;
  int32_t currentMuzzle = -1;
};

class NetworkMessageUpdatePositionWeapon final : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 153;
  // Past every field of the position record.
  static constexpr int32_t kMuzzlesField = 230;

  const char* GetClassName() const override { return "NetworkMessageUpdatePositionWeapon"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The position's error + 100 per muzzle entry one has beyond the other.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionWeapon; }

  AutoArray<NetworkMessageRef> muzzles;
};

class NetworkMessageUpdateMuzzle final : public NetworkMessage {
 public:
  static constexpr int32_t kType = 154;
  enum FieldIndex : int32_t {
    kMagazineWanted = 0,
    kChamberWanted,
    kMagazine,
    kCurrentMode,
    kBurstLeft,
    kReload,
    kReloadDuration,
    kTypes,
    kAmmo,
  };

  const char* GetClassName() const override { return "NetworkMessageUpdateMuzzle"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateMuzzle; }

  NetworkRef magazineWanted;
  NetworkRef chamberWanted;
  // Reserved: no transfer writes or reads it.
  NetworkRef magazine;
  int32_t currentMode = -1;
  int32_t burstLeft = 0;
  float reload = 0.0f;
  float reloadDuration = 0.0f;
  NetworkStringArray types;
  NetworkTransferAmmoInfoArray ammo;
};

class NetworkMessageUpdatePositionMuzzle final : public NetworkMessage {
 public:
  static constexpr int32_t kType = 155;
  const char* GetClassName() const override { return "NetworkMessageUpdatePositionMuzzle"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t) override { return nullptr; }
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionMuzzle; }
};

// Weapon and muzzle updates received from a client and dropped unapplied,
// over the program's life.
int64_t DroppedClientWeaponUpdates();
void CountDroppedClientWeaponUpdate();

void RegisterWeaponMessageFormats();
