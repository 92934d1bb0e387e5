#pragma once
// The radio channels a client routes chat and radio messages through: the
// world's global channel, the channel of the vehicle a unit sits in, the
// channel a unit's person answers for, and the ten custom channels (chat
// channels 6 to 15) with the records the server fills. The world answers
// once it has radio channels; until then the stand-in knows none.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "network/messages/network_id.h"

// A radio channel of the world; only the world knows what it holds.
class RadioChannel;

class IClientRadioWorld {
 public:
  virtual ~IClientRadioWorld() = default;
  virtual RadioChannel* GlobalChannel() = 0;
  // Null when the unit is on foot.
  virtual RadioChannel* VehicleChannel(const NetworkId& unit) = 0;
  // The channel the unit's person answers for the chat channel.
  virtual RadioChannel* PersonChannel(const NetworkId& unit, int32_t chatChannel) = 0;
  // The world's custom channel of index 0 to 9.
  virtual RadioChannel* CustomChannel(int32_t index) = 0;
};

IClientRadioWorld& NoClientRadioWorld();

// What the server tells a client about one custom channel.
struct CustomRadioChannelRecord {
  bool enabled = false;
  std::string label;
  std::string callSign;
  int32_t color = 0;
  std::vector<NetworkId> units;
};

class ClientRadioChannels {
 public:
  static constexpr int32_t kCustomChannels = 10;
  static constexpr int32_t kFirstCustomChatChannel = 6;

  explicit ClientRadioChannels(IClientRadioWorld& world = NoClientRadioWorld()) : world_(&world) {}
  void SetWorld(IClientRadioWorld* world) {
    world_ = world != nullptr ? world : &NoClientRadioWorld();
  }

  // The channel a chat on `chatChannel` from `unit` travels on; null, with
  // "Client: Bad radio channel %d" logged, for 2, 3, 4 and above 15.
  RadioChannel* GetRadioChannel(const NetworkId& unit, int32_t chatChannel) const;
  // The record of a custom chat channel: channel 6's below 6, channel 15's
  // above 15.
  CustomRadioChannelRecord& GetCustomRadioChannelRecord(int32_t chatChannel);
  // The world's custom channel 0 to 9; for any other index "Incorrect
  // custom radio!" is logged and channel 0 answers.
  RadioChannel* GetCustomRadioChannel(int32_t index) const;

 private:
  IClientRadioWorld* world_;
  std::array<CustomRadioChannelRecord, kCustomChannels> records_;
};

// The index among the ten custom radio channel records (channels 6 to 15)
// of chat channel `channel`: 0 below 6, 9 above 15.
int32_t CustomRadioChannelRecordIndex(int32_t channel);
