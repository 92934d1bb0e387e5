/*
 * Fills the session list from the platform's server browser. A list request replaces the one
 * before it; the platform then reports answered servers by index, and these wait in a queue until
 * ParseServerTags takes them, filters them and merges them into the sessions by address text.
 * Ping, player and rule queries run beside the list, each with one handle that is cancelled before
 * it is reused. A refresh counts as over once no answers have been taken for a set time.
 */
#include "services/browser/server_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "services/browser/server_tags.h"

namespace {

// The sizes are compared first because std::equal reads as many characters from the name as the
// rule has.
bool BrowserRuleIs(std::string_view rule, std::string_view name) {
  return rule.size() == name.size() &&
         std::equal(rule.begin(), rule.end(), name.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char may hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// None lets everything through; Required keeps entries for which `has`
// holds, Without the others.
bool BrowserKeeps(TriState state, bool has) {
  return state == TriState::None || (state == TriState::Required) == has;
}

std::string LowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The platform's game id carries the application id in its low 24 bits.
constexpr uint64_t kGameIdAppMask = 0xFFFFFF;
constexpr int32_t kVersionSplit = 1000000;

}  // namespace

std::string ServerAddressText(uint32_t ipv4, uint16_t port) {
  char text[64];
  // The first octet sits in the top byte: 0x01020304 prints as 1, 2, 3, 4. The longest result has
  // 21 characters, well within the buffer.
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%i", (ipv4 >> 24) & 0xFFu, (ipv4 >> 16) & 0xFFu,
                (ipv4 >> 8) & 0xFFu, ipv4 & 0xFFu, static_cast<int>(port));
  return text;
}

bool PassesServerFilter(const PlatformServerItem& server, const std::string& addressText,
                        const BrowserServerFilter& filter) {
  if (filter.ipv4 != 0 && server.ipv4 != filter.ipv4) return false;
  if (!filter.name.empty()) {
    // Only the shown name is lowered here, so the filter's name must already be in lower case. A
    // server without a name is searched by its address text.
    const std::string shown = LowerCased(server.name.empty() ? addressText : server.name);
    if (shown.find(filter.name) == std::string::npos) return false;
  }
  // A maximum below 1 means no upper limit: with 0, a server with 40 players passes.
  if (filter.maxPlayers >= 1 && server.players > filter.maxPlayers) return false;
  if (filter.minPlayers > 0 && server.players < filter.minPlayers) return false;
  // A ping equal to the limit still passes.
  if (filter.filterByPing && server.ping > filter.maxPing) return false;
  return BrowserKeeps(filter.password, server.password) &&
         BrowserKeeps(filter.fullServers, server.players >= server.maxPlayers);
}

bool PassesEntryFilter(const SessionEntry& entry, const BrowserEntryFilter& filter) {
  const bool normalTime = entry.timeAcceleration == 0.0f || entry.timeAcceleration == 1.0f;
  // Private hive and third person go in negated: Required keeps entries that are not private hives
  // and do not disable third person, in line with the tags BuildFilter sends. The external and
  // shard tests count only when the filter asks for them.
  return BrowserKeeps(filter.favorite, entry.favorite) &&
         BrowserKeeps(filter.friendsPlaying, !entry.friends.empty()) &&
         BrowserKeeps(filter.marked, !entry.markers[0]) &&
         BrowserKeeps(filter.privateHive, !entry.privateHive) &&
         BrowserKeeps(filter.thirdPerson, !entry.thirdPersonDisabled) &&
         BrowserKeeps(filter.accelerateTime, !normalTime) &&
         (!filter.externalTest || entry.external == filter.external) &&
         (filter.shard.empty() || entry.shard == filter.shard);
}

PlatformServerBrowser::PlatformServerBrowser(IGamePlatform& platform,
                                             CSessionsContainerBase& sessions,
                                             BrowserScreen& screen,
                                             std::function<uint64_t()> nowMs)
    : platform_(platform), sessions_(sessions), screen_(screen), nowMs_(std::move(nowMs)) {}

// The platform was given this object as the listener, so the request and the queries are ended
// before it goes.
PlatformServerBrowser::~PlatformServerBrowser() {
  ReleaseRequest();
  Cancel(pingQuery_);
  Cancel(playersQuery_);
  Cancel(rulesQuery_);
}

// Resets the caller's handle too, so a second call does nothing.
void PlatformServerBrowser::Cancel(int32_t& query) {
  if (query != kNoServerQuery) platform_.CancelServerQuery(query);
  query = kNoServerQuery;
}

void PlatformServerBrowser::ReleaseRequest() {
  if (request_ != kNoPlatformRequest) platform_.ReleaseRequest(request_);
  request_ = kNoPlatformRequest;
  // The queued indices belong to the released request and would name other servers under the next
  // one.
  answered_.clear();
  cursor_ = 0;
}

void PlatformServerBrowser::Requested(int64_t request, bool lan) {
  request_ = request;
  lan_ = lan;
  refreshing_ = true;
  // Starts the quiet time at the request, so that an old time stamp cannot end the refresh at
  // once.
  lastBatchMs_ = Now();
}

void PlatformServerBrowser::RequestLanList() {
  ReleaseRequest();
  Requested(platform_.RequestServerList(ServerListKind::Lan, platform_.AppId(), {}, *this), true);
}

// Only queues the index; the details are read later, in ProcessServer.
void PlatformServerBrowser::ServerResponded(int32_t server) { answered_.push_back(server); }

std::vector<int32_t> PlatformServerBrowser::TakeAnswered(size_t count) {
  // With 5 answers, the cursor at 3 and a count of 4, the end is 5 and the answers at 3 and 4 are
  // taken. Taken answers stay in the vector until ReleaseRequest; only the cursor moves.
  const size_t end = std::min(answered_.size(), cursor_ + count);
  std::vector<int32_t> taken(answered_.begin() + static_cast<std::ptrdiff_t>(cursor_),
                             answered_.begin() + static_cast<std::ptrdiff_t>(end));
  cursor_ = end;
  return taken;
}

void PlatformServerBrowser::MarkBatch() {
  // A late answer turns a refresh that had already ended back on.
  refreshing_ = true;
  lastBatchMs_ = Now();
}

void PlatformServerBrowser::EndRefreshWhenQuiet() {
  if (refreshing_ && Now() - lastBatchMs_ > kBrowserRefreshEndMs) refreshing_ = false;
}

void PlatformServerBrowser::RefreshFriendCacheIfDue(uint32_t appId) {
  const uint64_t now = Now();
  // The time is unset before the first build, so the first call always builds.
  if (friendsBuiltMs_ && now - *friendsBuiltMs_ <= kBrowserFriendCacheMs) return;
  friendsBuiltMs_ = now;
  friends_.clear();
  const int32_t count = platform_.GetFriendCount();
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t id = platform_.GetFriendByIndex(i);
    PlatformFriendGame game;
    if (!platform_.GetFriendGamePlayed(id, game)) continue;
    // Both sides are cut to 24 bits, so a game id of 0x100000ABC matches application 0xABC.
    if ((game.gameId & kGameIdAppMask) != (appId & kGameIdAppMask)) continue;
    friends_.push_back({id, game.ipv4, game.connectionPort});
  }
}

