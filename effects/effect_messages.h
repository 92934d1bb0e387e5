#pragma once
// The creation messages of effect entities and the factory that makes the
// entities of received ones. Only the server makes effect entities: on the
// server a received effect creation is dropped and counted; on a client a
// creation with a non-finite transform or factor makes nothing.

#include <cstdint>

#include "entities/entity_messages.h"
#include "network/formats/network_value_types.h"

class NetworkMessageCreateDestructionEffects : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 100;

  const char* GetClassName() const override { return "NetworkMessageCreateDestructionEffects"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateDestructionEffects; }

  NetworkRef object;
  NetworkRef owner;
  float intensity = 0.0f;
  float interval = 0.0f;
  float fireIntensity = 0.0f;
  float fireInterval = 0.0f;
  float lifeTime = 0.0f;
};

class NetworkMessageCreateObjectDestructed : public NetworkMessageCreateVehicle {
 public:
  static constexpr int32_t kType = 54;

  const char* GetClassName() const override { return "NetworkMessageCreateObjectDestructed"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;
  static NetworkMessage* Create() { return new NetworkMessageCreateObjectDestructed; }

  NetworkRef destroy;
  float timeToLive = 2.0f;
};

// The creation format of 54: an entity's creation, then "destroy" and
// "timeToLive" (default 2).
NetworkMessageFormat& CreateObjectDestructedFormat(NetworkMessageFormat& format);

// The received collapse of the sent object; null when nothing is made.
Ref<Entity> ApplyCreateObjectDestructed(NetworkMessageCreateObjectDestructed& message,
                                        NetworkMessageContext& context);

// The creation format of 100: an entity's creation, then "object",
// "owner" and the five factors.
NetworkMessageFormat& CreateDestructionEffectsFormat(NetworkMessageFormat& format);
void RegisterEffectMessageFormats();

// The received effect: built from the object's own type list and the
// message's factors, and recorded as the object's effect. Null when
// nothing is made.
Ref<Entity> ApplyCreateDestructionEffects(NetworkMessageCreateDestructionEffects& message,
                                          NetworkMessageContext& context);

// Effect creations dropped so far (on the server, or as bad input).
uint64_t DroppedEffectCreations();
// Counts one more; the first of each hundred is written with the reason.
void CountDroppedEffectCreation(const char* what, int32_t type);

class EffectRemoteFactory final : public EntityRemoteFactory {
 public:
  // On the server no received message makes an effect entity.
  explicit EffectRemoteFactory(bool onServer) : onServer_(onServer) {}
  Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) override;

 private:
  bool onServer_;
};
