#pragma once
// The public-address system placed with the map: broadcaster stations,
// where a player speaks, and loudspeakers, which replay the voice of one
// broadcaster. The server numbers the broadcasters in the order it makes
// them and binds each loudspeaker, at its first step after a broadcaster
// exists, to the nearest one for good; the numbers and the stations'
// switches travel in messages 185 and 186. The voice itself is the voice
// system's: until it replays a broadcaster the state is only kept.

#include <cstdint>
#include <vector>

#include "entities/device_listener.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_type_classes.h"

class NetworkMessageUpdatePASBroadcaster final : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 185;
  // Past every field of the entity's records.
  static constexpr int32_t kBroadcasterIdField = 240;
  static constexpr int32_t kIsOnField = 241;

  const char* GetClassName() const override { return "NetworkMessageUpdatePASBroadcaster"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The entity's error, + 10000 for each of the two that differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePASBroadcaster; }

  int32_t broadcasterId = -1;
  bool isOn = false;
};

class NetworkMessageUpdatePASReceiver final : public NetworkMessageUpdateVehicleAI {
 public:
  static constexpr int32_t kType = 186;
  static constexpr int32_t kBroadcasterIdField = 240;

  const char* GetClassName() const override { return "NetworkMessageUpdatePASReceiver"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdatePASReceiver; }

  int32_t broadcasterId = -1;
};

class PASBroadcaster : public EntityAI {
 public:
  static constexpr int32_t kActionOn = 93;
  static constexpr int32_t kActionOff = 94;

  // Made on the server, it takes the next number and joins the registry.
  PASBroadcaster(PASBroadcasterType* type, const CreationRecord& record);
  ~PASBroadcaster() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::PASBroadcaster || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(PASBroadcaster); }

  bool IsOn() const { return isOn_; }
  // Switching off also forgets that a listener stood at the station and,
  // where a listener exists, that it was the player's active station.
  void SwitchOn(bool on);
  bool ListenerNear() const { return listenerNear_; }
  void SetListenerNear(bool near) { listenerNear_ = near; }
  int32_t BroadcasterId() const { return broadcasterId_; }
  // Client side: the local player speaks into this station (or no longer).
  void SetActive(bool active);

  // Where a listener exists, a switched-on station becomes the player's
  // active one while the camera stands within 2 m of it (kept up to 3 m,
  // measured across the ground).
  void Simulate(float deltaT, int32_t listIndex) override;
  void ListenerStep(DeviceListener& listener);

  // The number of the registered broadcaster nearest to the point (the
  // first registered of equals); -1 with none.
  static int32_t FindNearest(const Vector3& position);
  // The live broadcasters the server made, in registry order.
  static const std::vector<PASBroadcaster*>& Registry();

  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;

  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  bool isOn_ = false;
  bool listenerNear_ = false;
  int32_t broadcasterId_ = -1;
  bool registered_ = false;
};

class PASReceiver : public EntityAI {
 public:
  PASReceiver(PASReceiverType* type, const CreationRecord& record);
  ~PASReceiver() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::PASReceiver || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(PASReceiver); }
  int32_t BroadcasterId() const { return broadcasterId_; }
  float Range() const;
  float Gain() const;

  // On the server: an unbound loudspeaker binds to the nearest broadcaster.
  // Where a listener exists, a bound one plays while the camera is within
  // its range (kept up to range + 10 m).
  void Simulate(float deltaT, int32_t listIndex) override;
  // The binding step alone; whether the loudspeaker is bound now.
  bool BindToNearest();
  void ListenerStep(DeviceListener& listener);
  bool ListenerNear() const { return listenerNear_; }

  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  const PASReceiverType* receiverType_;
  bool listenerNear_ = false;
  bool voiced_ = false;
  int32_t broadcasterId_ = -1;
};

// Registers messages 185's and 186's formats.
void RegisterPASMessageFormats();
