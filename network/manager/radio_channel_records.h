#pragma once
// The world's ten custom radio channels (chat channels 6 to 15) as the
// client's senders read them: colour, label, call sign and members. The
// world answers once it has radio channels; until then the stand-in has
// none, and nothing about them is sent.

#include <cstdint>
#include <string>
#include <vector>

class NetworkObject;

struct CustomRadioChannel {
  int32_t color = 0;
  std::string label;
  std::string callSign;
  std::vector<NetworkObject*> units;
};

class IRadioChannelRecords {
 public:
  virtual ~IRadioChannelRecords() = default;
  // The custom channel of index 0 to 9; null when the world has none.
  virtual const CustomRadioChannel* Channel(int32_t index) = 0;
};

// The stand-in: no channel (one report line the first time).
IRadioChannelRecords& NoRadioChannelRecords();
