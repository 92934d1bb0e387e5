#pragma once
// What the network server tells the game-server platform about itself: the
// values the published rules and tags are built from, and its console for
// the platform session's lines. The network server implements it.

#include <cstdint>
#include <string>
#include <vector>

struct ServerRulesPlayer {
  uint64_t userId = 0;
  std::string name;
};

struct ServerRulesValues {
  int32_t playerLimit = 0;
  bool locked = false;
  bool passwordSet = false;
  std::string serverName;
  std::string mapName;
  std::string worldName;
  bool dedicated = false;
  int32_t languageId = 0;
  int32_t requiredBuild = 0;
  int32_t allowedBuild = 0;
  bool thirdPersonDisabled = false;
  // 0 and 1: a three-character official id, 2: a private six-character
  // id, 3: no shard (empty text).
  int32_t shardKind = 3;
  std::string shardText;
  int32_t loginQueueLength = 0;
  float timeAcceleration = 0.0f;
  // The world's time of day as a fraction of a day.
  float timeOfDay = 0.0f;
  // 6 while the mission runs.
  int32_t serverState = 0;
  int64_t estimatedEndMs = 0;
  int64_t gameTimeMs = 0;
  std::vector<ServerRulesPlayer> players;
};

class ServerRulesSource {
 public:
  virtual ~ServerRulesSource() = default;
  virtual ServerRulesValues CurrentRules() const = 0;
  // A line for the server's console.
  virtual void PlatformConsoleLine(const std::string& line) = 0;
};
