/*
 * Picks the player numbers that receive a line by filtering the player records, either by channel
 * or by a list of units. Both functions clear the output first and then append in record order, so
 * an early return means nobody. Listens is the common filter, and the unit tests then compare each
 * player's person with the units given.
 */
#include "network/server/chat_recipients.h"

#include <algorithm>

#include "network/manager/network_client.h"
#include "network/server/server_records.h"

namespace {

// These bounds must stay equal to chat_channel::kFirstCustom and kLastCustom.
constexpr int32_t kFirstCustomChannel = 6;
constexpr int32_t kLastCustomChannel = 15;

bool Listens(const NetworkPlayerInfo& player, int32_t sender) {
  // The comparison relies on the client states being numbered in the order a client reaches them.
  return static_cast<int32_t>(player.player) != sender &&
         player.clientState >= client_state::kConnected;
}

}  // namespace

bool IsGlobalChatChannel(int32_t channel) {
  // The status channel 16 is not global, so GetChannelRecipients finds nobody for it.
  return channel == 0 || channel == 17;
}

bool IsCustomRadioChannel(int32_t channel) {
  return channel >= kFirstCustomChannel && channel <= kLastCustomChannel;
}

void GetChannelRecipients(std::vector<int32_t>& recipients,
                          std::span<const Ref<NetworkPlayerInfo>> players,
                          const ChatChannelContext& context) {
  recipients.clear();
  if (IsGlobalChatChannel(context.channel)) {
    // With players 2, 3 and 4 connected and 3 sending on channel 0, the result is 2 and 4, or
    // empty without the right to broadcast.
    if (!context.mayBroadcast) return;
    for (const Ref<NetworkPlayerInfo>& player : players) {
      if (Listens(*player, context.sender))
        recipients.push_back(static_cast<int32_t>(player->player));
    }
    return;
  }
  if (!IsCustomRadioChannel(context.channel) || !context.channelUnits) return;
  const std::vector<NetworkId>& units = *context.channelUnits;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    // A player without a person is skipped before the search, so a null id among the units cannot
    // match it.
    if (!Listens(*player, context.sender) || player->person.IsNull()) continue;
    if (std::find(units.begin(), units.end(), player->person) != units.end()) {
      recipients.push_back(static_cast<int32_t>(player->player));
    }
  }
}

void GetUnitRecipients(std::vector<int32_t>& recipients,
                       std::span<const Ref<NetworkPlayerInfo>> players, int32_t sender,
                       std::span<const NetworkRef> units) {
  recipients.clear();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (!Listens(*player, sender) || player->person.IsNull()) continue;
    const NetworkRef person = player->person.ToRef();
    if (std::find(units.begin(), units.end(), person) != units.end()) {
      recipients.push_back(static_cast<int32_t>(player->player));
    }
  }
}
