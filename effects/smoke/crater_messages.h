#pragma once
// The creation messages of craters, 51 and 52, and the receiving side's
// craters built from them. Only the server makes craters; a client builds
// nothing from a creation whose transform or values are not finite.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/entity_messages.h"
#include "network/formats/network_value_types.h"

class NetworkMessageCreateCrater : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 51;

  const char* GetClassName() const override { return "NetworkMessageCreateCrater"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateCrater; }

  // The time left when sent.
  float timeToLive = 0.0f;
  float size = 0.0f;
  RString effectsType;
  float effectsTimeToLive = 0.0f;
  float alpha = 0.0f;
};

class NetworkMessageCreateCraterOnVehicle final : public NetworkMessageCreateCrater {
 public:
  static constexpr int32_t kType = 52;

  const char* GetClassName() const override { return "NetworkMessageCreateCraterOnVehicle"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateCraterOnVehicle; }

  NetworkRef vehicle;
  // In the vehicle's model space.
  Vector3 pos;
  Vector3 dir;
};

// An entity's creation, then "timeToLive" (20), "size" (1), "effectsType",
// "effectsTimeToLive" (0) and "alpha" (1).
NetworkMessageFormat& CreateCraterFormat(NetworkMessageFormat& format);
// 51's items, then "vehicle", "pos" and "dir" ((0, 1, 0)).
NetworkMessageFormat& CreateCraterOnVehicleFormat(NetworkMessageFormat& format);
void RegisterCraterMessageFormats();

// The received crater, living the time left that the message carries;
// null when nothing is made.
Ref<Entity> CreateCraterFromMessage(NetworkMessageCreateCrater& message, NetworkMessageContext& context);
// The same on the sent vehicle's point.
Ref<Entity> CreateCraterOnVehicleFromMessage(NetworkMessageCreateCraterOnVehicle& message,
                                             NetworkMessageContext& context);
