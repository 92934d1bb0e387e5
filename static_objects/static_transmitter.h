#pragma once
// A radio transmitter standing in the world ("CfgVehicles" classes whose
// simulation is "statictransmitter"): switched on and off and tuned
// through the eight channels by actions, scripts and network updates. It
// starts off, on channel 0 (87.8), broadcasting and receiving. Its voice
// is a listener's business: the server never runs it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_messages.h"
#include "entities/entity_type_classes.h"
#include "entities/transmitter_state.h"

// The action types a transmitter offers.
inline constexpr int32_t kActionTransmitterOn = 93;
inline constexpr int32_t kActionTransmitterOff = 94;
inline constexpr int32_t kActionTransmitterNextChannel = 95;
inline constexpr int32_t kActionTransmitterPrevChannel = 96;

// What the transmitter's update message (type 187) carries beyond the AI
// entity's update.
struct StaticTransmitterUpdate {
  static constexpr int32_t kMessageType = 187;
  static constexpr float kItemError = 10000.0f;

  bool isOn = false;
  int32_t chanIx = 0;
  bool broadcastEnabled = true;
  bool receiveEnabled = true;

  // 10000 for each item that differs.
  float ErrorAgainst(const StaticTransmitterUpdate& other) const;
};

// The transmitter's general update record: the AI entity's items (at their
// defaults until that layer sends them), then the four above.
class NetworkMessageUpdateStaticTransmitter final : public NetworkMessageUpdateVehicle {
 public:
  static constexpr int32_t kType = StaticTransmitterUpdate::kMessageType;
  // Past every field of the entity's records.
  static constexpr int32_t kIsOnField = 210;
  static constexpr int32_t kChanIxField = 211;
  static constexpr int32_t kBroadcastEnabledField = 212;
  static constexpr int32_t kReceiveEnabledField = 213;

  const char* GetClassName() const override { return "NetworkMessageUpdateStaticTransmitter"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The general update's error, 10000 more for each of the four that differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateStaticTransmitter; }

  StaticTransmitterUpdate state;
};

class StaticTransmitter final : public EntityAI {
 public:
  static constexpr float kSimulationPeriod = 0.5f;

  StaticTransmitter(StaticTransmitterType* type, const CreationRecord& record);

  bool IsInActiveArea(int32_t) override { return true; }
  size_t MemorySize() const override { return sizeof(StaticTransmitter); }

  // Each marks the object for an update of class 0.
  void SwitchOn(bool on);
  void SetNextChannel();
  void SetPrevChannel();
  void EnableBroadcast(bool enable);
  void EnableReceive(bool enable);

  // The text of one of the four transmitter actions: the frequency it
  // refers to, "%.1f"; false for other actions (and for no frequency).
  bool ActionText(int32_t action, std::string& text) const;
  // Carries out one of the four actions (the state then counts as
  // changed); false for other actions.
  bool PerformTransmitterAction(int32_t action);

  // The general update (type 187) carries the radio state.
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  StaticTransmitterUpdate Update() const;
  // A received update: switches, takes the channel and both switches.
  void ApplyUpdate(const StaticTransmitterUpdate& update);
  // The object's error against the message: 10000 once when any item
  // differs.
  float UpdateError(const StaticTransmitterUpdate& message) const;

  // What a client asks of the transmitter. Its switches and channel
  // changes are carried out only as the actions the server offers that
  // player now, a check the server does not make yet: until it does, each
  // is refused (false) and counted. An update from a client that does not
  // own the transmitter is dropped (false) and counted.
  bool PerformClientAction(int32_t action);
  bool ApplyClientUpdate(const StaticTransmitterUpdate& update, bool senderOwns);
  uint32_t RefusedClientActions() const { return refusedClientActions_; }
  uint32_t DroppedClientUpdates() const { return droppedClientUpdates_; }

  const TransmitterState& State() const { return state_; }
  TransmitterState& State() { return state_; }

 private:
  TransmitterState state_;
  uint32_t refusedClientActions_ = 0;
  uint32_t droppedClientUpdates_ = 0;
};

// Makes the transmitter the object of the "statictransmitter" simulation.
void RegisterStaticTransmitterCreation();
// The builder, field bindings and record of the transmitter's update.
void RegisterStaticTransmitterMessageFormats();
