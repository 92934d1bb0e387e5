#pragma once
// The units of the ten custom radio channels, for the chat rows that route
// by channel. The world's radio-channel table answers once it exists;
// until then the stand-in knows no channel, so those rows reach nobody.

#include <cstdint>
#include <optional>
#include <vector>

#include "network/messages/network_id.h"

class IRadioChannels {
 public:
  // Custom channels are numbered 0 to 9 (chat channels 6 to 15).
  static constexpr int32_t kCustomChannelCount = 10;

  virtual ~IRadioChannels() = default;
  // The network ids of the units of the custom channel; none when the
  // world cannot tell.
  virtual std::optional<std::vector<NetworkId>> ChannelUnits(int32_t customChannel) = 0;
};

IRadioChannels& NoRadioChannels();
