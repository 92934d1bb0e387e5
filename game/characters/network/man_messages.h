#pragma once
// The messages a character travels in beyond a person's: its general
// update (61) with the body's state, moves, face and ladder, its position
// update (62) with aim, head, look, lean and ladder position, and its
// backtracking state (63, also the player character's 228) with the input
// time stamp, position and heading.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/entity_messages.h"
#include "entities/person_messages.h"
#include "network/formats/network_value_types.h"

class NetworkMessageUpdateMan : public NetworkMessageUpdateVehicleBrain {
 public:
  static constexpr int32_t kType = 61;
  const char* GetClassName() const override { return "NetworkMessageUpdateMan"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateMan; }

  float hideBodyWanted = 0.0f;
  float tired = 0.0f;
  float walkSpeedWanted = 0.0f;
  float sideSpeedWanted = 0.0f;
  int32_t unitPosCommanded = 3;
  int32_t unitPosScripted = 3;
  NetworkRef flagCarrier;
  bool nvg = false;
  bool irWanted = false;
  bool lightWanted = false;
  bool swimming = false;
  int32_t movesPlayMove = -1;
  int32_t gesturePlayMove = -1;
  bool gestureInitOnClient = false;
  bool speechRestricted = false;
  float shakeBodyFactor = 0.0f;
  float shakeHandsFactor = 0.0f;
  RString faceTexture;
  RString faceMaterial;
  int32_t move = -1;
  NetworkRef ladderBuilding;
  int32_t ladderIndex = -1;
};

class NetworkMessageUpdatePositionMan : public NetworkMessageUpdatePositionVehicle {
 public:
  static constexpr int32_t kType = 62;
  static constexpr int32_t kAngleCount = 11;
  const char* GetClassName() const override { return "NetworkMessageUpdatePositionMan"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionMan; }
  // The eleven angles in format order.
  const float* Angles() const { return &gunXRotWanted; }

  float gunXRotWanted = 0.0f;
  float gunYRotWanted = 0.0f;
  float headXRotWanted = 0.0f;
  float headYRotWanted = 0.0f;
  float lookXRotWanted = 0.0f;
  float lookYRotWanted = 0.0f;
  float headXRotWantedCont = 0.0f;
  float headYRotWantedCont = 0.0f;
  float headXRotWantedPan = 0.0f;
  float headYRotWantedPan = 0.0f;
  float leanZRotWanted = 0.0f;
  float ladderPosition = 0.0f;
};

class NetworkMessageBacktrackingStateMan : public NetworkMessageWholeObject {
 public:
  static constexpr int32_t kType = 63;
  const char* GetClassName() const override { return "NetworkMessageBacktrackingStateMan"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage&) const override { return 0.0f; }
  float CalculateErrorOverTime(const NetworkMessage&, float) const override { return 0.0f; }
  static NetworkMessage* Create() { return new NetworkMessageBacktrackingStateMan; }

  int32_t inputTimestamp = 0;
  Vector3 position;
  // The heading, radians.
  float orientation = 0.0f;
};

// The player character's backtracking state: the same record and
// registration under its own type.
class NetworkMessageBacktrackingStateVornPlayer final : public NetworkMessageBacktrackingStateMan {
 public:
  static constexpr int32_t kPlayerType = 228;
  const char* GetClassName() const override { return "NetworkMessageBacktrackingStateVornPlayer"; }
  int32_t GetNMType() const override { return kPlayerType; }
  int32_t FormatType() const override { return kPlayerType; }
  static NetworkMessage* Create() { return new NetworkMessageBacktrackingStateVornPlayer; }
};

// The character's format for an update class, in wire order: the person's,
// then the character's items of that class.
NetworkMessageFormat& CreateManFormat(int32_t updateClass, NetworkMessageFormat& format);

// Binds the items of a general update format (the character's, and the
// player character's that carries the same) to the record's fields.
void ScanManUpdateFormat(NetworkMessageFormat& format);

// Registers 61, 62, 63 and 228 with their records.
void RegisterManMessageFormats();
