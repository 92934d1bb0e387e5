#pragma once
// The client's display for a process with a chat list: the chat and status
// lines a connected client receives go into the list, so the game scripts'
// chat-message event sees them as it sees the server's own lines.

#include <string>

#include "network/manager/network_client.h"

class ChatListClientDisplay final : public ClientMessageDisplay {
 public:
  void ChatLine(int32_t channel, const std::string& sender, const std::string& text) override;
  void StatusLine(const std::string& text, const std::string& style) override;
};
