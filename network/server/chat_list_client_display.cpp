/*
 * Forwards the client's chat and status lines to the chat list functions, keeping no state. Chat
 * lines take the default flags: not highlighted, always visible.
 */
#include "network/server/chat_list_client_display.h"

#include "network/server/chat_list_sink.h"

void ChatListClientDisplay::ChatLine(int32_t channel, const std::string& sender,
                                     const std::string& text) {
  AddChatListLine(channel, sender, text);
}

void ChatListClientDisplay::StatusLine(const std::string& text, const std::string& style) {
  AddStatusChatListLine(text, style);
}
