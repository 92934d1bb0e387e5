/*
 * Runs the server half of the session protocol: it answers hellos, session queries and logins on
 * the server peer's default channel, gives each admitted player a channel in users_, and passes
 * user messages both ways. A hello draws a key, the login must bring that key back, and
 * AdmitLocked then turns the source into a player. Joins and leaves gather in created_ and
 * destroyed_ until ProcessSystemMessages reports them, and received messages wait in received_ for
 * ProcessUserMessages. Methods ending in Locked expect lock_ to be held. Locks nest in the order
 * queueLock_, lock_, network pool lock, joinLock_; taking them the other way round can deadlock
 * the listener with the caller.
 */
#include "network/transport/session/net_server.h"


#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_message.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session/session_registry.h"
#include "network/transport/session/session_send.h"
#include "network/transport/session/session_statistics.h"
#include "network/transport/session/session_voice.h"
#include "core/strings/text_match.h"

namespace {

constexpr const char* kReInitDropReason = "re-init no longer supported";
constexpr const char* kReceivedQueueFull = "received queue full";
constexpr uint32_t kLoopbackNet = 127;

bool IsLoopback(const NetAddress& address) {
  return address.ip >> 24 == kLoopbackNet;
}

uint32_t NetworkOrder(uint32_t ip) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(ip >> 24), static_cast<uint8_t>(ip >> 16),
                            static_cast<uint8_t>(ip >> 8), static_cast<uint8_t>(ip)};
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Queues a control body on a channel; false when the pool gave no message
// or the channel refused it.
bool SendOnChannel(NetChannel& channel, const std::vector<uint8_t>& body, uint16_t flags,
                   NetMessageHandler handler = nullptr, uint32_t threshold = 0,
                   void* context = nullptr) {
  const Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), &channel);
  if (!message) return false;
  message->SetFlags(0, flags);
  message->setData(body.data(), static_cast<uint32_t>(body.size()));
  // The callback has to be in place before Send, because the message may go out as soon as it is
  // queued.
  if (handler != nullptr) message->SetCallback(handler, threshold, context);
  return message->Send(true);
}

}  // namespace

// The port is read once, here, and kept for the life of the server. Without a server peer it stays
// 0, which Init takes as the sign that no session can start.
NetServer::NetServer(const SessionEnvironment& environment) : services_(environment) {
  InstallSessionHandlers();
  RegisterSessionServer(this);
  RegisterNetServer(this);
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(false);
  serverPort_ = peer ? peer->GetPort() : 0;
}

NetServer::~NetServer() {
  // After this no handler of the listener reaches the server.
  if (UnregisterSessionServer(this)) RegisterNetServer(nullptr);
  ReleaseVoiceServerPart();
  std::lock_guard guard(lock_);
  if (!users_.empty()) {
    const NetworkPoolLockGuard poolGuard;
    const Ref<NetPool> pool = GetNetPool();
    // Queued messages are cancelled before the channel goes back to the pool. The pool is told
    // about each channel while users_ still holds a reference to it, so the map is cleared only
    // after the loop.
    for (auto& [id, channel] : users_) {
      channel->CancelQueued();
      pool->ReleaseChannel(*channel);
    }
  }
  users_.clear();
  created_.clear();
  destroyed_.clear();
  kicked_.clear();
  GlobalNetMessagePool().Trim();
}

// Fills the session description that queries are answered with and the values that logins are
// checked against. May be called only after the constructor found a port; otherwise it returns
// false and changes nothing.
bool NetServer::Init(const NetServerSettings& settings) {
  if (serverPort_ == 0) {
    LstF("NetServer: no server port could be bound; the session was not started");
    return false;
  }
  std::lock_guard guard(lock_);
  password_ = settings.password;
  passwordRequired_ = !settings.password.empty();
  SessionDescription& d = description_;
  // Starts from a fresh description, so whatever SetCurrentPlayers, SetServerFlag or
  // UpdateSessionDescription stored earlier is lost. Those calls belong after Init.
  d = SessionDescription{};
  // Texts are cut to a fixed length here rather than refused: a name of 300 characters keeps its
  // first 255, a shorter one stays whole.
  d.name = settings.sessionName.substr(0, 255);
  d.version = settings.versions.version;
  d.lowestClientVersion = settings.versions.lowestAccepted;
  d.requiredBuild = settings.versions.third;
  d.allowedBuild = settings.versions.fourth;
  d.maxPlayers = settings.maxPlayers;
  d.sessionFlags = passwordRequired_ ? session_flag_bits::kPasswordRequired : 0;
  d.port = static_cast<uint16_t>(serverPort_);
  d.modText = settings.versions.modText.substr(0, 79);
  d.modTextMustMatch = settings.modTextMustMatch ? 1 : 0;
  d.valueF = settings.valueF;
  d.valueG = settings.valueG;
  d.economyMode = settings.economyMode ? 1 : 0;
  d.shardText = settings.shardText.substr(0, 7);
  d.timeAcceleration = settings.timeAcceleration;
  sessionMagic_ = settings.sessionMagic;
  return true;
}

void NetServer::SetMaxPlayers(int32_t maxPlayers) {
  std::lock_guard guard(lock_);
  description_.maxPlayers = maxPlayers;
}

