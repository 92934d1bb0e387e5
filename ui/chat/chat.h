#pragma once
// The program's chat: the channels, the chat list, and the operations that
// label lines by their sender and send the local player's chat. It is the
// chat list the layers below reach through the chat-list sink.
//
// A text starting with "#" is a command to the server and never chat: it is
// shown as a line without sender and handed to the network as a command.
// A line a player sent over the network is labelled from the player's name
// as the server knows it.

#include <cstdint>
#include <string>
#include <string_view>

#include "banks/stringtable/localized_string.h"
#include "network/server/chat_list_sink.h"
#include "ui/chat/chat_channels.h"
#include "ui/chat/chat_list.h"
#include "ui/chat/chat_surroundings.h"
#include "ui/chat/voice_transmission.h"

class ActionQueries;
class Engine;
class Entity;

class Chat final : public ChatListSink {
 public:
  Chat(ChatPlayerWorld& world, ChatNetwork& network)
      : world_(world), network_(network), channels_(world, network), list_(world) {}

  ChatChannels& Channels() { return channels_; }
  ChatList& List() { return list_; }

  // Labels the line by its sender (none: no label) and adds it.
  void ComposeText(int32_t channel, const Entity* sender, std::string text, bool highlight,
                   bool alwaysVisible);
  void ComposeFromSentence(int32_t channel, const Entity* sender,
                           const LocalizedStringArray& sentence, bool highlight,
                           bool alwaysVisible);
  // The local player's chat on the channel.
  void SendChatMessage(int32_t channel, std::string text);
  // The radio protocol's senders: only while in game, and only when the
  // channel is global or reaches someone.
  void SendRadioChat(int32_t channel, const Entity& senderObject, Entity* sender,
                     std::string_view text, std::string_view extra);
  void SendRadioChatWave(int32_t channel, const Entity& senderUnit, std::string_view text,
                         Entity* sender, std::string_view wave);

  // Draws the list (ChatList::OnDraw); nothing for a script game's
  // client, without rows or without a font.
  void OnDraw(Engine& engine);
  // While a voice transmission runs: ends it when every push-to-talk
  // action is let go.
  void VoiceStep(ActionQueries& input);
  // The real player's keys each frame: the previous and next channel, the
  // voice toggle and the push-to-talk keys, which start a transmission on
  // their channel; then the voice step while one runs. Not ready (no living
  // player, not connected): a running transmission ends.
  void SimulatePlayerKeys(ActionQueries& input, bool playerReady);

  // The label name(p) of a sender person.
  std::string SenderName(const ChatSenderFacts& facts);

  void AddLine(int32_t channel, std::string_view label, std::string_view text, bool highlight,
               bool alwaysVisible) override;
  void AddPlayerLine(int32_t channel, std::string_view playerName, std::string_view text) override;
  void AddStatusLine(std::string_view text, std::string_view style) override;

 private:
  std::string Label(int32_t channel, const Entity& sender);
  // Merges the players talking now into the speakers.
  void CollectSpeakers(uint32_t nowMs);
  // The real player's living unit while in game; null otherwise.
  Entity* SpeakingUnit();
  void StepChannelKeys(ActionQueries& input);
  // True when a key started a transmission this frame.
  bool StartVoiceOnKeys(ActionQueries& input);
  void BeginVoiceTransmission(bool toggled);

  ChatPlayerWorld& world_;
  ChatNetwork& network_;
  ChatChannels channels_;
  ChatList list_;
  PlatformCursor cursor_;
};
