#pragma once
// The messages of the infected and animals: their creation (222) with the
// saved state of their animation graph, their general update (223) with
// the inputs their agent writes into the graph, and a cheap position
// update (224) of position and heading. Only the server sends them.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/entity_ai_messages.h"
#include "entities/person_messages.h"
#include "network/formats/network_message.h"
#include "network/formats/network_value_types.h"

class NetworkMessageFormat;

class NetworkMessageCreateLightAI : public NetworkMessageCreateVehicleBrain {
 public:
  static constexpr int32_t kType = 222;
  // A received graph state beyond this is not loaded.
  static constexpr int32_t kMaxAnimSystemBytes = 64 * 1024;
  const char* GetClassName() const override { return "NetworkMessageCreateLightAI"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateLightAI; }

  NetworkRawData animSystem;
};

class NetworkMessageUpdateLightAI : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 223;
  const char* GetClassName() const override { return "NetworkMessageUpdateLightAI"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The AI entity's error, plus the change of each float, 1 for each
  // other flag or name, and the integer change of the alert level and the
  // behaviour action.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateLightAI; }

  float speed = 0.0f;
  float dir = 0.0f;
  float dstYaw = 0.0f;
  float turnSpeed = 0.0f;
  bool lookAtEnabled = false;
  float lookYawDiff = 0.0f;
  float lookPitchDiff = 0.0f;
  float hitDelta = 0.0f;
  bool attackSuccess = false;
  int32_t attackNameCrc = -1;
  int32_t stanceNameCrc = -1;
  int32_t randomValue = 0;
  bool jump = false;
  bool lookAround = false;
  bool graze = false;
  bool dead = false;
  int32_t alertLevel = 1;
  float alertInLevel = 0.0f;
  int32_t behaviourAction = -1;
  int32_t jumpTypeCrc = -1;
  float jumpLength = 0.0f;
  float jumpHeight = 0.0f;
  float jumpOffsetHeight = 0.0f;
};

class NetworkMessageUpdatePositionLightAI : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kType = 224;
  const char* GetClassName() const override { return "NetworkMessageUpdatePositionLightAI"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The distance between the positions plus the change of heading.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionLightAI; }

  Vector3 position;
  // Heading, radians.
  float orientation = 0.0f;
};

// The light AI character's format of an update class: the character's
// creation with the graph state, the AI entity's update with the graph
// inputs, the id with position and heading; any other class the
// character's own.
NetworkMessageFormat& CreateLightAIFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 222, 223 and 224 with their records.
void RegisterLightAIMessageFormats();