void NetServer::SetCurrentPlayers(int32_t count) {
  std::lock_guard guard(lock_);
  // Negative counts become 0. The upper bound is applied later, when OnSessionQuery builds an
  // answer.
  description_.currentPlayers = std::max(count, 0);
}

// Replaces both bits at once, so a caller that wants to change one must pass the present value of
// the other. This changes only the advertised description; CheckLoginLocked decides by password_.
void NetServer::SetSessionFlags(bool flag, bool password) {
  std::lock_guard guard(lock_);
  description_.sessionFlags =
      static_cast<uint16_t>((flag ? session_flag_bits::kSessionFlag : 0) |
                            (password ? session_flag_bits::kPasswordRequired : 0));
}

void NetServer::SetServerFlag(uint8_t flag) {
  std::lock_guard guard(lock_);
  description_.serverFlag = flag;
}

void NetServer::SetThirdPersonDisabled(bool disabled) {
  std::lock_guard guard(lock_);
  description_.thirdPersonDisabled = disabled ? 1 : 0;
}

void NetServer::SetBuildCheck(bool check) {
  std::lock_guard guard(lock_);
  buildCheck_ = check;
}

void NetServer::SetTimeOfDaySource(std::function<float()> source) {
  std::lock_guard guard(lock_);
  timeOfDay_ = std::move(source);
}

std::string NetServer::GetSessionName() const {
  std::lock_guard guard(lock_);
  return description_.name;
}

SessionDescription NetServer::GetDescription() const {
  std::lock_guard guard(lock_);
  return description_;
}

int32_t NetServer::PlayerCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(users_.size());
}

// Waits for exactly this count, not for at least this many. The predicate is tested on a wake-up,
// so a count that was reached and left again in between can go unnoticed. AdmitLocked and
// DestroyLocked do the waking; false means the time ran out.
bool NetServer::WaitForPlayerCount(int32_t count, uint64_t timeoutMs) const {
  std::unique_lock guard(lock_);
  return playersChanged_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    return static_cast<int32_t>(users_.size()) == count;
  });
}

uint64_t NetServer::ReInitDropped() const {
  std::lock_guard guard(lock_);
  return reInitDropped_;
}

void NetServer::CancelAllMessages() {
  std::lock_guard guard(lock_);
  for (auto& [id, channel] : users_) channel->CancelQueued();
}

// Returns a counted reference, not a pointer into the map. That lets callers such as
// GetPlayerQueueStats release lock_ and go on using the channel even if the player is destroyed
// meanwhile. An unknown id gives an empty reference.
Ref<NetChannel> NetServer::FindLocked(int32_t id) const {
  const auto found = users_.find(id);
  return found != users_.end() ? found->second : Ref<NetChannel>();
}

Ref<NetChannel> NetServer::GetPlayerChannel(int32_t id) const {
  std::lock_guard guard(lock_);
  return FindLocked(id);
}

ChannelQueueStats NetServer::GetPlayerQueueStats(int32_t id) const {
  const Ref<NetChannel> channel = GetPlayerChannel(id);
  return channel ? channel->GetQueueStats() : ChannelQueueStats{};
}

// More than a query: a player whose channel is lost is destroyed here, after the figures were
// read. The call still returns true with those last figures, and the leave is reported through the
// system messages. The host's own player is exempt and stays even with a lost channel.
bool NetServer::GetPlayerLatency(int32_t id, uint32_t& latency, uint32_t& bandwidth) {
  std::lock_guard guard(lock_);
  const Ref<NetChannel> channel = FindLocked(id);
  if (!channel) return false;
  latency = channel->GetLatency(nullptr, nullptr) / 1000;
  bandwidth = channel->GetBandwidth(nullptr);
  if (id != hostPlayerId_ && channel->IsLost()) DestroyLocked(id);
  return true;
}

int32_t NetServer::GetMaxBandwidth() const {
  return NetTunables().maxBandwidth;
}

// Reads the whole set of tunables, changes one value and applies the set again, so the other
// values stay as they are. The tunables are not a member of this server.
void NetServer::SetMaxBandwidth(int32_t bandwidth) {
  NetTransportConfig config = NetTunables();
  config.maxBandwidth = bandwidth;
  NetTransportConfig::Apply(config);
}

void NetServer::UpdateTransportConfig(const ParamEntry& entry) {
  NetTransportConfig config;
  NetTransportConfig::Load(config, entry);
  UpdateTransportConfig(config);
}

void NetServer::UpdateTransportConfig(const NetTransportConfig& config) {
  std::lock_guard guard(lock_);
  // The config is handed over through a player's channel, so without a player the call does
  // nothing and the config is not kept for later.
  if (users_.empty()) return;
  users_.begin()->second->SetTransportConfig(config);
}

// Answers in seconds from microsecond stamps: a last receipt 2500000 before now gives 2.5. An
// unknown player gives 1.0, which a caller cannot tell from a real second of silence.
float NetServer::GetTimeSinceLastReceive(int32_t id) const {
  const Ref<NetChannel> channel = GetPlayerChannel(id);
  if (!channel) return 1.0f;
  const uint64_t last = channel->GetLastReceiveTime();
  const uint64_t now = services_.Now();
  // The stamps are unsigned, so a receipt stamped later than now would wrap to an enormous age; it
  // counts as 0 instead.
  return last > now ? 0.0f : static_cast<float>(static_cast<double>(now - last) * 1e-6);
}

