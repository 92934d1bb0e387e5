/*
 * Each query is remembered with its message before it leaves, and an incoming description counts
 * only if it echoes the serial of a remembered query and comes from where that query went. An
 * accepted description refreshes the one entry of its source address; GetSessions drops the stale
 * entries and copies out the rest. StartSearch has to run before answers are taken in, since
 * OnPeerMessage ignores them while searching_ is false. lock_ guards the magic, the search flag,
 * the entries and the pending queries, and is let go before the pool guard is taken or a message
 * is sent.
 */
#include "network/transport/session/net_session_enum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_socket_address.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session/net_client.h"
#include "network/transport/session/session_registry.h"

namespace {

// A server listens on one of 15 ports, 12 apart, from its configured one.
constexpr uint32_t kCandidatePortStep = 12;
constexpr uint32_t kCandidatePortSpan = 15 * kCandidatePortStep;

// With a queried port of 5000 this accepts 5000, 5012 and so on up to 5168 (offset 168); 5180 is
// offset 180 and already outside. Ports below the queried one never match.
bool OnCandidatePort(uint16_t sessionPort, uint16_t queriedPort) {
  if (sessionPort < queriedPort) return false;
  const uint32_t offset = uint32_t{sessionPort} - queriedPort;
  return offset < kCandidatePortSpan && offset % kCandidatePortStep == 0;
}

}  // namespace

// The range test is written negated so that NaN, which fails both comparisons, also becomes
// midnight. 6.5 gives hour 6 and 29.5 rounded to 30, so "06:30"; 24.0 gives hour 24, which wraps
// to "00:00".
std::string FormatTimeOfDay(float hours) {
  // Outside input: a time that is no hour of a day shows as midnight rather
  // than reaching an integer conversion it would overflow.
  if (!(hours >= 0.0f && hours <= 24.0f)) hours = 0.0f;
  // Rounded to nearest, ties to even, as the processor does by default.
  const float h = std::nearbyint(hours - 0.5f);
  auto hour = static_cast<int>(h);
  auto minute = static_cast<int>(std::nearbyint((hours - h) * 60.0f - 0.5f));
  // A whole hour that rounds down to the even hour below comes out as 60
  // minutes of that hour: carried, so that 7.0 shows as 07:00.
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  minute = std::max(minute, 0);
  if (hour >= 24) hour -= 24;
  // Room for any two numbers, which the optimiser cannot see are hours and
  // minutes.
  char text[24];
  std::snprintf(text, sizeof(text), "%02d:%02d", hour, minute);
  return text;
}

NetSessionEnum::NetSessionEnum(const SessionEnvironment& environment) : services_(environment) {}

// The unregister call stands first in the condition so that it runs even when registered_ is
// false. The second registration is cleared only if that call returned true and Init or
// StartSearch ran on this object.
NetSessionEnum::~NetSessionEnum() {
  // Waits for a running handler: none runs on this object afterwards.
  if (UnregisterSessionEnumerator(this) && registered_) RegisterNetSessionEnum(nullptr);
}

// The service clock is divided by 1000 here, so every stored time and limit in this class is in
// milliseconds.
uint64_t NetSessionEnum::NowMs() const {
  return services_.Now() / 1000;
}

// Does not start a search: answers are still dropped until StartSearch sets searching_.
bool NetSessionEnum::Init(int32_t sessionMagic) {
  {
    std::lock_guard guard(lock_);
    sessionMagic_ = sessionMagic;
  }
  InstallSessionHandlers();
  RegisterSessionEnumerator(this);
  RegisterNetSessionEnum(this);
  registered_ = true;
  return true;
}

bool NetSessionEnum::IsSearching() const {
  std::lock_guard guard(lock_);
  return searching_;
}

// Pending queries stay remembered, so a search started again within the answer window still
// accepts their late answers. ClearSessions drops them as well.
void NetSessionEnum::StopSearch() {
  std::lock_guard guard(lock_);
  searching_ = false;
}

// Sessions already found are kept. False does not end the search: it also comes back when every
// address was skipped because its server was seen a moment ago.
bool NetSessionEnum::StartSearch(const std::string& address, uint16_t port,
                                 const std::vector<SessionSearchAddress>& further) {
  {
    std::lock_guard guard(lock_);
    // Set before the first query leaves, because OnPeerMessage would throw away an answer that
    // arrives while the flag is still false.
    searching_ = true;
  }
  InstallSessionHandlers();
  RegisterSessionEnumerator(this);
  RegisterNetSessionEnum(this);
  registered_ = true;
  Ref<NetPeer> peer;
  {
    const NetworkPoolLockGuard poolGuard;
    peer = GetClientPeer();
  }
  if (!peer) {
    LstF("Error: createPeer failed");
    return false;
  }
  bool sent = false;
  if (!address.empty()) {
    // The results are joined with |= rather than ||, which would skip the remaining queries once
    // one had been sent.
    sent |= QueryHost(address, port);
  } else {
    // Entries carry the address an answer came from, not the broadcast address, so servers found
    // earlier do not hold this query back.
    sent |= QueryIfNeeded(NetAddress{kBroadcastIp, port});
    NetAddress local;
    if (GetLocalHostAddress(local, port)) sent |= QueryIfNeeded(local);
  }
  for (const SessionSearchAddress& next : further) {
    // A search stopped meanwhile ends here, before the next host text is resolved.
    if (!IsSearching()) break;
    sent |= QueryHost(next.host, next.port);
  }
  return sent;
}