std::vector<uint64_t> PlatformServerBrowser::FriendsOn(uint32_t ipv4, uint16_t port) const {
  std::vector<uint64_t> ids;
  for (const CachedFriend& cached : friends_) {
    if (cached.ipv4 == ipv4 && cached.connectionPort == port) ids.push_back(cached.id);
  }
  return ids;
}

bool PlatformServerBrowser::IsFavorite(uint32_t ipv4, uint16_t queryPort,
                                       uint16_t connectionPort) const {
  const int32_t count = platform_.GetFavoriteGameCount();
  for (int32_t i = 0; i < count; ++i) {
    PlatformFavoriteGame game;
    if (!platform_.GetFavoriteGame(i, game)) continue;
    if ((game.flags & kFavoriteFlagFavorite) == 0 || game.ipv4 != ipv4) continue;
    // Either port is enough, so a favorite whose connection port differs still counts when the
    // query port agrees.
    if (game.queryPort == queryPort || game.connectionPort == connectionPort) return true;
  }
  return false;
}

// Null when nothing is selected or the index is past the end. The pointer leads into the entries
// vector, which ProcessServer may grow, so it must not be kept.
SessionEntry* PlatformServerBrowser::Selected() const {
  if (!selected_ || *selected_ >= sessions_.Entries().size()) return nullptr;
  return &sessions_.Entries()[*selected_];
}

