#pragma once
// A worn walkie-talkie: a garment on one of eight fixed frequencies with
// switches for broadcasting and receiving, its channel state the
// transmitter state the world's static transmitters share. Its state
// changes by its actions and by received updates (message 184).

#include <cstdint>

#include "entities/transmitter_state.h"
#include "game/inventory/clothing.h"
#include "game/inventory/inventory_item_message.h"

class ItemTransmitterType : public ClothingType {
 public:
  explicit ItemTransmitterType(const ParamEntryPtr& entry) : ClothingType(entry) {}
  // The garment's keys, then "range" (1000 when absent).
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemTransmitterType); }
  float Range() const { return range_; }

 private:
  float range_ = TransmitterState::kDefaultRange;
};

// The transmitter's general update, message 184: the item's, then the
// channel and the two switches.
class NetworkMessageUpdateItemTransmitter final : public NetworkMessageUpdateInventoryItem {
 public:
  static constexpr int32_t kType = 184;
  static constexpr int32_t kChannelField = 230;
  static constexpr int32_t kBroadcastField = 231;
  static constexpr int32_t kReceiveField = 232;

  const char* GetClassName() const override { return "NetworkMessageUpdateItemTransmitter"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The item's error, + 10000 for each of the three that differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateItemTransmitter; }

  int32_t chanIx = 0;
  bool broadcastEnabled = true;
  bool receiveEnabled = true;
};

namespace action_type {
inline constexpr int32_t kTransmitterOn = 93;
inline constexpr int32_t kTransmitterOff = 94;
inline constexpr int32_t kTransmitterNextChannel = 95;
inline constexpr int32_t kTransmitterPrevChannel = 96;
inline constexpr int32_t kDropItem = 107;
}  // namespace action_type

class ItemTransmitter : public Clothing {
 public:
  explicit ItemTransmitter(ItemTransmitterType* type);
  ~ItemTransmitter() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemTransmitter || Clothing::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemTransmitter); }
  const TransmitterState& State() const { return state_; }
  TransmitterState& State() { return state_; }

  void SwitchOn(bool on) override;
  // A transmitter stays on in a cargo, whatever its type says.
  bool IsTurnOffInCargo() const override { return false; }
  // The garment's step, then, where a listener exists, the transmitter's.
  void Simulate(float deltaT, int32_t listIndex) override;

  // --- actions ---
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // The frequency ("%.1f") the switch and tuning actions name.
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;

  // --- network ---
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // A received update marks the state changed even when nothing differs.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  TransmitterState state_;
};

// Registers the "itemtransmitter" simulation in the CfgVehicles type classes.
void RegisterItemTransmitterTypes();
// Registers message 184's format.
void RegisterItemTransmitterMessageFormats();
