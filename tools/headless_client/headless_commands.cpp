// The headless client's chat, marker, vote and administrator helpers.
#include "network/formats/network_data_type.h"
#include "network/formats/network_value_types.h"
#include "network/manager/client_senders.h"
#include "network/manager/server_commands.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "tools/headless_client/headless_client.h"

// Each unit goes into the message as a Ref, so the message holds its own references while Send
// runs. Name and text pass through c_str(), so a zero byte inside either string ends it there.
int32_t HeadlessClient::SendChat(int32_t channel, const std::string& text, const std::string& name,
                                 std::span<NetworkObject* const> units) {
  ChatMessage chat;
  chat.channel = channel;
  for (NetworkObject* unit : units) chat.units.Add(Ref<NetworkObject>(unit));
  chat.name = RString(name.c_str());
  chat.text = RString(text.c_str());
  return Send(chat, network_send_flag::kGuaranteed);
}

// Returns -1 when there is no client. The sender and units are passed on as raw pointers, and the
// last argument, an empty string, is fixed here, so callers cannot set it.
int32_t HeadlessClient::SendRadioChat(int32_t channel, const std::string& text,
                                      std::span<NetworkObject* const> units,
                                      std::span<const std::string> words, NetworkObject* sender) {
  if (!client_) return -1;
  NetworkSentence sentence;
  // Words keep the order of the span, one entry each with 0.0f as the second field; an empty span
  // gives an empty sentence.
  for (const std::string& word : words) sentence.words.Add(NetworkSentenceWord{RString(word.c_str()), 0.0f});
  return ClientSenders(*client_).RadioChat(channel, sender, units, text, sentence, "");
}

// Rebuilds the list from received_ on every call and consumes nothing, so a later call returns the
// earlier lines again, in the order received_ holds them.
std::vector<HeadlessClient::HeardRadioChat> HeadlessClient::RadioChatHeard() const {
  constexpr int32_t kLastChatChannel = 17;
  std::vector<HeardRadioChat> heard;
  for (const RecordedMessage& message : received_) {
    // The type is tested before the items are read by name, since the names below belong to this
    // message type.
    if (message.type != RadioChatMessage::kType || message.record == nullptr) continue;
    NetworkMessage& record = *message.record;
    const std::optional<int32_t> channel = MessageIntegerItem(record, message.type, "channel");
    const auto* const text = static_cast<const RString*>(
        MessageItemField(record, message.type, "text", NetworkDataType::String));
    const auto* const sentence = static_cast<const NetworkSentence*>(
        MessageItemField(record, message.type, "sentence", NetworkDataType::Sentence));
    // Channel and text are required, and the channel must lie in 0 to 17: 17 is kept, 18 and -1
    // are dropped. A missing sentence does not drop the line, it only leaves the words empty.
    if (!channel || *channel < 0 || *channel > kLastChatChannel || text == nullptr) continue;
    HeardRadioChat line;
    line.channel = *channel;
    // A line without a readable sender is still reported, with a default NetworkId in its place.
    line.sender = MessageRefItem(record, message.type, "sender").value_or(NetworkId{});
    line.text = text->CStr();
    if (sentence != nullptr) {
      for (int i = 0; i < sentence->words.Size(); ++i) line.words.emplace_back(sentence->words[i].word.CStr());
    }
    line.arrivalMs = message.arrivalMs;
    heard.push_back(std::move(line));
  }
  return heard;
}

// The marker reference is taken by value and moved on, so a caller that wants to keep its own must
// pass a copy. The two arguments between channel and marker are fixed to null and an empty list.
int32_t HeadlessClient::CreateMarker(int32_t channel, NetworkMessageRef marker) {
  if (!client_) return -1;
  return ClientSenders(*client_).CreateMarker(channel, nullptr, {}, std::move(marker));
}

int32_t HeadlessClient::DeleteMarker(const std::string& name) {
  if (!client_) return -1;
  return ClientSenders(*client_).DeleteMarker(name);
}

int32_t HeadlessClient::VoteMission(const std::string& mission) {
  VoteMissionMessage vote;
  vote.name = RString(mission.c_str());
  return Send(vote, network_send_flag::kGuaranteed);
}

// Copies the bytes into the message in order, so the span only has to stay valid during the call.
// Neither the type nor the content is checked here.
int32_t HeadlessClient::SendNetworkCommand(int32_t type, std::span<const uint8_t> content) {
  NetworkCommandMessage command;
  command.type = type;
  for (const uint8_t byte : content) command.content.Add(byte);
  return Send(command, network_send_flag::kGuaranteed);
}

// False can mean that there is no client as well as that Send returned false.
bool HeadlessClient::ServerCommand(const std::string& text) {
  if (!client_) return false;
  return ClientServerCommands(*client_).Send(text);
}
