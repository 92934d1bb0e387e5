/*
 * Declares plain records whose members hold the message values, and turns each into a message type
 * by passing it with a type number to NetworkSystemMessage. The static functions of a record
 * describe its items, while Field gives access to the members of one object by item index. Member
 * initialisers give a new record the same values as the defaults in its format.
 */
#pragma once
// Messages for projectile decals, sounds, spy camera texts and weather.

#include <cstdint>
#include <span>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// A hit is held both in world terms (hitPosWorld) and in members marked Lcl, next to the reference
// directHit and its componentIndex.
class NetworkProjectileDecalRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef directHit;
  int32_t componentIndex = -1;
  RString ammoType;
  float ammoDamage = 0.0f;
  Vector3 hitPosWorld;
  Vector3 hitPosLcl;
  // A unit vector along y rather than zero, so that even an unset normal has a direction.
  Vector3 surfNormal = Vector3(0.0f, 1.0f, 0.0f);
  Vector3 inSpeed;
  Vector3 outSpeed;
  // This default and the one of hitDirUpLcl are unit vectors at right angles (0*0 + 0*1 + 1*0 =
  // 0), so together they span a valid orientation.
  Vector3 hitDirLcl = Vector3(0.0f, 0.0f, 1.0f);
  Vector3 hitDirUpLcl = Vector3(0.0f, 1.0f, 0.0f);
  float hitDepth = 0.0f;
};
using NetworkMessageProjectileDecal = NetworkSystemMessage<NetworkProjectileDecalRecord, 29>;

class NetworkPlaySoundRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString name;
  Vector3 position;
  Vector3 speed;
  float volume = 0.0f;
  float frequency = 0.0f;
  float distance = 0.0f;
  // The creator and soundId pair appears again in NetworkSoundStateRecord, with the same types and
  // defaults.
  int32_t creator = 0;
  int32_t soundId = 0;
};
using NetworkMessagePlaySound = NetworkSystemMessage<NetworkPlaySoundRecord, 38>;

// Carries no sound name or position, only a state and the pair of numbers that says which sound it
// concerns.
class NetworkSoundStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t state = 0;
  int32_t creator = 0;
  int32_t soundId = 0;
};
using NetworkMessageSoundState = NetworkSystemMessage<NetworkSoundStateRecord, 39>;

class NetworkSpyCamRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  // The one record in this header that overrides CanSerialize and Serialize; the two belong
  // together, since the first announces what the second does.
  bool CanSerialize() const override { return true; }
  LSError Serialize(ParamArchive& archive) override;

  int32_t dpid = 0;
  RString content;
};
using NetworkMessageSpyCam = NetworkSystemMessage<NetworkSpyCamRecord, 151>;

// The widest weather record: it holds wanted and present values, storm settings and wind, whereas
// the two records below carry smaller selections.
class NetworkWeatherInitRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t player = 0;
  float overcastWanted = 0.0f;
  float overcast = 0.0f;
  float fogWanted = 0.0f;
  float fog = 0.0f;
  float rainWanted = 0.0f;
  float rain = 0.0f;
  float rainDelta = 0.0f;
  float stormThreshold = 0.8f;
  float lightningTimeout = 60.0f;
  Vector3 windSpeed;
  float windMaxSpeed = 10.0f;
  float windFnSpeed = 1.0f;
  float windFnMin = 0.0f;
  float windFnMax = 1.0f;
  float nextChangeDelta = 0.0f;
};
using NetworkMessageWeatherInit = NetworkSystemMessage<NetworkWeatherInitRecord, 212>;

// Has the present overcast, fog and rain but no wanted values, storm settings or wind; type is its
// only member that the init record lacks.
class NetworkWeatherUpdateNowRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t type = 0;
  float overcast = 0.0f;
  float fog = 0.0f;
  float rain = 0.0f;
  float rainDelta = 0.0f;
  float nextChangeDelta = 0.0f;
};
using NetworkMessageWeatherUpdateNow = NetworkSystemMessage<NetworkWeatherUpdateNowRecord, 213>;

// Repeats two members of NetworkWeatherInitRecord with equal initialisers, so a change to one
// default should be made in both.
class NetworkWeatherStormRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  float stormThreshold = 0.8f;
  float lightningTimeout = 60.0f;
};
using NetworkMessageWeatherStorm = NetworkSystemMessage<NetworkWeatherStormRecord, 214>;

// The span views a static array, so callers may keep it but must not expect to change its
// elements.
std::span<const NetworkMessageTypeBinding> DecalSoundAndWeatherMessageTypes();
