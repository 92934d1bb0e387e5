/*
 * Declares the ammunition requests as plain data records, each wrapped by an alias that joins it
 * to a number through NetworkSystemMessage. Members are reached through the untyped pointer that
 * Field returns, so the C++ type of a member has to fit the kind its CreateFormat declares:
 * int32_t for Integer, bool for Bool, NetworkRef for Ref.
 */
#pragma once
// Reloading a weapon from a magazine, and the ammunition of a magazine or a
// weapon's chamber with the chamber's state. Ammunition contents travel as
// a list of ammunition type names with the counts that refer to them.

#include <cstdint>
#include <span>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

class NetworkAskForReloadWeaponRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The order of declaration here is free: the lists in ScanOffsets and Field name each member and
  // decide its index.
  NetworkRef person;
  NetworkRef weapon;
  int32_t muzzle = 0;
  NetworkRef magazine;
  bool chamber = false;
};
using NetworkMessageAskForReloadWeapon = NetworkSystemMessage<NetworkAskForReloadWeaponRecord, 160>;

class NetworkAskForSetMagazineAmmoRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef magazine;
  // The counts in "ammo" refer to the entries of this list, so the two must be filled and changed
  // together.
  NetworkStringArray types;
  NetworkTransferAmmoInfoArray ammo;
};
using NetworkMessageAskForSetMagazineAmmo =
    NetworkSystemMessage<NetworkAskForSetMagazineAmmoRecord, 200>;

class NetworkAskForSetChamberAmmoRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef weapon;
  int32_t muzzle = 0;
  // Declared with Integer in the format, so it stays an int32_t; a bool would be too small for a
  // value stored through the pointer from Field.
  int32_t doReload = 0;
  NetworkStringArray types;
  NetworkTransferAmmoInfoArray ammo;
};
using NetworkMessageAskForSetChamberAmmo =
    NetworkSystemMessage<NetworkAskForSetChamberAmmoRecord, 201>;

class NetworkAskForSetChamberStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef weapon;
  int32_t muzzle = 0;
  int32_t flag = 0;
};
using NetworkMessageAskForSetChamberState =
    NetworkSystemMessage<NetworkAskForSetChamberStateRecord, 202>;

// The span refers to a static array, so the caller may keep it and does not own it.
std::span<const NetworkMessageTypeBinding> WeaponAmmoMessageTypes();
