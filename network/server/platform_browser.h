#pragma once
// What a game client's server browser hears from the platform's
// matchmaking: the details of a listed server, the friends and favourites
// it compares them with, and the four kinds of answers the platform
// delivers from its callback pump on the main thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The lists a browser asks the platform for.
enum class ServerListKind : int32_t { Internet = 0, Favorites = 1, History = 2, Friends = 3, Lan = 4 };

using ServerListFilters = std::vector<std::pair<std::string, std::string>>;

// One server as the platform describes it.
struct PlatformServerItem {
  // Most significant byte first.
  uint32_t ipv4 = 0;
  uint16_t connectionPort = 0;
  uint16_t queryPort = 0;
  uint64_t platformId = 0;
  uint32_t appId = 0;
  std::string name;
  std::string map;
  std::string gameDescription;
  std::string tags;
  int32_t serverVersion = 0;
  bool password = false;
  int32_t ping = 0;
  int32_t players = 0;
  int32_t maxPlayers = 0;
};

// The game a friend plays, with the server he is on.
struct PlatformFriendGame {
  uint64_t gameId = 0;
  uint32_t ipv4 = 0;
  uint16_t connectionPort = 0;
};

struct PlatformFavoriteGame {
  uint32_t appId = 0;
  uint32_t ipv4 = 0;
  uint16_t connectionPort = 0;
  uint16_t queryPort = 0;
  // Bit 1: a favourite; bit 2: the history list.
  uint32_t flags = 0;
  uint32_t lastPlayed = 0;
};

inline constexpr uint32_t kFavoriteFlagFavorite = 1;

class ServerListAnswers {
 public:
  virtual ~ServerListAnswers() = default;
  virtual void ServerResponded(int32_t server) = 0;
  virtual void ServerFailedToRespond(int32_t server) = 0;
  virtual void RefreshComplete() = 0;
};

class ServerPingAnswers {
 public:
  virtual ~ServerPingAnswers() = default;
  virtual void PingResponded(const PlatformServerItem& server) = 0;
  virtual void PingFailedToRespond() = 0;
};

class ServerPlayersAnswers {
 public:
  virtual ~ServerPlayersAnswers() = default;
  virtual void AddPlayerToList(const std::string& name) = 0;
  virtual void PlayersFailedToRespond() = 0;
  virtual void PlayersRefreshComplete() = 0;
};

class ServerRulesAnswers {
 public:
  virtual ~ServerRulesAnswers() = default;
  virtual void RulesResponded(const std::string& rule, const std::string& value) = 0;
  virtual void RulesFailedToRespond() = 0;
  virtual void RulesRefreshComplete() = 0;
};

// No list request or server query.
inline constexpr int64_t kNoPlatformRequest = 0;
inline constexpr int32_t kNoServerQuery = -1;
