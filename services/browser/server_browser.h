#pragma once
// The game client's server browser over the client platform's matchmaking:
// list requests with their filter pairs, the answered servers turned into
// session entries a few at a time, the ping, players and rules queries of
// one server, and the cache of friends playing. Without the client
// platform nothing is listed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/server/platform_browser.h"
#include "network/server/server_services.h"
#include "services/browser/session_filter.h"
#include "services/browser/sessions_container.h"

// The longest key or value of a filter pair.
inline constexpr size_t kBrowserFilterTextLimit = 256;
// Answered servers taken by one ParseServerTags call.
inline constexpr size_t kBrowserServersPerCall = 3;
inline constexpr uint64_t kBrowserFriendCacheMs = 10000;
// A refresh ends this long after the last batch once no server waits.
inline constexpr uint64_t kBrowserRefreshEndMs = 2000;

// The values the list request's filter pairs are built from.
struct BrowserFilterValues {
  int32_t minPlayers = 0;
  // 1 lists external servers only; any other value the official ones.
  int32_t officialOrExternal = 0;
  TriState thirdPerson = TriState::None;
  TriState privateHive = TriState::None;
};

// What an answered server must pass before a new entry is made for it.
struct BrowserServerFilter {
  // 0 for any address.
  uint32_t ipv4 = 0;
  // A text the lower-cased name must contain; empty for any.
  std::string name;
  // At least 1: more players drop the server.
  int32_t maxPlayers = 0;
  // Above 0: fewer players drop the server.
  int32_t minPlayers = 0;
  bool filterByPing = false;
  int32_t maxPing = 0;
  TriState password = TriState::None;
  TriState fullServers = TriState::None;
};

// What a new entry must pass before the browser shows it.
struct BrowserEntryFilter {
  TriState favorite = TriState::None;
  TriState friendsPlaying = TriState::None;
  TriState marked = TriState::None;
  TriState privateHive = TriState::None;
  TriState thirdPerson = TriState::None;
  TriState accelerateTime = TriState::None;
  bool externalTest = true;
  bool external = false;
  std::string shard;
};

bool PassesServerFilter(const PlatformServerItem& server, const std::string& addressText,
                        const BrowserServerFilter& filter);
bool PassesEntryFilter(const SessionEntry& entry, const BrowserEntryFilter& filter);
// "%u.%u.%u.%u:%i" of the address, most significant byte first, and port.
std::string ServerAddressText(uint32_t ipv4, uint16_t port);

using BrowserFilterPairs = ServerListFilters;

// What the browser's screens take from it.
class BrowserScreen {
 public:
  virtual ~BrowserScreen() = default;
  // A new entry passed the filters.
  virtual void SessionAdded(size_t entry) {}
  // The player names of the players query, in byte order.
  virtual void PlayersListed(const std::vector<std::string>& names) {}
};

