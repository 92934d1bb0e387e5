#pragma once
// The player character's own messages: its creation (225), a person's
// brain creation; its update (226), the character's general update, so the
// others see the moves it plays (its seat's, its get-in and get-out) as
// any character's; its position update (227: position and heading, each
// sent only when it changed) and its backtracking state (228, registered
// with the character's messages).

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/person_messages.h"
#include "game/characters/network/man_messages.h"
#include "network/formats/network_message.h"

class NetworkMessageFormat;

class NetworkMessageCreateVornPlayer final : public NetworkMessageCreateVehicleBrain {
 public:
  static constexpr int32_t kType = 225;
  const char* GetClassName() const override { return "NetworkMessageCreateVornPlayer"; }
  int32_t GetNMType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageCreateVornPlayer; }
};

class NetworkMessageUpdateVornPlayer final : public NetworkMessageUpdateMan {
 public:
  static constexpr int32_t kType = 226;
  const char* GetClassName() const override { return "NetworkMessageUpdateVornPlayer"; }
  int32_t FormatType() const override { return kType; }
  static NetworkMessage* Create() { return new NetworkMessageUpdateVornPlayer; }
};

class NetworkMessageUpdatePositionVornPlayer final : public NetworkMessageObjectUpdate {
 public:
  static constexpr int32_t kType = 227;
  const char* GetClassName() const override { return "NetworkMessageUpdatePositionVornPlayer"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The distance between the positions plus, when the headings' bits
  // differ, the change of heading.
  float CalculateError(const NetworkMessage& previous) const override;
  // One bit for the position (any component differs: a NaN never does),
  // one for the heading (any change, even one below the byte's step); an
  // unchanged field is sent empty.
  void CalculateDiff(const NetworkMessage& previous, NetworkDiffMask& mask) override;
  // A clear bit takes the reference's value; past the mask the received
  // value stays.
  NetworkApplyDiffResult ApplyDiff(const NetworkMessage* previous, const NetworkDiffMask& mask) override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePositionVornPlayer; }

  Vector3 position;
  // Heading, radians.
  float orientation = 0.0f;
};

// The player's format of an update class: the brain's creation, the
// character's update, the id with position and heading; any other class
// the person's.
NetworkMessageFormat& CreateVornPlayerFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 225, 226 and 227 with their records.
void RegisterVornPlayerMessageFormats();