bool NetSessionEnum::QueryHost(const std::string& text, uint16_t port) {
  std::string host;
  // The given port is the default that SplitHostPort may replace: "host:5012" with port 5000
  // queries 5012.
  uint16_t hostPort = port;
  SplitHostPort(text, host, hostPort);
  NetAddress resolved;
  if (!ResolveAddress(resolved, host, hostPort)) return false;
  return QueryIfNeeded(resolved);
}

bool NetSessionEnum::QueryIfNeeded(const NetAddress& address) {
  return NeedsQuery(address) && SendQuery(address);
}

bool NetSessionEnum::NeedsQuery(const NetAddress& address) const {
  std::lock_guard guard(lock_);
  // Read under the lock that also covers the writing of lastSeenMs, so with a clock that never
  // runs back the unsigned difference cannot wrap. A server seen 3999 ms ago suppresses the query,
  // one seen 4000 ms ago does not.
  const uint64_t now = NowMs();
  for (const Entry& entry : sessions_) {
    if (entry.address.ip == address.ip && OnCandidatePort(entry.address.port, address.port) &&
        now - entry.lastSeenMs < kRequeryMs) {
      return false;
    }
  }
  return true;
}

// The pool guard and lock_ are taken one after the other, never nested. False means no channel, no
// message or a refused send.
bool NetSessionEnum::SendQuery(const NetAddress& address) {
  Ref<NetChannel> channel;
  {
    const NetworkPoolLockGuard poolGuard;
    if (const Ref<NetPeer> peer = GetClientPeer()) channel = peer->GetDefaultChannel();
  }
  if (!channel) return false;
  int32_t magic = 0;
  {
    std::lock_guard guard(lock_);
    magic = sessionMagic_;
  }
  // Padded to the description's size: servers answer no smaller query.
  const std::vector<uint8_t> body = EncodeSessionQuery(magic, session_size::kPaddedSessionQuery);
  const Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), channel.Get());
  if (!message) return false;
  message->SetFlags(0, session_flags::kSetUp);
  message->SetAddress(address);
  message->setData(body.data(), static_cast<uint32_t>(body.size()));
  {
    // Entered before it leaves: the answer may come before Send returns.
    std::lock_guard guard(lock_);
    const uint64_t now = NowMs();
    ForgetOldQueriesLocked(now);
    if (queries_.size() >= kMaxPendingQueries) queries_.pop_front();
    // The stored reference keeps the message alive, as its serial and send time are read from it
    // when the answer comes.
    queries_.push_back({message, address, now});
  }
  // Called without lock_, so the listener can enter OnPeerMessage while the send is still running.
  return message->Send(false);
}

void NetSessionEnum::ForgetOldQueriesLocked(uint64_t nowMs) {
  // Queries are appended in time order under the lock, so the first one young enough ends the
  // loop. One exactly 15000 ms old is kept.
  while (!queries_.empty() && nowMs - queries_.front().sentMs > kAnswerWindowMs) {
    queries_.pop_front();
  }
}

// The returned pointer refers into queries_ and holds only while the caller keeps lock_ and leaves
// the queue alone. A matched query is not removed, because one broadcast can be answered by many
// servers.
const NetSessionEnum::PendingQuery* NetSessionEnum::MatchQueryLocked(const NetAddress& source,
                                                                     uint32_t serial,
                                                                     uint64_t nowMs) {
  ForgetOldQueriesLocked(nowMs);
  // An echo of zero is refused outright, whatever serial the remembered messages report.
  if (serial == 0) return nullptr;
  for (const PendingQuery& query : queries_) {
    // The serial is given when the listener sends the query, on the thread
    // that delivers the answer.
    if (query.message->GetSerial() != serial) continue;
    const bool sameAddress = query.to == source;
    // A broadcast to port 5000 accepts an answer from any IP, but only from port 5000.
    const bool broadcastPort = query.to.ip == kBroadcastIp && query.to.port == source.port;
    if (sameAddress || broadcastPort) return &query;
  }
  return nullptr;
}