class PlatformServerBrowser : public ServerListAnswers,
                              public ServerPingAnswers,
                              public ServerPlayersAnswers,
                              public ServerRulesAnswers {
 public:
  // `nowMs` is the client's monotonic clock in milliseconds.
  PlatformServerBrowser(IGamePlatform& platform, CSessionsContainerBase& sessions,
                        BrowserScreen& screen, std::function<uint64_t()> nowMs);
  ~PlatformServerBrowser() override;
  PlatformServerBrowser(const PlatformServerBrowser&) = delete;
  PlatformServerBrowser& operator=(const PlatformServerBrowser&) = delete;

  void ReleaseRequest();
  void RequestLanList();
  // One server's queries; each replaces a pending one of its kind.
  void PingServer(const SessionEntry& entry);
  void RequestPlayers(const SessionEntry& entry);
  void RequestRules(const SessionEntry& entry);
  // The persona names of the cached friends on the selected entry's server.
  void GetFriendsOnServer(std::vector<std::string>& names) const;

  void ServerResponded(int32_t server) override;
  void ServerFailedToRespond(int32_t server) override {}
  void RefreshComplete() override {}
  void PingResponded(const PlatformServerItem& server) override;
  void PingFailedToRespond() override { pingQuery_ = kNoServerQuery; }
  void AddPlayerToList(const std::string& name) override { playerNames_.push_back(name); }
  void PlayersFailedToRespond() override { playersQuery_ = kNoServerQuery; }
  void PlayersRefreshComplete() override;
  // A rule of the selected server: the two build numbers are kept, other
  // rules ignored, and so is an answer without a selected entry.
  void RulesResponded(const std::string& rule, const std::string& value) override;
  void RulesFailedToRespond() override { rulesQuery_ = kNoServerQuery; }
  void RulesRefreshComplete() override { rulesQuery_ = kNoServerQuery; }

  // The entry the screen shows in detail; an index into the sessions.
  void SelectEntry(std::optional<size_t> entry) { selected_ = entry; }
  void SetServerFilter(BrowserServerFilter filter) { serverFilter_ = std::move(filter); }
  void SetEntryFilter(BrowserEntryFilter filter) { entryFilter_ = std::move(filter); }
  bool Refreshing() const { return refreshing_; }
  bool LanList() const { return lan_; }

 protected:
  IGamePlatform& Platform() const { return platform_; }
  CSessionsContainerBase& Sessions() const { return sessions_; }
  uint64_t Now() const { return nowMs_(); }
  // After a new request: answered servers are read from the start.
  void Requested(int64_t request, bool lan);
  // The answered servers not yet processed, at most `count`, in order.
  std::vector<int32_t> TakeAnswered(size_t count);
  bool AnswerWaiting() const { return cursor_ < answered_.size(); }
  int64_t Request() const { return request_; }
  void MarkBatch();
  // Ends the refresh once the last batch is old enough.
  void EndRefreshWhenQuiet();
  void RefreshFriendCacheIfDue(uint32_t appId);
  std::vector<uint64_t> FriendsOn(uint32_t ipv4, uint16_t port) const;
  bool IsFavorite(uint32_t ipv4, uint16_t queryPort, uint16_t connectionPort) const;
  const BrowserServerFilter& ServerFilter() const { return serverFilter_; }
  const BrowserEntryFilter& EntryFilter() const { return entryFilter_; }
  BrowserScreen& Screen() const { return screen_; }

 private:
  struct CachedFriend {
    uint64_t id = 0;
    uint32_t ipv4 = 0;
    uint16_t connectionPort = 0;
  };

  SessionEntry* Selected() const;
  void Cancel(int32_t& query);

  IGamePlatform& platform_;
  CSessionsContainerBase& sessions_;
  BrowserScreen& screen_;
  std::function<uint64_t()> nowMs_;
  int64_t request_ = kNoPlatformRequest;
  bool lan_ = false;
  bool refreshing_ = false;
  uint64_t lastBatchMs_ = 0;
  std::vector<int32_t> answered_;
  size_t cursor_ = 0;
  int32_t pingQuery_ = kNoServerQuery;
  int32_t playersQuery_ = kNoServerQuery;
  int32_t rulesQuery_ = kNoServerQuery;
  std::vector<std::string> playerNames_;
  std::vector<CachedFriend> friends_;
  std::optional<uint64_t> friendsBuiltMs_;
  std::optional<size_t> selected_;
  BrowserServerFilter serverFilter_;
  BrowserEntryFilter entryFilter_;
};

class ServerBrowser final : public PlatformServerBrowser {
 public:
  using PlatformServerBrowser::PlatformServerBrowser;

  static BrowserFilterPairs BuildFilter(const BrowserFilterValues& values);
  // Requests a list of the kind (internet, favourites, history, friends)
  // with the filter pairs of the values.
  void RequestList(ServerListKind kind, const BrowserFilterValues& values);
  // Turns up to three answered servers into entries (called on the
  // screen's updates); ends the refresh once nothing has come for a while.
  void ParseServerTags();

 private:
  // False when the call ends here: a new entry was reported.
  bool ProcessServer(int32_t server);
};
