/*
 * Declares the records for shots, hits, explosions, diagnostics and deaths, each joined to its
 * number by an alias of NetworkSystemMessage. The static CreateFormat and ScanOffsets describe a
 * record without needing an instance, while the virtual Field gives access to the members of one
 * object. Member initializers repeat the defaults of the formats, so the two have to be kept
 * equal. Firearm hits inherit from close-combat hits, and deaths alone override the archive
 * functions.
 */
#pragma once
// A weapon shot, the damage reports of hits, explosions, close combat and
// impulses, the damage-system diagnostics exchange and the broadcast of a
// death. Model positions are in the hit object's model space; ammunition
// types are named by their configuration class.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// Names both a vehicle and a gunner, as either may be the shooter. Position and direction are
// separate vectors with the same non-zero start value.
class NetworkFireWeaponRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef vehicle;
  NetworkRef gunner;
  NetworkRef target;
  Vector3 pos{0, 0, 1};
  Vector3 dir{0, 0, 1};
  NetworkRef weapon;
  int32_t muzzle = 0;
  int32_t mode = 0;
  // An int32_t, though the format declares it with M::VarUInt.
  int32_t shotTimestamp = 0;
  NetworkRef magazine;
  float visible = 0.0f;
  RString ammoType;
  float damageByAmmo = 0.0f;
};
using NetworkMessageFireWeapon = NetworkSystemMessage<NetworkFireWeaponRecord, 32>;

// Carries the same energy and explosion factors as the damage report below, but lacks its
// component owner, shot time, model position and hit depth.
class NetworkExplosionDamageEffectsRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef owner;
  NetworkRef directHit;
  // Starts at -1, so that an untouched record does not point at component 0.
  int32_t componentIndex = -1;
  RString type;
  Vector3 pos;
  Vector3 surfNormal{0, 1, 0};
  Vector3 inSpeed;
  Vector3 outSpeed;
  float energyFactor = 1.0f;
  float explosionFactor = 0.0f;
};
using NetworkMessageExplosionDamageEffects =
    NetworkSystemMessage<NetworkExplosionDamageEffectsRecord, 28>;

// The fullest of the explosion records. It gives the place of the hit twice, as
// "directHitModelPos" in the model space of the hit object and as "pos", so the two are not
// interchangeable.
class NetworkExplosionDamageRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef owner;
  NetworkRef directHit;
  Vector3 originDir;
  Vector3 directHitModelPos;
  // Kept apart from directHit, so the component index can belong to another object than the one
  // that was hit directly.
  NetworkRef componentOwner;
  int32_t componentIndex = -1;
  int32_t shotTimestamp = 0;
  RString type;
  Vector3 pos;
  Vector3 surfNormal{0, 1, 0};
  Vector3 inSpeed;
  Vector3 outSpeed;
  float energyFactor = 1.0f;
  float explosionFactor = 0.0f;
  float hitDepth = 0.0f;
};
using NetworkMessageExplosionDamage = NetworkSystemMessage<NetworkExplosionDamageRecord, 197>;

// Separate from the report above instead of derived from it: it has its own number and its own
// five items, so changes there do not carry over.
class NetworkExplosionDamageNewRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef source;
  NetworkRef directHit;
  Vector3 pos;
  Vector3 surfNormal{0, 1, 0};
  RString type;
};
using NetworkMessageExplosionDamageNew = NetworkSystemMessage<NetworkExplosionDamageNewRecord, 194>;

// A close-combat hit; a firearm hit adds the energy and explosion factors.
class NetworkCloseCombatDamageRecord : public NetworkMessage {
 public:
  // The number of fields declared below, and the first index free for a derived record. If a
  // seventh field were added while this stayed 6, energyFactor in the firearm hit would claim the
  // same index as the new field.
  static constexpr int32_t kFieldCount = 6;

  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef source;
  NetworkRef target;
  int32_t targetComponentIndex = -1;
  Vector3 modelPos;
  Vector3 pos;
  Vector3 surfNormal{0, 1, 0};
};
using NetworkMessageCloseCombatDamage = NetworkSystemMessage<NetworkCloseCombatDamageRecord, 192>;

// Reuses the six inherited members and their indexes, and answers for 6 and 7 itself. The static
// functions hide those of the base instead of overriding them, so each calls the base version
// explicitly.
class NetworkFireArmDamageRecord : public NetworkCloseCombatDamageRecord {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Starts at 1 while explosionFactor starts at 0, matching the format.
  float energyFactor = 1.0f;
  float explosionFactor = 0.0f;
};
using NetworkMessageFireArmDamage = NetworkSystemMessage<NetworkFireArmDamageRecord, 193>;

class NetworkAskForDamageSystemDiagRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef player;
  NetworkRef target;
};
using NetworkMessageAskForDamageSystemDiag =
    NetworkSystemMessage<NetworkAskForDamageSystemDiagRecord, 195>;

// Repeats the two references of the request and adds a health list for each of them, so an answer
// can be read without the request at hand.
class NetworkDamageSystemDiagAnswerRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // A plain number beside the reference "player"; both travel in the message as separate items.
  int32_t playerDpnid = 0;
  NetworkRef player;
  NetworkRef target;
  // Each list has its own length, which nothing in this record ties to the other.
  NetworkFloatArray playerHealthData;
  NetworkFloatArray targetHealthData;
};
using NetworkMessageDamageSystemDiagAnswer =
    NetworkSystemMessage<NetworkDamageSystemDiagAnswerRecord, 196>;

// The only damage record here with a single strength value, "impulse", in place of separate energy
// and explosion factors.
class NetworkAskForDamageOnImpulseRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef victim;
  NetworkRef responsible;
  float impulse = 0.0f;
  Vector3 modelPos;
};
using NetworkMessageAskForDamageOnImpulse =
    NetworkSystemMessage<NetworkAskForDamageOnImpulseRecord, 198>;

// The names of a dead player ("dodo") and of the killer.
class NetworkBroadcastDeathRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  // Returns true because Serialize below is implemented. The two overrides belong together:
  // removing Serialize alone would leave the record announcing an ability it no longer provides
  // itself.
  bool CanSerialize() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  RString dodo;
  RString killer;
};
using NetworkMessageBroadcastDeath = NetworkSystemMessage<NetworkBroadcastDeathRecord, 150>;

// The returned view points at static data, so it stays valid for as long as the program runs.
std::span<const NetworkMessageTypeBinding> WeaponFireMessageTypes();