void NetServer::UpdateSessionDescription(int32_t valueD, const std::string& textA,
                                         const std::string& textB, int32_t count,
                                         const std::string& textC, int32_t valueH, int32_t valueG) {
  std::lock_guard guard(lock_);
  description_.valueD = valueD;
  description_.textA = textA.substr(0, 7);
  // The count travels as one character offset by 32: 0 becomes 32, a space, and 5 becomes 37. It
  // must lie between 0 and 223, since 224 would already wrap the byte to 0.
  description_.countCharacter = static_cast<uint8_t>(32 + count);
  description_.textB = textB.substr(0, 38);
  description_.textC = textC.substr(0, 15);
  description_.valueH = valueH;
  description_.valueG = valueG;
}

// Only starts the removal. The player stays in users_ until the kick message is reported sent and
// ProcessSystemMessages or Stop carries out the destroy.
void NetServer::KickOff(int32_t id, int32_t reason, const std::string& text) {
  std::lock_guard guard(lock_);
  const Ref<NetChannel> channel = FindLocked(id);
  if (!channel) {
    LstF("NetServer::KickOff: player=%d - !users.get", id);
    return;
  }
  SendKickLocked(id, *channel, reason, text);
}

void NetServer::SendKickLocked(int32_t id, NetChannel& channel, int32_t reason,
                               const std::string& text) {
  // Whatever still waits for this player is dropped first, so that the kick does not stand behind
  // it in the queue.
  channel.CancelQueued();
  // The context carries the id; the handler checks that the id still names
  // this channel before anything is destroyed.
  void* context = reinterpret_cast<void*>(static_cast<intptr_t>(id));
  SendOnChannel(channel, EncodeKick({reason, text}), session_flags::kOnChannel, &KickSentHandler,
                net_message_state::kSent, context);
}

// Notes the kick for later instead of destroying the player on the spot. A pair that is already
// noted is not added again. The channel pointer serves only as an identity to compare and is never
// followed.
void NetServer::OnKickSent(int32_t id, const NetMessageChannel* channel) {
  std::lock_guard guard(lock_);
  for (const auto& entry : kicked_) {
    if (entry.first == id && entry.second == channel) return;
  }
  kicked_.emplace_back(id, channel);
}

void NetServer::RunQueuedDestroysLocked() {
  const auto kicked = std::move(kicked_);
  // A vector that was moved from is valid but its content is unspecified, so it is emptied
  // explicitly.
  kicked_.clear();
  for (const auto& [id, channel] : kicked) {
    // An id can pass to another client between the kick and this point. If player 7 was kicked on
    // one channel and 7 now names a different channel, the pointers differ and the newcomer stays.
    const Ref<NetChannel> current = FindLocked(id);
    if (current && static_cast<const NetMessageChannel*>(current.Get()) == channel)
      DestroyLocked(id);
  }
}

void NetServer::SendQueueUpdate(int32_t id, int32_t position) {
  std::lock_guard guard(lock_);
  const Ref<NetChannel> channel = FindLocked(id);
  if (!channel) {
    LstF("NetServer::SendQueueUpdate: player=%d - !users.get", id);
    return;
  }
  SendOnChannel(*channel, EncodeQueueUpdate(position), session_flags::kSetUp);
}

// `time` goes in and out. When the player has sent a queue-alive message, it is overwritten with
// the time of the latest one; otherwise the caller's own value is the start of the waiting time. A
// latest message with a nonzero flag means not alive, however recent it is.
bool NetServer::IsQueuedPlayerAlive(int32_t id, uint64_t& time) const {
  std::lock_guard guard(lock_);
  const uint64_t now = services_.Now();
  const auto found = queueAlive_.find(id);
  if (found != queueAlive_.end()) {
    time = found->second.time;
    return found->second.flag == 0 && now - time <= kQueueAliveTimeout;
  }
  // A caller's start time may lie ahead of now; the first test keeps the unsigned difference from
  // wrapping and counts such a player as alive.
  return now < time || now - time <= kQueueAliveTimeout;
}

void NetServer::SetLocked(bool locked) {
  std::lock_guard guard(lock_);
  locked_ = locked;
}

void NetServer::SetQueueFull(bool full) {
  std::lock_guard guard(lock_);
  queueFull_ = full;
}

bool NetServer::IsLocked() const {
  std::lock_guard guard(lock_);
  return locked_;
}

void NetServer::CancelPlayerMessages(int32_t id) {
  std::lock_guard guard(lock_);
  const Ref<NetChannel> channel = FindLocked(id);
  if (!channel) {
    LstF("NetServer::CancelPlayerMessages: player=%d - !users.get", id);
    return;
  }
  channel->CancelQueued();
}

void NetServer::finishDestroyPlayer(int32_t id) {
  std::lock_guard guard(lock_);
  DestroyLocked(id);
}