void PlatformServerBrowser::PingServer(const SessionEntry& entry) {
  Cancel(pingQuery_);
  pingQuery_ = platform_.PingServer(entry.ipv4, entry.queryPort, *this);
}

void PlatformServerBrowser::RequestPlayers(const SessionEntry& entry) {
  Cancel(playersQuery_);
  // A cancelled query may have left part of its names behind.
  playerNames_.clear();
  playersQuery_ = platform_.PlayerDetails(entry.ipv4, entry.queryPort, *this);
}

void PlatformServerBrowser::RequestRules(const SessionEntry& entry) {
  Cancel(rulesQuery_);
  rulesQuery_ = platform_.ServerRules(entry.ipv4, entry.queryPort, *this);
}

void PlatformServerBrowser::PingResponded(const PlatformServerItem& server) {
  // The query has ended, so its handle is dropped without a cancel.
  pingQuery_ = kNoServerQuery;
  const std::string address = ServerAddressText(server.ipv4, server.connectionPort);
  for (SessionEntry& entry : sessions_.Entries()) {
    // Matched by address because the answer refers to no entry; an entry gone from the list is
    // simply not found.
    if (entry.address == address) entry.ping = server.ping;
  }
}

void PlatformServerBrowser::PlayersRefreshComplete() {
  std::sort(playerNames_.begin(), playerNames_.end());
  screen_.PlayersListed(playerNames_);
  playerNames_.clear();
  playersQuery_ = kNoServerQuery;
}

void PlatformServerBrowser::RulesResponded(const std::string& rule, const std::string& value) {
  // A reply names no server, so its value goes to the entry selected when it arrives, not to the
  // one RequestRules was called with.
  SessionEntry* const entry = Selected();
  if (entry == nullptr) return;
  if (BrowserRuleIs(rule, "requiredBuild")) {
    entry->requiredBuild = RuleNumber(value);
  } else if (BrowserRuleIs(rule, "allowedBuild")) {
    entry->allowedBuild = RuleNumber(value);
  }
}

// Appends to the names without clearing them, and knows only the friends found at the last cache
// refresh.
void PlatformServerBrowser::GetFriendsOnServer(std::vector<std::string>& names) const {
  const SessionEntry* const entry = Selected();
  if (entry == nullptr) return;
  for (const CachedFriend& cached : friends_) {
    if (cached.ipv4 == entry->ipv4 && cached.connectionPort == entry->connectionPort) {
      names.push_back(platform_.GetFriendPersonaName(cached.id));
    }
  }
}

BrowserFilterPairs ServerBrowser::BuildFilter(const BrowserFilterValues& values) {
  BrowserFilterPairs pairs = {{"gamedir", "vorn"}, {"secure", "1"}, {"white", "1"}};
  // The pair carries no number, so a minimum of 5 asks only for servers with players; the count
  // itself is compared in PassesServerFilter.
  if (values.minPlayers > 0) pairs.emplace_back("hasplayers", "1");
  if (values.officialOrExternal == 1) {
    pairs.emplace_back("gametagsand", "external");
  } else {
    pairs.emplace_back("gametagsnor", "official");
  }
  // A key may occur more than once: external servers with third person Required and private hive
  // Without send gametagsand twice and gametagsnor once.
  if (values.thirdPerson == TriState::Required) pairs.emplace_back("gametagsnor", "no3rd");
  if (values.thirdPerson == TriState::Without) pairs.emplace_back("gametagsand", "no3rd");
  if (values.privateHive == TriState::Required) pairs.emplace_back("gametagsnor", "privHive");
  if (values.privateHive == TriState::Without) pairs.emplace_back("gametagsand", "privHive");
  for (auto& [key, value] : pairs) {
    // Taking the smaller size means a short text is never padded, only a long one cut.
    key.resize(std::min(key.size(), kBrowserFilterTextLimit));
    value.resize(std::min(value.size(), kBrowserFilterTextLimit));
  }
  return pairs;
}

