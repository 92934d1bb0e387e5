#pragma once
// The rules the server publishes to the platform's server list, built from
// the network server's values. The server browser reads the same keys and
// tags back.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "network/server/server_rules_source.h"

// The newest build the server publishes as required.
inline constexpr int32_t kPublishedBuildCap = 142963;
// The tag text holds at most this many characters; longer is cut.
inline constexpr size_t kServerTagsLimit = 1023;

struct PublishedRules {
  int32_t maxPlayers = 0;
  bool passwordProtected = false;
  std::string serverName;
  std::string mapName;
  // In the order they are set; "platform" and "timeLeft" follow the tags.
  std::vector<std::pair<std::string, std::string>> keyValues;
  std::string tags;
  std::vector<std::pair<std::string, std::string>> trailingKeyValues;
  std::vector<ServerRulesPlayer> players;
};

std::string BuildServerTags(const ServerRulesValues& values);
int32_t MinutesLeft(const ServerRulesValues& values);
PublishedRules BuildPublishedRules(const ServerRulesValues& values);
