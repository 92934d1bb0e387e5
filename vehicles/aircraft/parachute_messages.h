#pragma once
// The parachute's message "UpdateParachute" (74): the crewed vehicle's
// items, then the tail wish, which the step keeps at 0. A parachute is
// the server's: a client's update of one is never taken.

#include <cstdint>

#include "vehicles/transport/transport_messages.h"

class NetworkMessageUpdateParachute : public NetworkMessageUpdateTransport {
 public:
  static constexpr int32_t kType = 74;
  static constexpr float kTailWeight = 10.0f;

  const char* GetClassName() const override { return "NetworkMessageUpdateParachute"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateParachute; }

  float backRotorWanted = 0.0f;
};

// The parachute's format for an update class, in wire order: the crewed
// vehicle's for any class but the generic update.
NetworkMessageFormat& CreateParachuteFormat(int32_t updateClass, NetworkMessageFormat& format);

// Registers 74 with its record.
void RegisterParachuteMessageFormats();
