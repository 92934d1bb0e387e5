/*
 * Helpers around the connection host: filling text formats, finding a player's entries by linear
 * search, and falling back when a text is missing.
 */
#include "network/server/connection_host.h"

#include "network/messages/player_identity.h"
#include "network/server/server_records.h"

std::string FormatServerText(const std::string& format, const std::vector<std::string>& arguments) {
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A '%' at the very end has no kind after it and is copied. "%s has %d%%" with "Ann" and "5"
    // gives "Ann has 5%".
    if (c != '%' || i + 1 == format.size()) {
      text.push_back(c);
      continue;
    }
    const char kind = format[i + 1];
    if (kind == '%') {
      text.push_back('%');
      ++i;
    } else if (kind == 's' || kind == 'd' || kind == 'i' || kind == 'u') {
      if (next < arguments.size()) text += arguments[next];
      ++next;
      ++i;
    } else {
      // Copies just the '%'; the next turn handles the character after it.
      text.push_back(c);
    }
  }
  return text;
}

NetworkPlayerInfo* FindPlayerRecord(IConnectionHost& host, int32_t player) {
  for (const Ref<NetworkPlayerInfo>& record : host.PlayerRecords()) {
    if (static_cast<int32_t>(record->player) == player) return record.Get();
  }
  return nullptr;
}

PlayerIdentity* FindPlayerIdentity(IConnectionHost& host, int32_t player) {
  for (PlayerIdentity& identity : host.Identities()) {
    // Points into the host's vector, so adding or removing identities can make the result invalid.
    if (identity.dpnid == player) return &identity;
  }
  return nullptr;
}

std::string LocalizedTextOr(IConnectionHost& host, const char* key, const char* fallback) {
  std::string text = host.LocalizedText(key);
  return text.empty() ? std::string(fallback) : text;
}
