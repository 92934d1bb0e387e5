/*
 * Maps chat channel numbers to the world's radio channels and to the records kept for the custom
 * ones. Channel lookups go through IClientRadioWorld, while the records live in
 * ClientRadioChannels itself. Two numberings are in use: GetRadioChannel and
 * GetCustomRadioChannelRecord take chat channels, where 6 to 15 are custom, but
 * GetCustomRadioChannel takes the index 0 to 9.
 */
#include "network/manager/client_radio_channels.h"

#include "app/app_links.h"
#include "core/diagnostics.h"

namespace {

class NoRadioWorld final : public IClientRadioWorld {
 public:
  RadioChannel* GlobalChannel() override { return Missing(); }
  RadioChannel* VehicleChannel(const NetworkId&) override { return Missing(); }
  RadioChannel* PersonChannel(const NetworkId&, int32_t) override { return Missing(); }
  RadioChannel* CustomChannel(int32_t) override { return Missing(); }

 private:
  static RadioChannel* Missing() {
    ReportMissingStep("Find a radio channel of the world");
    return nullptr;
  }
};

constexpr int32_t kGlobalChat = 0;
constexpr int32_t kVehicleChat = 1;
constexpr int32_t kDirectChat = 5;
// Has to equal kFirstCustomChatChannel + kCustomChannels - 1, here 6 + 10 - 1, or the shift to an
// index would no longer match the ten custom channels.
constexpr int32_t kLastCustomChat = 15;

}  // namespace

IClientRadioWorld& NoClientRadioWorld() {
  static NoRadioWorld world;
  return world;
}

int32_t CustomRadioChannelRecordIndex(int32_t channel) {
  // Channel 8 gives 2, while 3 gives 0 and 40 gives 9, so the result is always a valid index into
  // the records.
  if (channel < ClientRadioChannels::kFirstCustomChatChannel) return 0;
  if (channel > kLastCustomChat) return ClientRadioChannels::kCustomChannels - 1;
  return channel - ClientRadioChannels::kFirstCustomChatChannel;
}

RadioChannel* ClientRadioChannels::GetRadioChannel(const NetworkId& unit,
                                                   int32_t chatChannel) const {
  switch (chatChannel) {
    case kGlobalChat:
      return world_->GlobalChannel();
    case kVehicleChat:
      return world_->VehicleChannel(unit);
    case kDirectChat:
      return world_->PersonChannel(unit, chatChannel);
    default:
      break;
  }
  if (chatChannel >= kFirstCustomChatChannel && chatChannel <= kLastCustomChat)
    return world_->CustomChannel(chatChannel - kFirstCustomChatChannel);
  LstF("Client: Bad radio channel %d", chatChannel);
  return nullptr;
}

CustomRadioChannelRecord& ClientRadioChannels::GetCustomRadioChannelRecord(int32_t chatChannel) {
  // The reference points into records_, so writing through it changes the stored record.
  return records_[static_cast<size_t>(CustomRadioChannelRecordIndex(chatChannel))];
}

RadioChannel* ClientRadioChannels::GetCustomRadioChannel(int32_t index) const {
  if (index < 0 || index >= kCustomChannels) {
    LstF("Incorrect custom radio!");
    index = 0;
  }
  return world_->CustomChannel(index);
}