// The common way out for every player removed while the server runs: it clears the id from users_,
// joins_, queueAlive_ and the host mark, then gives the channel back. It erases from users_, so a
// caller looping over that map must stop right after the call, as OnChannelMessage and
// DestroyFlooder do.
void NetServer::DestroyLocked(int32_t id) {
  const auto found = users_.find(id);
  if (found == users_.end()) {
    LstF("NetServer::finishDestroyPlayer(%d): users.get failed", id);
    return;
  }
  // Takes the reference out before the entry is erased; the address and the channel itself are
  // still needed below.
  const Ref<NetChannel> channel = std::move(found->second);
  users_.erase(found);
  playersChanged_.notify_all();
  {
    std::lock_guard joinGuard(joinLock_);
    joins_.erase(channel->GetRemoteAddress().Key());
  }
  queueAlive_.erase(id);
  if (hostPlayerId_ == id) hostPlayerId_ = kNoPlayer;
  {
    const NetworkPoolLockGuard poolGuard;
    GetNetPool()->ReleaseChannel(*channel);
  }
  // A player whose creation was never reported is not reported as destroyed either: the pending
  // entry is removed and the function returns before destroyed_ is touched. The callbacks
  // therefore see no leave for an id they were never told of.
  for (auto it = created_.begin(); it != created_.end(); ++it) {
    if (it->id != id) continue;
    LstF("NetServer::finishDestroyPlayer(%d): DESTROY immediately after CREATE, both cancelled",
         id);
    created_.erase(it);
    return;
  }
  destroyed_.push_back(id);
}

bool NetServer::GetServerAddressText(std::string& text) const {
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(true);
  if (!peer) return false;
  const NetAddress local = peer->GetLocalAddress();
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%u.%u.%u.%u:%u", local.ip >> 24, local.ip >> 16 & 0xFF,
                local.ip >> 8 & 0xFF, local.ip & 0xFF, static_cast<unsigned>(serverPort_));
  text = buffer;
  return true;
}

NetAddress NetServer::GetServerAddress() const {
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(true);
  NetAddress address = peer ? peer->GetLocalAddress() : NetAddress{};
  address.port = static_cast<uint16_t>(serverPort_);
  return address;
}

bool NetServer::GetPlayerAddress(int32_t id, NetAddress& address) const {
  const Ref<NetChannel> channel = GetPlayerChannel(id);
  if (!channel) return false;
  address = channel->GetRemoteAddress();
  return true;
}

// Reports what has gathered since the last call. Both callbacks run with lock_ held, so a slow one
// holds up the listener's handlers, which need the same lock.
void NetServer::ProcessSystemMessages(const CreateCallback& onCreate,
                                      const DestroyCallback& onDestroy) {
  std::lock_guard guard(lock_);
  RunQueuedDestroysLocked();
  // Leaves are reported before joins because a freed id may be given out again before this runs.
  // With id 7 in both lists, the old player 7 must be removed first; the other order would remove
  // the new one.
  for (const int32_t id : destroyed_) {
    RemoveVoicePlayer(id);
    if (onDestroy) onDestroy(id);
  }
  destroyed_.clear();
  for (const CreatedPlayer& player : created_) {
    if (onCreate) onCreate(player);
  }
  created_.clear();
}

void NetServer::ClearSystemMessages() {
  std::lock_guard guard(lock_);
  created_.clear();
  destroyed_.clear();
}

std::string NetServer::GetStatistics(int32_t id) const {
  std::lock_guard guard(lock_);
  const Ref<NetChannel> channel = FindLocked(id);
  if (!channel) {
    char line[48];
    std::snprintf(line, sizeof(line), "Unknown player ID = %d", id);
    return line;
  }
  return FormatChannelStatistics(*channel);
}

size_t NetServer::ReleaseUnusedMessages() {
  return GlobalNetMessagePool().Trim();
}

// Kicks everyone and allows the messages kStopWait to go. Turning accepting_ off makes the server
// ignore further hellos, session queries and queue-alive messages. Players whose kick was not
// reported sent in that time keep their entry in users_.
void NetServer::Stop() {
  {
    std::lock_guard guard(lock_);
    accepting_ = false;
    for (auto& [id, channel] : users_)
      SendKickLocked(id, *channel, kick_reason::kServerStopped, {});
  }
  // The wait runs with lock_ released, since OnKickSent needs it to note the kicks that
  // RunQueuedDestroysLocked then acts on.
  services_.Wait(kStopWait);
  std::lock_guard guard(lock_);
  RunQueuedDestroysLocked();
}

bool NetServer::AccountPlayerTraffic(int32_t id, uint32_t bytes) {
  const Ref<NetChannel> channel = GetPlayerChannel(id);
  if (!channel) return false;
  channel->AccountSent(bytes);
  return true;
}

std::optional<uint32_t> NetServer::LoginKeyFor(const NetAddress& source) {
  std::lock_guard guard(lock_);
  return loginKeys_.KeyFor(source, services_.Now());
}

// True from the moment the player is destroyed until ProcessSystemMessages has reported it or
// ClearSystemMessages has dropped the entry.
bool NetServer::IsPlayerLeaving(int32_t id) const {
  std::lock_guard guard(lock_);
  return std::find(destroyed_.begin(), destroyed_.end(), id) != destroyed_.end();
}

int32_t NetServer::FindPlayerByChannel(const NetChannel* channel) const {
  if (channel == nullptr) return kNoPlayer;
  std::lock_guard guard(lock_);
  for (const auto& [id, held] : users_) {
    if (held.Get() == channel) return id;
  }
  return kNoPlayer;
}

