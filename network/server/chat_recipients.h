#pragma once
// Who gets a chat line, a radio message or a marker: by channel (everyone
// for the global channels when the sender may speak there, the members of
// a custom radio channel) or by the list of units it names.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "network/formats/network_value_types.h"
#include "network/messages/network_id.h"

class NetworkPlayerInfo;

struct ChatChannelContext {
  int32_t sender = 0;
  int32_t channel = 0;
  // The sender is the administrator or the server's own player.
  bool mayBroadcast = false;
  // The units of the custom channel (6 to 15); none when unknown.
  std::optional<std::vector<NetworkId>> channelUnits;
};

// Players other than the sender in CONNECTED or later: for channels 0 and
// 17 all of them when the sender may broadcast; for channels 6 to 15 those
// whose person is a unit of the channel; nobody otherwise.
void GetChannelRecipients(std::vector<int32_t>& recipients,
                          std::span<const Ref<NetworkPlayerInfo>> players,
                          const ChatChannelContext& context);
// Players other than the sender in CONNECTED or later whose person is one
// of the units.
void GetUnitRecipients(std::vector<int32_t>& recipients,
                       std::span<const Ref<NetworkPlayerInfo>> players, int32_t sender,
                       std::span<const NetworkRef> units);

bool IsGlobalChatChannel(int32_t channel);
bool IsCustomRadioChannel(int32_t channel);
