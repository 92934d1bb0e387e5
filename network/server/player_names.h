#pragma once
// The names players are known by on the server: unique among the player
// records, and made safe to show when they come from a client.

#include <string>
#include <string_view>
#include <vector>

// What a text from a client may take in logs, the console and messages to
// other players.
inline constexpr size_t kClientTextLimit = 64;

// The name with control characters (and bytes that are no UTF-8) removed,
// cut to 64 bytes.
std::string ClientText(std::string_view text);

// The name itself when no other record holds it (ASCII case ignored), else
// "<name> (<n>)" with n counting from 2, checked again against every name
// after each change.
std::string UniquePlayerName(const std::string& name, const std::vector<std::string>& others);
