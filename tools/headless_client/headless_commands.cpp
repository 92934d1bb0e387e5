// The headless client's chat, marker, vote and administrator helpers.
#include "network/manager/client_senders.h"
#include "network/manager/server_commands.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "tools/headless_client/headless_client.h"

int32_t HeadlessClient::SendChat(int32_t channel, const std::string& text, const std::string& name,
                                 std::span<NetworkObject* const> units) {
  ChatMessage chat;
  chat.channel = channel;
  for (NetworkObject* unit : units) chat.units.Add(Ref<NetworkObject>(unit));
  chat.name = RString(name.c_str());
  chat.text = RString(text.c_str());
  return Send(chat, network_send_flag::kGuaranteed);
}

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

int32_t HeadlessClient::SendNetworkCommand(int32_t type, std::span<const uint8_t> content) {
  NetworkCommandMessage command;
  command.type = type;
  for (const uint8_t byte : content) command.content.Add(byte);
  return Send(command, network_send_flag::kGuaranteed);
}

bool HeadlessClient::ServerCommand(const std::string& text) {
  if (!client_) return false;
  return ClientServerCommands(*client_).Send(text);
}