void ServerBrowser::RequestList(ServerListKind kind, const BrowserFilterValues& values) {
  // The LAN path releases again in RequestLanList, which finds nothing left to release.
  ReleaseRequest();
  if (kind == ServerListKind::Lan) {
    RequestLanList();
    return;
  }
  Requested(Platform().RequestServerList(kind, Platform().AppId(), BuildFilter(values), *this),
            false);
}

void ServerBrowser::ParseServerTags() {
  // The end of a refresh is tested only on calls that find nothing waiting.
  if (!AnswerWaiting()) {
    EndRefreshWhenQuiet();
    return;
  }
  MarkBatch();
  // A server is taken only when it is processed, so a call that ends on a
  // new entry leaves the rest waiting for the next one.
  for (size_t processed = 0; processed < kBrowserServersPerCall && AnswerWaiting(); ++processed) {
    const std::vector<int32_t> next = TakeAnswered(1);
    if (!ProcessServer(next.front())) return;
  }
}

// Returns false only when a new entry joined the list, which ends the caller's batch; true means
// go on, whether the server was skipped, filtered out or updated.
bool ServerBrowser::ProcessServer(int32_t server) {
  PlatformServerItem item;
  // The cursor has already passed this server, so it is not tried again unless the platform
  // reports it anew.
  if (!Platform().GetServerDetails(Request(), server, item)) return true;
  const std::string address = ServerAddressText(item.ipv4, item.connectionPort);
  std::vector<SessionEntry>& entries = Sessions().Entries();
  auto existing = std::find_if(entries.begin(), entries.end(),
                               [&](const SessionEntry& entry) { return entry.address == address; });
  const bool isNew = existing == entries.end();
  // Only new servers are filtered: one already listed is updated even if it no longer passes.
  if (isNew && !PassesServerFilter(item, address, ServerFilter())) return true;

  // Has to come before FriendsOn below, which reads the cache.
  RefreshFriendCacheIfDue(item.appId);
  SessionEntry fresh;
  // The same assignments fill either the listed entry in place or a local one that joins the list
  // only at the end.
  SessionEntry& entry = isNew ? fresh : *existing;
  entry.address = address;
  entry.queryPort = item.queryPort;
  entry.ipv4 = item.ipv4;
  entry.connectionPort = item.connectionPort;
  entry.platformId = item.platformId;
  entry.name = item.name.empty() ? address : item.name;
  // A version of 1023456 splits into major 1 and minor 23456.
  entry.versionMajor = item.serverVersion / kVersionSplit;
  entry.versionMinor = item.serverVersion % kVersionSplit;
  entry.password = item.password;
  // The first marker is left alone, so an update keeps it.
  entry.markers[1] = false;
  entry.markers[2] = false;
  entry.map = item.map;
  entry.gameDescription = item.gameDescription;
  entry.ping = item.ping;
  entry.players = item.players;
  entry.maxPlayers = item.maxPlayers;
  entry.friends = FriendsOn(item.ipv4, item.connectionPort);
  const ServerTagValues tags = ParseServerTagText(item.tags);
  entry.thirdPersonDisabled = tags.thirdPersonDisabled;
  entry.external = tags.external;
  entry.privateHive = tags.privateHive;
  entry.shard = tags.shard;
  entry.loginQueueLength = tags.loginQueueLength;
  entry.timeAcceleration = tags.timeAcceleration;
  entry.serverTime = tags.serverTime;
  entry.favorite = IsFavorite(item.ipv4, item.queryPort, item.connectionPort);
  // This filter can run only now, since it needs the tags, friends and favorite state filled in
  // above.
  if (!isNew || !PassesEntryFilter(entry, EntryFilter())) return true;

  // After the move, entry refers to an emptied object and must not be read. The new index is the
  // size less one: the third entry is ordered and announced as 2.
  entries.push_back(std::move(fresh));
  Sessions().Order().push_back(entries.size() - 1);
  Screen().SessionAdded(entries.size() - 1);
  return false;
}