// Sends to a source that has no channel of its own, through the server peer's default channel with
// the target set on the message. Without a peer, a channel or a message it gives up silently, and
// the other side has to ask again.
void NetServer::SendToAddress(const std::vector<uint8_t>& body, const NetAddress& to,
                              uint16_t flags) {
  Ref<NetChannel> channel;
  {
    const NetworkPoolLockGuard poolGuard;
    const Ref<NetPeer> peer = GetServerPeer(false);
    if (peer) channel = peer->GetDefaultChannel();
  }
  if (!channel) return;
  const Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), channel.Get());
  if (!message) return;
  message->SetFlags(0, flags);
  message->SetAddress(to);
  message->setData(body.data(), static_cast<uint32_t>(body.size()));
  message->Send(true);
}

// Entry point for what arrives outside a player's channel. Messages without the session control
// flag, and those with a magic not listed here, are dropped without an answer.
void NetServer::OnConnection(NetMessage& message) {
  const uint32_t size = message.GetDataSize();
  if ((message.GetFlags() & net_flags::kSessionControl) == 0) return;
  const std::optional<uint32_t> magic = ControlMagic(message.GetData(), size);
  if (!magic) return;
  const NetAddress source = message.GetAddress();
  switch (*magic) {
    case session_magic::kHello:
      OnHello(message, source);
      break;
    case session_magic::kLogin:
      OnLogin(message, source);
      break;
    case session_magic::kReInit:
      OnReInit(source);
      break;
    case session_magic::kQueueAlive:
      OnQueueAlive(message, source);
      break;
    case session_magic::kSessionQuery:
      OnSessionQuery(message, source);
      break;
    default:
      break;
  }
}

// First step of the handshake: gives the source a login key. Every refusal is silent, be it a
// foreign session magic, an address locked out after wrong passwords or a stopped server. The key
// is drawn under lock_, but the reply is sent after it is released.
void NetServer::OnHello(const NetMessage& message, const NetAddress& source) {
  const std::optional<HelloRecord> hello = DecodeHello(message.GetData(), message.GetDataSize());
  if (!hello || !IsAnswerableSource(source)) return;
  std::optional<uint32_t> key;
  {
    std::lock_guard guard(lock_);
    if (!accepting_ || hello->sessionMagic != sessionMagic_) return;
    const uint64_t now = services_.Now();
    if (lockout_.IsLocked(source.ip, now)) return;
    key = loginKeys_.KeyFor(source, now);
  }
  if (key) SendToAddress(EncodeHelloReply(*key), source, session_flags::kSetUp);
}

void NetServer::OnReInit(const NetAddress& source) {
  std::lock_guard guard(lock_);
  ++reInitDropped_;
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(false);
  if (NetDropCounters* counters = peer ? peer->GetDropCounters() : nullptr) {
    counters->Count(DropSource::FromAddress(source), kReInitDropReason);
  }
}

void NetServer::OnQueueAlive(const NetMessage& message, const NetAddress& source) {
  const std::optional<QueueAliveRecord> alive =
      DecodeQueueAlive(message.GetData(), message.GetDataSize());
  if (!alive) return;
  std::lock_guard guard(lock_);
  if (!accepting_) return;
  const Ref<NetChannel> channel = FindLocked(alive->playerId);
  // The player id comes from the message body, so it counts only when the sender's address is that
  // of the player's channel. Otherwise one client could keep another's place in the queue alive.
  if (!channel || !(channel->GetRemoteAddress() == source)) return;
  queueAlive_[alive->playerId] = QueueAlive{alive->flag, services_.Now()};
}

void NetServer::OnSessionQuery(const NetMessage& message, const NetAddress& source) {
  if (message.GetDataSize() < session_size::kPaddedSessionQuery) return;
  const std::optional<int32_t> magic = DecodeSessionQuery(message.GetData(), message.GetDataSize());
  if (!magic || !IsAnswerableSource(source)) return;
  std::vector<uint8_t> body;
  {
    std::lock_guard guard(lock_);
    if (!accepting_ || *magic != sessionMagic_) return;
    // The limiter comes after the magic check, so queries meant for another session do not use up
    // the allowance of their address.
    if (!queryLimiter_.Allow(source.ip, services_.Now())) return;
    SessionDescription answer = description_;
    answer.echoedSerial = static_cast<int32_t>(message.GetSerial());
    answer.timeOfDay = timeOfDay_ ? timeOfDay_() : 0.0f;
    // A dedicated server does not count its own client as a free place.
    answer.maxPlayers = description_.maxPlayers - 1;
    // With maxPlayers 64 the answer offers 63 places, and a current count of 70 is reported as 63.
    // With maxPlayers 0 the offer is -1; the inner max raises the upper bound to 0, because
    // std::clamp needs a bound not below the lower one.
    answer.currentPlayers =
        std::clamp(description_.currentPlayers, 0, std::max(answer.maxPlayers, 0));
    body = EncodeSessionDescription(answer);
  }
  SendToAddress(body, source, session_flags::kSetUp);
}

