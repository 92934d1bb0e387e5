#pragma once
// The chat channel the local player speaks on, the rules that say whether
// a channel can be used now, the player's voice devices and the recipients
// a channel gives a message. One set for the program: on the dedicated
// server the global channel is always usable and the active channel stays
// 0 unless a script or command changes it.
//
// Cycling always ends, because the direct channel is always usable.

#include <cstdint>
#include <vector>

#include "network/server/chat_list_sink.h"
#include "ui/chat/chat_surroundings.h"

class Entity;

// The local client's connection state while in game, and the life state
// of a dead unit.
inline constexpr int32_t kChatInGameState = 10;
inline constexpr int32_t kChatDeadLifeState = 1;

class ChatChannels {
 public:
  // Radius of the direct channel, metres.
  static constexpr float kDirectRadius = 40.0f;

  ChatChannels(ChatPlayerWorld& world, ChatNetwork& network) : world_(world), network_(network) {}

  int32_t Active() const { return active_; }
  int32_t Pending() const { return pending_; }
  int32_t TransmitterIndex() const { return transmitterIndex_; }
  const ChatVoiceDevices& Devices() const { return devices_; }

  // Whether the active channel can be used now; for the voice-device
  // channels it tunes the voice client as it answers.
  bool IsChatChannelUsable();
  // The same rules for any channel, telling the voice client nothing.
  bool IsUsable(int32_t channel) { return IsUsable(channel, false); }
  // Step the active channel forward or back until it is usable; true.
  bool NextChatChannel();
  bool PrevChatChannel();
  // active := channel; when not usable, on to the next usable one.
  bool SetActiveChatChannel(int32_t channel);
  void RememberActiveChatChannel() { pending_ = active_; }
  // Back to the remembered channel, telling the World when it changed.
  void ApplyPendingChatChannel();

  void RefreshVoiceDevices();
  // Channel 2 means the item when the player controls an entity and carries
  // it among the transmitters.
  void SelectTransmitter(const Entity& item);
  // The network's voice goes on the active channel.
  void SyncVoiceChannel() { network_.SetVoiceChannel(active_); }

  // Appends the persons the channel reaches from the sender. A channel
  // without recipients of its own adds nobody; one outside the numbering
  // is reported, at most once a minute per sender since a client names it.
  void CollectChannelUnits(std::vector<Entity*>& recipients, int32_t channel,
                           const Entity& senderUnit);
  void CollectChannelUnitsForObject(std::vector<Entity*>& recipients, int32_t channel,
                                    const Entity& sender);

 private:
  bool IsUsable(int32_t channel, bool tune);
  bool IsStepNineUsable(int32_t channel);
  void StepForward();
  void StepBack();
  // True when the "Bad radio channel" line of the sender may be written now.
  bool MayReportBadChannel(const Entity& sender, uint32_t nowMs);

  ChatPlayerWorld& world_;
  ChatNetwork& network_;
  int32_t active_ = chat_channel::kGlobal;
  int32_t pending_ = chat_channel::kGlobal;
  int32_t transmitterIndex_ = -1;
  ChatVoiceDevices devices_;

  struct BadChannelReport {
    const Entity* sender;
    uint32_t atMs;
  };
  // The last report per sender within the minute; bounded by the senders
  // of one minute, and pruned as it is read.
  std::vector<BadChannelReport> badChannelReports_;
};
