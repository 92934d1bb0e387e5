/*
 * Provides the fallback radio-channel lookup, which answers with no unit list, and the two
 * ServerGameServices accessors that choose between a set service and a default.
 */
#include "network/server/radio_channels.h"

#include "app/app_links.h"
#include "network/server/disabled_chat_channels.h"
#include "network/server/game_services.h"

namespace {

class StandInRadioChannels final : public IRadioChannels {
 public:
  std::optional<std::vector<NetworkId>> ChannelUnits(int32_t) override {
    ReportMissingStep("List the units of a custom radio channel");
    return std::nullopt;
  }
};

}  // namespace

IRadioChannels& NoRadioChannels() {
  static StandInRadioChannels channels;
  return channels;
}

// The default is a function-local static, shared by the ServerGameServices objects that set no
// table.
IDisabledChatChannels& ServerGameServices::DisabledChatChannels() const {
  static ServerDisabledChatChannels own;
  return disabledChatChannels != nullptr ? *disabledChatChannels : own;
}

IRadioChannels& ServerGameServices::RadioChannels() const {
  return radioChannels ? *radioChannels : NoRadioChannels();
}