// Versions and mod text are compared before the password, so an incompatible client gets
// kVersionMismatch and no wrong password is recorded against its address.
int32_t NetServer::CheckLoginLocked(const LoginRecord& login, const NetAddress&, uint64_t) {
  if (buildCheck_ && login.buildNumber != kSessionBuildNumber)
    return login_result::kVersionMismatch;
  if (login.clientVersion < description_.lowestClientVersion) return login_result::kVersionMismatch;
  if (description_.version < login.lowestServerVersion) return login_result::kVersionMismatch;
  if (description_.modTextMustMatch != 0 &&
      !EqualsIgnoringAsciiCase(login.modText, description_.modText)) {
    return login_result::kVersionMismatch;
  }
  if (!password_.empty()) {
    // The password itself is not in the login. Both sides derive a proof from the password, the
    // login key and the session magic, so a proof made for one key does not fit another.
    PasswordProof expected;
    if (!LoginPasswordProof(password_, login.loginKey, sessionMagic_, expected) ||
        !ProofsEqual(expected, login.passwordProof)) {
      return login_result::kWrongPassword;
    }
  }
  return login_result::kAccepted;
}

// Second step of the handshake. A locked-out address, a key that was not given to this source or a
// foreign id base gets no answer at all; a failed version or password check gets a reply with the
// reason.
void NetServer::OnLogin(const NetMessage& message, const NetAddress& source) {
  const std::optional<LoginRecord> login = DecodeLogin(message.GetData(), message.GetDataSize());
  if (!login || !IsAnswerableSource(source)) return;
  LoginReplyRecord reply;
  Ref<NetChannel> channel;
  {
    std::lock_guard guard(lock_);
    const uint64_t now = services_.Now();
    if (lockout_.IsLocked(source.ip, now)) return;
    // A key stays valid after a login: a repeated login of a player meets
    // the rules of AdmitLocked, and a source without a player logs in anew.
    if (!loginKeys_.Accepts(source, login->loginKey, now)) return;
    // Ids are signed: a base whose range would pass the largest id is as
    // foreign as one below the network players'.
    if (login->sessionMagic != sessionMagic_ || login->playerIdBase < kFirstNetworkPlayerId ||
        login->playerIdBase > INT32_MAX - (kPlayerIdRange - 1)) {
      return;
    }
    reply.result = CheckLoginLocked(*login, source, now);
    if (reply.result == login_result::kWrongPassword) lockout_.RecordWrongPassword(source.ip, now);
    if (reply.result == login_result::kAccepted && !AdmitLocked(*login, source, reply, channel)) {
      return;
    }
  }
  // An accepted player gets the reply guaranteed on the new channel. A refused source has no such
  // channel, so its reply goes unsequenced through the default one.
  if (channel) {
    SendOnChannel(*channel, EncodeLoginReply(reply), session_flags::kGuaranteedOnChannel);
    channel->StartLatencyMeasurement();
  } else {
    SendToAddress(EncodeLoginReply(reply), source, session_flags::kUnsequenced);
  }
}

// Makes a player of a login that passed the checks. False means that nothing is to be sent; true
// means that `reply` holds the answer, which may still be a refusal. `channel` is set only when
// the player was admitted.
bool NetServer::AdmitLocked(const LoginRecord& login, const NetAddress& source,
                            LoginReplyRecord& reply, Ref<NetChannel>& channel) {
  const int32_t base = login.playerIdBase;
  // The range includes both ends: with a range of 4, base 100 would cover ids 100 to 103. OnLogin
  // has already made sure that this sum does not overflow.
  const int32_t last = base + (kPlayerIdRange - 1);
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(false);
  if (const Ref<NetChannel> existing = peer ? peer->FindChannel(source) : Ref<NetChannel>()) {
    for (int32_t id = base; id <= last; ++id) {
      // The same client asking again for what it has: nothing to answer.
      if (FindLocked(id).Get() == existing.Get()) return false;
    }
    // A new login from the address of a player: that player is gone.
    const int32_t old = FindPlayerByChannel(existing.Get());
    if (old != kNoPlayer) {
      DestroyLocked(old);
    } else {
      // A channel to this address that belongs to no player is released too, so that a new one can
      // be made for the same source.
      GetNetPool()->ReleaseChannel(*existing);
    }
  }
  // Looks for the first free id of the range. The search stops at the last id without knowing
  // whether that one is free, which is why the count is tested once more below.
  int32_t id = base;
  while (id < last && users_.count(id) != 0) ++id;
  reply.playerId = id;
  if (users_.count(id) != 0 || locked_ || queueFull_ || description_.maxPlayers == 0) {
    reply.result = login_result::kNoFreeId;
    return true;
  }
  channel = peer ? GetNetPool()->createChannel(source, peer.Get()) : Ref<NetChannel>();
  if (!channel) {
    LstF("NetServer: createChannel() failed => cannot insert a new player");
    reply.result = login_result::kFailed;
    return true;
  }
  users_[id] = channel;
  playersChanged_.notify_all();
  CreatedPlayer player;
  player.id = id;
  // Only a client on this machine can be the host's own.
  player.hostFlag = login.hostFlag != 0 && IsLoopback(source) ? 1 : 0;
  player.ipNetworkOrder = NetworkOrder(source.ip);
  player.name = login.playerName.substr(0, kNameLength);
  player.modText = login.modText.substr(0, 79);
  if (player.hostFlag != 0) hostPlayerId_ = id;
  if (player.name != login.playerName) {
    LstF("NetServer: name of a new player is too long => truncating to '%s'",
         PrintableText(player.name).c_str());
  }
  created_.push_back(std::move(player));
  AddVoicePlayer(id);
  lockout_.RecordSuccess(source.ip);
  {
    // Replaces any record left under this address, so parts of an earlier player's split message
    // cannot mix with those of the new one.
    std::lock_guard joinGuard(joinLock_);
    joins_[source.Key()] = JoinRecord{};
  }
  // Set only now that users_ and joins_ know the player. A split part handled earlier would find
  // no join record and be dropped.
  channel->SetReceiveHandler(&ServerPlayerChannelHandler, nullptr);
  reply.result = login_result::kAccepted;
  return true;
}