// Compares the whole address, so two servers on one IP with different ports get separate entries.
NetSessionEnum::Entry* NetSessionEnum::FindLocked(const NetAddress& address) {
  for (Entry& entry : sessions_) {
    if (entry.address == address) return &entry;
  }
  return nullptr;
}

// Flags and contents are checked before the lock is taken, so unrelated or malformed messages
// never hold up the main thread.
void NetSessionEnum::OnPeerMessage(NetMessage& message) {
  if ((message.GetFlags() & net_flags::kSessionControl) == 0) return;
  const std::optional<SessionDescription> description =
      DecodeSessionDescription(message.GetData(), message.GetDataSize());
  if (!description) return;
  const NetAddress source = message.GetAddress();
  std::lock_guard guard(lock_);
  if (!searching_) return;
  const uint64_t now = NowMs();
  const PendingQuery* query =
      MatchQueryLocked(source, static_cast<uint32_t>(description->echoedSerial), now);
  if (query == nullptr) return;
  const uint64_t sentAt = query->message->GetTime();
  const uint64_t receivedAt = message.GetTime();
  const auto measured =
      static_cast<int32_t>(sentAt != 0 && receivedAt >= sentAt ? (receivedAt - sentAt) / 1000 : 0);
  Entry* entry = FindLocked(source);
  if (entry == nullptr) {
    // A full table turns away new servers while known ones still refresh; room returns when
    // GetSessions expires an entry.
    if (sessions_.size() >= kMaxSessions) return;
    Entry& added = sessions_.emplace_back();
    added.address = source;
    added.addressText = source.Text();
    added.roundTripMs = measured;
    entry = &added;
  }
  entry->description = *description;
  entry->lastSeenMs = now;
  // Weighs the new measurement one quarter, with 2 added to round to nearest. An old 40 and a new
  // 80 give 202 / 4 = 50; a first answer of 40 gives 162 / 4 and stays 40.
  entry->roundTripMs = (measured + 3 * entry->roundTripMs + 2) / 4;
}

// Silent sessions are counted until GetSessions removes them, so this can exceed the length of the
// next list.
int32_t NetSessionEnum::GetSessionCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(sessions_.size());
}

SessionInfo NetSessionEnum::MakeInfo(const Entry& entry, uint64_t nowMs) {
  const SessionDescription& d = entry.description;
  SessionInfo info;
  info.name = d.name;
  info.address = entry.addressText;
  info.version = d.version;
  info.lowestClientVersion = d.lowestClientVersion;
  info.requiredBuild = d.requiredBuild;
  info.allowedBuild = d.allowedBuild;
  info.maxPlayers = d.maxPlayers;
  info.currentPlayers = d.currentPlayers;
  info.passwordRequired = (d.sessionFlags & session_flag_bits::kPasswordRequired) != 0;
  info.sessionFlag = (d.sessionFlags & session_flag_bits::kSessionFlag) != 0;
  info.textA = d.textA;
  info.textB = d.textB;
  // Character 32 or below gives 0, and 33 or above gives 1.
  info.count = std::clamp(int32_t{d.countCharacter} - 32, 0, 1);
  info.textC = d.textC;
  info.modText = d.modText;
  info.modTextMustMatch = d.modTextMustMatch != 0;
  info.shardText = d.shardText;
  info.valueD = d.valueD;
  info.valueF = d.valueF;
  info.valueG = d.valueG;
  info.valueH = d.valueH;
  info.economyMode = d.economyMode != 0;
  info.serverFlag = d.serverFlag;
  info.timeAcceleration = d.timeAcceleration;
  info.roundTripMs = entry.roundTripMs;
  // Carries the age over to the tick clock: at tick 50000, an entry last seen 3000 ms ago gets
  // 47000.
  info.lastSeenTick = ApplicationTickNow() - static_cast<uint32_t>(nowMs - entry.lastSeenMs);
  info.timeOfDay = FormatTimeOfDay(d.timeOfDay);
  return info;
}

void NetSessionEnum::GetSessions(std::vector<SessionInfo>& sessions) {
  std::lock_guard guard(lock_);
  const uint64_t now = NowMs();
  // Expiry comes before the copy and uses the same time, so no listed session is older than
  // kExpiryMs.
  std::erase_if(sessions_,
                [now](const Entry& entry) { return now - entry.lastSeenMs > kExpiryMs; });
  sessions.clear();
  sessions.reserve(sessions_.size());
  for (const Entry& entry : sessions_) sessions.push_back(MakeInfo(entry, now));
}

std::string NetSessionEnum::FormatAddress(const std::string& host, int port) const {
  return host + ":" + std::to_string(port);
}

void NetSessionEnum::ClearSessions() {
  std::lock_guard guard(lock_);
  searching_ = false;
  sessions_.clear();
  // Without its query, an answer still on its way matches nothing, even if a new search starts at
  // once.
  queries_.clear();
}
