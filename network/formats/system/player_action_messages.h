/*
 * Declares requests and events as classes with public fields and gives a message type to each use
 * of a body. The static methods prepare the format for a record class, Field reaches into one
 * object, and NetworkSystemMessage joins a record to its type number. Two records serve four types
 * each, so a field added to one of them changes four messages together. The animation phase record
 * alone also overrides CanSerialize and Serialize. Member initializers and the defaults in the
 * .cpp file are written separately and have to be kept in step.
 */
#pragma once
// A player's person asking for actions (named user actions, direct actions,
// forced unarming, suicide), vehicles asked to move or to change a door, a
// light or an animation phase, networked objects deleted and their deletion
// confirmed, two person states, an object diagnostics request and the
// weather state to apply.

#include <cstdint>
#include <span>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"
#include "network/formats/system/system_message_types.h"

// Moves a vehicle by position alone; there is no orientation in the body, so a receiver has
// nothing to turn it by. Type 27 carries both.
class NetworkAskForMoveVectorRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef vehicle;
  // Has no initializer here, so a new record starts with what Vector3's default constructor
  // leaves. A sender should set it and not count on the format default of (0, 0, 0).
  Vector3 pos;
};
using NetworkMessageAskForMoveVector = NetworkSystemMessage<NetworkAskForMoveVectorRecord, 26>;

class NetworkAskForMoveMatrixRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef vehicle;
  Vector3 pos;
  // A record whose orientation was not set stands for no rotation, which is also the default in
  // the format.
  Matrix3 orient = kIdentityMatrix3;
};
using NetworkMessageAskForMoveMatrix = NetworkSystemMessage<NetworkAskForMoveMatrixRecord, 27>;

// One person: remove its projectile decals (30), unarm it by force (172),
// start its precise get-out action (189), its suicide (190).
class NetworkPersonRecord : public NetworkMessage {
 public:
  // The static methods need no object, so the format can be prepared before a person message
  // exists. Its fields are common to the four aliases below.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef person;
};
using NetworkMessageRemoveProjectileDecals = NetworkSystemMessage<NetworkPersonRecord, 30>;
using NetworkMessageAskForForceUnarmed = NetworkSystemMessage<NetworkPersonRecord, 172>;
using NetworkMessageStartPreciseGetOutAction = NetworkSystemMessage<NetworkPersonRecord, 189>;
using NetworkMessageSuicide = NetworkSystemMessage<NetworkPersonRecord, 190>;

// One network object id: delete a remotely created shot (31), delete an
// object (40), confirm its deletion (41), ask for its diagnostics (209).
class NetworkObjectIdRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // Sender and receiver need both numbers, as together they form the one object id that the
  // message names.
  int32_t creator = 0;
  // 64 bits wide: copied into an int32_t, an id above 2147483647 would lose its upper part.
  int64_t id = 0;
};
using NetworkMessageDeleteRemotedShot = NetworkSystemMessage<NetworkObjectIdRecord, 31>;
using NetworkMessageDeleteObject = NetworkSystemMessage<NetworkObjectIdRecord, 40>;
using NetworkMessageDeletedObject = NetworkSystemMessage<NetworkObjectIdRecord, 41>;
using NetworkMessageDiagObjectInfoAsk = NetworkSystemMessage<NetworkObjectIdRecord, 209>;

// Pairs a person with a state number. The class sets no limits for that number, so a user of it
// has to deal with -1 and with values it does not know.
class NetworkBowStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef person;
  int32_t state = -1;
};
using NetworkMessageBowState = NetworkSystemMessage<NetworkBowStateRecord, 33>;

// The type is a plain int32_t without a range check in this class, so a number read from the
// network has to be tested before it selects anything.
class NetworkAskForDirectActionRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef person;
  int32_t type = 0;
  float clientTime = 0.0f;
};
using NetworkMessageAskForDirectAction = NetworkSystemMessage<NetworkAskForDirectActionRecord, 34>;

// Contains one number and no object reference, so there is no networked object to resolve before
// the request can be read.
class NetworkAskForSpyCamRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  int32_t dpid = 0;
};
using NetworkMessageAskForSpyCam = NetworkSystemMessage<NetworkAskForSpyCamRecord, 35>;

class NetworkAskForAnimationPhaseRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;
  // Announces that Serialize is implemented here. The two overrides belong together: without this
  // one a caller that asks first could pass over the record, and without the other the answer
  // would promise too much.
  bool CanSerialize() const override { return true; }
  // Neither the archive nor the record is const, so a call may change the members as well as the
  // archive.
  LSError Serialize(ParamArchive& archive) override;

  NetworkRef vehicle;
  RString animation;
  float phase = 0.0f;
};
using NetworkMessageAskForAnimationPhase =
    NetworkSystemMessage<NetworkAskForAnimationPhaseRecord, 89>;

// A single reference is the whole request. Whether the sender may delete that object cannot be
// seen from the body and has to be decided by the receiver.
class NetworkForceDeleteObjectRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef object;
};
using NetworkMessageForceDeleteObject = NetworkSystemMessage<NetworkForceDeleteObjectRecord, 90>;

// States the wanted result by door number and flag: doorIndex 2 with opened false asks for door 2
// to be closed.
class NetworkAskForVehicleDoorStateRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef vehicle;
  int32_t doorIndex = -1;
  bool opened = true;
};
using NetworkMessageAskForVehicleDoorState =
    NetworkSystemMessage<NetworkAskForVehicleDoorStateRecord, 136>;

// Carries the wanted state and not a toggle, so the request means the same when it arrives twice.
class NetworkAskForPilotLightRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkRef vehicle;
  bool enable = true;
};
using NetworkMessageAskForPilotLight = NetworkSystemMessage<NetworkAskForPilotLightRecord, 141>;

// The action travels by name, so the name has to be known to the receiver as well as to the
// sender.
class NetworkAskForPlayerActionRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString action;
  NetworkRef person;
};
using NetworkMessageAskForPlayerAction = NetworkSystemMessage<NetworkAskForPlayerActionRecord, 205>;

// Repeats action and person instead of deriving from the plain action request, so a change to one
// record does not carry over to the other.
class NetworkAskForPlayerActionSpecificContextRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  RString action;
  NetworkRef person;
  int32_t contextFunction = 0;
  bool startedOnClient = false;
};
using NetworkMessageAskForPlayerActionSpecificContext =
    NetworkSystemMessage<NetworkAskForPlayerActionSpecificContextRecord, 206>;

// Both times are in seconds.
class NetworkApplyWeatherRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  // The values are plain floats and the class applies no limits to them, so limits have to be
  // enforced where the weather is set or used.
  float overcast = 0.0f;
  float fog = 0.0f;
  float rain = 0.0f;
  float rainDelta = 0.0f;
  float wind = 0.0f;
  // A vector beside the separate float `wind`. It has no initializer here, unlike the floats
  // around it, which start at 0.
  Vector3 windSpeed;
  float nextChangeDelta = 0.0f;
};
using NetworkMessageApplyWeather = NetworkSystemMessage<NetworkApplyWeatherRecord, 211>;

// The elements are const and live in static storage: a caller can read and keep the view but not
// alter the table.
std::span<const NetworkMessageTypeBinding> PlayerActionMessageTypes();