void NetServer::OnChannelMessage(NetMessage& message) {
  const uint16_t flags = message.GetFlags();
  if (message.GetDataSize() == 0 || (flags & net_flags::kIgnored) != 0) return;
  // User messages are passed on before lock_ is taken: OnUserMessage takes queueLock_ first and
  // may take lock_ inside it.
  if ((flags & net_flags::kSessionControl) == 0) {
    OnUserMessage(message);
    return;
  }
  if (ControlMagic(message.GetData(), message.GetDataSize()) != session_magic::kDestroyPlayer)
    return;
  std::lock_guard guard(lock_);
  const NetMessageChannel* from = message.GetChannel();
  // The leaving player is found by the channel the message came on, not by an id in its body, so a
  // client can only sign itself off.
  for (const auto& [id, channel] : users_) {
    if (static_cast<const NetMessageChannel*>(channel.Get()) != from) continue;
    DestroyLocked(id);
    return;
  }
  LstF("No player found for channel %p - MAGIC_DESTROY_PLAYER message ignored",
       static_cast<const void*>(from));
}

// Queues a received message, joining split ones first. Parts are collected in the sender's join
// record, and nothing reaches the queue until the last missing part has completed the message.
void NetServer::OnUserMessage(NetMessage& message) {
  const NetAddress source = message.GetAddress();
  std::lock_guard queueGuard(queueLock_);
  Ref<NetMessage> whole(&message);
  if ((message.GetFlags() & net_flags::kSplitPart) != 0) {
    JoinOutcome outcome;
    {
      std::lock_guard joinGuard(joinLock_);
      const auto record = joins_.find(source.Key());
      if (record == joins_.end()) {
        outcome.drops.push_back(join_drop::kNoSender);
      } else {
        outcome = record->second.Add(message, joinLimits_);
      }
    }
    for (const char* reason : outcome.drops) CountDrop(source, reason);
    // Replaces the part with the joined message, or with null while parts are still missing or
    // when the part was dropped.
    whole = std::move(outcome.joined);
    if (!whole) return;
  }
  // A refused insert means that this sender has too much waiting. The message is counted as
  // dropped and the sender loses its player, so one client cannot fill the queue for the others.
  if (received_.Insert(std::move(whole))) return;
  CountDrop(source, kReceivedQueueFull);
  DestroyFlooder(message.GetChannel());
}

// Expects queueLock_ to be held, since it edits received_. The sender's waiting messages go first;
// without a player they could no longer be delivered.
void NetServer::DestroyFlooder(const NetMessageChannel* channel) {
  received_.RemoveFrom(channel);
  std::lock_guard guard(lock_);
  for (const auto& [id, held] : users_) {
    if (static_cast<const NetMessageChannel*>(held.Get()) != channel) continue;
    LstF(
        "NetServer: player %d has more than %zu received messages or %zu bytes waiting => "
        "player destroyed",
        id, ReceivedQueue::kMaxMessagesPerSender, ReceivedQueue::kMaxBytesPerSender);
    DestroyLocked(id);
    return;
  }
}

void NetServer::CountDrop(const NetAddress& source, const char* reason) {
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(false);
  if (NetDropCounters* counters = peer ? peer->GetDropCounters() : nullptr) {
    counters->Count(DropSource::FromAddress(source), reason);
  }
}

