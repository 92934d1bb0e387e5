/*
 * Replaces IGamePlatform with data the test fills in, so that the test decides when an answer
 * comes. A list request or server query just stores a pointer to the caller's answers object and
 * returns a number; the test delivers later, through Answer for lists or through the public
 * pointers for queries. The answers object must therefore outlive its delivery, and a request has
 * to come before its answer. Servers, friends and favourites are looked up at the time of each
 * call, so a test may change them between calls.
 */
#pragma once
// A client platform the browser tests script: the servers a list request
// answers (delivered when the test says), the friends and favourites, and
// a record of every request, query and cancellation.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "network/server/platform_browser.h"
#include "network/server/server_services.h"

namespace vorn::test {

class ScriptedBrowserPlatform final : public IGamePlatform {
 public:
  struct Friend {
    uint64_t id = 0;
    std::string name;
    // When false, GetFriendGamePlayed returns false and leaves the caller's game as it was, while
    // the friend still counts and keeps its name.
    bool playing = true;
    PlatformFriendGame game;
  };

  uint32_t appId = 221100;
  // The servers of the next list, by their index.
  std::vector<PlatformServerItem> servers;
  std::vector<Friend> friends;
  std::vector<PlatformFavoriteGame> favorites;
  // Lines in call order with their arguments, such as "CancelServerQuery(101)" for the first query
  // cancelled.
  std::vector<std::string> calls;
  ServerListFilters lastFilters;
  int32_t friendCountCalls = 0;
  int32_t detailCalls = 0;

  // The list answers the servers with these indices.
  void Answer(const std::vector<int32_t>& indices) {
    // Goes to the answers object of the latest RequestServerList, which must have been called
    // first, as the pointer starts out null. The indices are passed on unchecked, so a test can
    // also announce a server that GetServerDetails then refuses.
    for (const int32_t index : indices) listAnswers_->ServerResponded(index);
  }
  // One slot for each kind of query: a second ping replaces the first one's pointer, so a test
  // that needs both must keep the first itself.
  ServerPingAnswers* pingAnswers = nullptr;
  ServerPlayersAnswers* playersAnswers = nullptr;
  ServerRulesAnswers* rulesAnswers = nullptr;

  bool Init(const PlatformStart&, ServerRulesSource&) override { return false; }
  bool ApproveTicket(uint64_t, const std::vector<uint8_t>&) override { return false; }
  void LogOff() override {}
  void Shutdown() override {}
  uint32_t AppId() override { return appId; }

  int64_t RequestServerList(ServerListKind kind, uint32_t forApp, const ServerListFilters& filters,
                            ServerListAnswers& answers) override {
    calls.push_back("RequestServerList(" + std::to_string(static_cast<int>(kind)) + "," +
                    std::to_string(forApp) + ")");
    lastFilters = filters;
    listAnswers_ = &answers;
    return ++lastRequest_;
  }
  void ReleaseRequest(int64_t request) override {
    calls.push_back("ReleaseRequest(" + std::to_string(request) + ")");
  }
  bool GetServerDetails(int64_t request, int32_t server, PlatformServerItem& item) override {
    ++detailCalls;
    // Details are given for the latest request only: after a second list request, number 1 gets
    // false. ReleaseRequest does not change lastRequest_, so a released request is still answered
    // until the next one is made.
    if (request != lastRequest_ || server < 0 || static_cast<size_t>(server) >= servers.size()) {
      return false;
    }
    item = servers[static_cast<size_t>(server)];
    return true;
  }
  int32_t PingServer(uint32_t, uint16_t, ServerPingAnswers& answers) override {
    pingAnswers = &answers;
    return ++lastQuery_;
  }
  int32_t PlayerDetails(uint32_t, uint16_t, ServerPlayersAnswers& answers) override {
    playersAnswers = &answers;
    return ++lastQuery_;
  }
  int32_t ServerRules(uint32_t, uint16_t, ServerRulesAnswers& answers) override {
    rulesAnswers = &answers;
    return ++lastQuery_;
  }
  void CancelServerQuery(int32_t query) override {
    calls.push_back("CancelServerQuery(" + std::to_string(query) + ")");
  }
  int32_t GetFriendCount() override {
    ++friendCountCalls;
    return static_cast<int32_t>(friends.size());
  }
  uint64_t GetFriendByIndex(int32_t index) override {
    // An index out of range throws std::out_of_range here, whereas GetFavoriteGame answers it with
    // false.
    return friends.at(static_cast<size_t>(index)).id;
  }
  bool GetFriendGamePlayed(uint64_t id, PlatformFriendGame& game) override {
    for (const Friend& each : friends) {
      if (each.id == id && each.playing) {
        game = each.game;
        return true;
      }
    }
    return false;
  }
  std::string GetFriendPersonaName(uint64_t id) override {
    for (const Friend& each : friends) {
      if (each.id == id) return each.name;
    }
    return {};
  }
  int32_t GetFavoriteGameCount() override { return static_cast<int32_t>(favorites.size()); }
  bool GetFavoriteGame(int32_t index, PlatformFavoriteGame& game) override {
    if (index < 0 || static_cast<size_t>(index) >= favorites.size()) return false;
    game = favorites[static_cast<size_t>(index)];
    return true;
  }

 private:
  ServerListAnswers* listAnswers_ = nullptr;
  int64_t lastRequest_ = 0;
  // Queries are numbered from 101 and list requests from 1, which keeps the two apart in the
  // recorded calls.
  int32_t lastQuery_ = 100;
};

}  // namespace vorn::test