// Queues a message for one player, or for all when `to` is 0. For all, the returned message and
// `messageId` belong to the last player who took it. When nothing was queued, the result is null
// and `messageId` keeps its old value.
Ref<NetMessage> NetServer::SendMsg(int32_t to, const void* data, int32_t size, int32_t* messageId,
                                   int32_t flags) {
  if (data == nullptr || size <= 0) {
    LstF("NetServer: trying to send empty message to %d", to);
    return {};
  }
  int64_t largest = 0;
  {
    const NetworkPoolLockGuard poolGuard;
    const Ref<NetPeer> peer = GetServerPeer(true);
    if (peer) largest = peer->GetMaxDataSize();
  }
  if (largest <= 0) {
    // Without a largest body nothing could be split or sent.
    LstF("NetServer: no server peer => message to %d not sent", to);
    return {};
  }
  const bool guaranteed = (flags & session_send_flag::kGuaranteed) != 0;
  const bool urgent = (flags & session_send_flag::kUrgent) != 0;
  // Only a guaranteed message to a single player may exceed the largest body, because only that
  // kind is split. With a largest body of 1000, 3000 guaranteed bytes to one player pass, while
  // the same to everyone is refused.
  if ((!guaranteed || to == 0) && size > largest) {
    LstF(
        "NetServer: trying to send too large non-guaranteed message (%d bytes long, max %d "
        "allowed)",
        size, static_cast<int32_t>(largest));
    return {};
  }
  SessionSend send;
  send.data = static_cast<const uint8_t*>(data);
  send.size = static_cast<uint32_t>(size);
  send.maxBody = static_cast<uint32_t>(largest);
  send.header = static_cast<uint16_t>((guaranteed ? net_flags::kGuaranteed : 0) |
                                      (urgent ? net_flags::kUrgent : 0));
  send.urgentQueue = urgent;
  const bool notify = (flags & session_send_flag::kNotify) != 0;
  // A plain message is always reported, so that its expiry is known.
  send.notify = notify || send.header == 0 ? &sent_ : nullptr;
  send.lifetime = send.header == 0 ? kPlainMessageLifetime : 0;

  std::unique_lock guard(lock_);
  Ref<NetMessage> last;
  SessionSendResult result = SessionSendResult::kQueued;
  if (to == 0) {
    for (const auto& [id, channel] : users_) {
      Ref<NetMessage> sent = QueueSessionMessage(*channel, send, result);
      if (sent) {
        last = std::move(sent);
      } else if (result == SessionSendResult::kNoMessage) {
        guard.unlock();
        LstF("NetServer: pool()->newMessage failed when sending to %d", 0);
        return {};
      } else {
        LstF("NetServer: the channel of player %d refused a message => not sent to it", id);
      }
    }
  } else {
    const Ref<NetChannel> channel = FindLocked(to);
    if (!channel) {
      // A player who left since the caller last read the system messages:
      // what is meant for him has nowhere to go, and that is no fault.
      if (std::find(destroyed_.begin(), destroyed_.end(), to) != destroyed_.end()) return {};
      LstF("NetServer::SendMsg: cannot find channel #%d, users.card=%u", to,
           static_cast<unsigned>(users_.size()));
      LstF("NetServer: users.get failed when sending to %d", to);
      return {};
    }
    last = QueueSessionMessage(*channel, send, result);
    if (!last) {
      guard.unlock();
      if (result == SessionSendResult::kNoMessage) {
        LstF("NetServer: pool()->newMessage failed when sending to %d", to);
      } else {
        LstF("NetServer: the channel of player %d refused a message => not sent", to);
      }
      return {};
    }
  }
  if (last && messageId != nullptr) *messageId = SessionMessageId(*last);
  return last;
}

bool NetServer::SendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                        int32_t flags) {
  // The other overload takes a signed 32-bit size; a larger buffer would turn into a wrong or
  // negative one in the cast.
  if (buffer.size() > static_cast<size_t>(INT32_MAX)) return false;
  return SendMsg(to, buffer.data(), static_cast<int32_t>(buffer.size()), &messageId, flags) !=
         nullptr;
}

// Runs until the queue is empty, including messages that arrive during the callbacks. The queue is
// locked only to take one message out, so the listener can go on inserting meanwhile.
void NetServer::ProcessUserMessages(const UserMessageCallback& callback) {
  if (!callback) return;
  for (;;) {
    Ref<NetMessage> message;
    {
      std::lock_guard queueGuard(queueLock_);
      message = received_.PopFront();
    }
    if (!message) return;
    DeliverUserMessage(callback, message);
  }
}

// Takes one batch under the lock and delivers just that; what arrives during the callbacks waits
// for the next call. This bounds the work that one call can do.
void NetServer::ProcessUserMessages(const UserMessageCallback& callback, size_t perPlayer) {
  if (!callback) return;
  std::vector<Ref<NetMessage>> batch;
  {
    std::lock_guard queueGuard(queueLock_);
    batch = received_.TakeBatch(perPlayer);
  }
  for (Ref<NetMessage>& message : batch) DeliverUserMessage(callback, message);
}

// Finds the player by channel anew for each message, as the callback for an earlier one may have
// changed users_. The callback itself runs with no lock of this function held, so it can send or
// kick.
void NetServer::DeliverUserMessage(const UserMessageCallback& callback,
                                   Ref<NetMessage>& message) {
  int32_t id = kNoPlayer;
  {
    // A player the callback kicked or dropped is gone for its later messages.
    std::lock_guard guard(lock_);
    for (const auto& [player, channel] : users_) {
      if (static_cast<const NetMessageChannel*>(channel.Get()) != message->GetChannel()) continue;
      id = player;
      break;
    }
  }
  if (id == kNoPlayer) {
    LstF("No player found for channel %p - message ignored",
         static_cast<const void*>(message->GetChannel()));
    return;
  }
  callback(id, message->GetData(), message->GetDataSize());
  // Handed back at once: a large joined message would otherwise wait for
  // the pool's collection.
  GlobalNetMessagePool().Recycle(message);
}

void NetServer::ClearReceivedMessages() {
  std::lock_guard queueGuard(queueLock_);
  received_.Clear();
}

size_t NetServer::ReceivedMessageCount() const {
  std::lock_guard queueGuard(queueLock_);
  return received_.Size();
}

void NetServer::ProcessSentNotifications(const SentNotifications::Callback& callback) {
  sent_.Process(callback);
}

void NetServer::ClearSentNotifications() {
  sent_.Clear();
}

void NetServer::SetMaxJoinedSize(size_t bytes) {
  // joinLimits_ is read by OnUserMessage under this same lock, so a new limit applies from the
  // next split part on.
  std::lock_guard joinGuard(joinLock_);
  joinLimits_.maxJoinedSize = bytes;
}
