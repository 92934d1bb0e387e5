/*
 * Runs the client's side of a session over one channel to the server. Connect creates the channel
 * and polls through the hello and login exchange, while the message handlers store the server's
 * answers under lock_ for it to find. User messages take another path: they are joined if split,
 * queued under queueLock_ and handed out by ProcessUserMessages. Where locks nest, queueLock_
 * comes first, then the network pool lock, then lock_. A client uses either the shared client peer
 * or one of its own, which decides how handlers reach it and what the destructor releases.
 */
#include "network/transport/session/net_client.h"

#include <climits>
#include <cstdlib>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_message.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_socket_address.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session/session_registry.h"
#include "network/transport/session/session_send.h"
#include "network/transport/session/session_statistics.h"

namespace {

// Keeps the low 31 bits of the clock, so the value fits an int32_t without turning negative.
constexpr uint64_t kIdBaseMask = 0x7FFFFFFF;

// A `then` ahead of `now` gives 0, where the unsigned difference would wrap. The difference is
// scaled in double before it is narrowed to float: 2,500,000 gives 2.5.
float SecondsSince(uint64_t then, uint64_t now) {
  return then > now ? 0.0f : static_cast<float>(static_cast<double>(now - then) * 1e-6);
}

// The own peer's default channel and the channel on it reach their client
// directly: the client closes the peer, joining its listener, before it
// goes.
uint32_t OwnPeerHandler(NetMessage& message, uint32_t, void* context) {
  static_cast<NetClient*>(context)->OnPeerMessage(message);
  return net_message_state::kReceived;
}

uint32_t OwnChannelHandler(NetMessage& message, uint32_t, void* context) {
  static_cast<NetClient*>(context)->OnChannelMessage(message);
  return net_message_state::kReceived;
}

}  // namespace

// Splits at the last colon. `port` is written only for a whole decimal number up to 65535, so the
// caller's default survives otherwise: "host:2302" gives 2302, while "host" and "host:99999" both
// leave the port as it was, the latter still losing its suffix.
void SplitHostPort(const std::string& text, std::string& host, uint16_t& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    host = text;
    return;
  }
  host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, 10);
  if (!digits.empty() && end != nullptr && *end == '\0' && value <= 0xFFFF) {
    port = static_cast<uint16_t>(value);
  }
}

NetClient::NetClient(const SessionEnvironment& environment, NetClientPeer peer)
    : services_(environment), peerKind_(peer), activity_(services_.Now()) {
  InstallSessionHandlers();
  // A client with its own peer is passed to its handlers as their context, so it needs no entry in
  // the registry.
  if (peerKind_ == NetClientPeer::kOwn) return;
  RegisterSessionClient(this);
  RegisterNetClient(this);
}

// Sends the goodbye first, while the channel is still there, then takes the references out under
// lock_ and releases them without it. Releasing under lock_ would reverse the lock order and could
// block a handler that needs lock_ while the listener is being joined.
NetClient::~NetClient() {
  Disconnect();
  // The global client pointer is cleared only if this client was the registered one.
  if (peerKind_ == NetClientPeer::kShared && UnregisterSessionClient(this)) {
    RegisterNetClient(nullptr);
  }
  ReleaseVoiceClientPart();
  Ref<NetChannel> channel;
  Ref<NetPool> ownPool;
  Ref<NetPeer> ownPeer;
  {
    std::lock_guard guard(lock_);
    channel = std::move(channel_);
    ownPool = std::move(ownPool_);
    ownPeer = std::move(ownPeer_);
  }
  if (channel) {
    // The channel goes before the peer it runs on.
    const NetworkPoolLockGuard poolGuard;
    (ownPool ? ownPool : GetNetPool())->ReleaseChannel(*channel);
  }
  // Without the pool lock: closing joins the listener, whose handlers may
  // wait for it.
  if (ownPeer) ownPool->ReleasePeer(*ownPeer);
  GlobalNetMessagePool().Trim();
}

void NetClient::SetProgressHook(std::function<void()> hook) {
  std::lock_guard guard(lock_);
  progress_ = std::move(hook);
}

// The caller holds lock_. False means that there was no channel, no message from the pool, or that
// the send was refused; Connect gives up on it at once.
bool NetClient::SendControlLocked(const std::vector<uint8_t>& body) {
  if (!channel_) return false;
  const Ref<NetMessage> message =
      GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), channel_.Get());
  if (!message) return false;
  message->SetFlags(0, session_flags::kSetUp);
  message->setData(body.data(), static_cast<uint32_t>(body.size()));
  return message->Send(true);
}

// Blocks until the server answers, the time limit passes, the caller cancels or a send fails.
// `port` comes in as the default for an address without one and leaves as the channel's remote
// port once an answer has come. An empty address means the local machine.
int32_t NetClient::Connect(const std::string& address, uint16_t& port,
                           const NetClientLogin& request) {
  {
    // An early way out only: lock_ is not held while the name is resolved and the channel made, so
    // the test is repeated below.
    std::lock_guard guard(lock_);
    if (channel_) return login_result::kFailed;
  }
  std::string host;
  uint16_t serverPort = port;
  if (address.empty()) {
    host = "127.0.0.1";
  } else {
    SplitHostPort(address, host, serverPort);
  }
  NetAddress remote;
  if (host.empty() || !ResolveAddress(remote, host, serverPort)) return login_result::kFailed;
  // The network manager's lock comes before the client lock: the channel
  // is made first.
  Ref<NetChannel> channel;
  if (peerKind_ == NetClientPeer::kOwn) {
    if (!OpenOwnChannel(remote, channel)) return login_result::kFailed;
  } else {
    const NetworkPoolLockGuard poolGuard;
    const Ref<NetPeer> peer = GetClientPeer();
    if (peer) channel = GetNetPool()->createChannel(remote, peer.Get());
  }
  if (!channel) return login_result::kFailed;
  std::unique_lock lock(lock_);
  // Another Connect may have set its channel in the meantime. lock_ is dropped before the pool
  // lock is taken, to keep the lock order.
  if (channel_) {
    lock.unlock();
    const NetworkPoolLockGuard poolGuard;
    GetNetPool()->ReleaseChannel(*channel);
    return login_result::kFailed;
  }
  channel_ = std::move(channel);
  sessionMagic_ = request.sessionMagic;
  disconnected_ = false;
  state_ = kConnecting;
  server_ = remote;
  if (peerKind_ == NetClientPeer::kOwn) {
    // A handler may run from here on, but it waits for lock_, which is held until the first poll.
    // By then the login result and key below have been reset, so no answer is overwritten.
    channel_->SetReceiveHandler(&OwnChannelHandler, this);
  } else {
    channel_->SetReceiveHandler(&ClientChannelHandler, nullptr);
  }
  host_ = request.host;

  const std::vector<uint8_t> hello = EncodeHello({request.sessionMagic, request.versions.version});
  LoginRecord login;
  login.sessionMagic = request.sessionMagic;
  login.playerName = request.playerName.substr(0, 39);
  login.modText = request.versions.modText.substr(0, 79);
  login.clientVersion = request.versions.version;
  login.lowestServerVersion = request.versions.lowestAccepted;
  login.otherValue1 = request.versions.third;
  login.otherValue2 = request.versions.fourth;
  login.buildNumber = kSessionBuildNumber;
  login.hostFlag = request.host ? 1 : 0;
  // A base the server would find too close to the largest id is moved
  // below it.
  const auto base = static_cast<int32_t>(services_.Now() & kIdBaseMask);
  // The highest base allowed leaves room for the whole range: base + kPlayerIdRange - 1 is then
  // exactly INT32_MAX and does not overflow.
  login.playerIdBase = std::clamp(base, kFirstNetworkPlayerId, INT32_MAX - (kPlayerIdRange - 1));
  proposedIdBase_ = login.playerIdBase;
  loginResult_ = login_result::kPending;
  loginKey_ = 0;

  const uint64_t start = services_.Now();
  const uint64_t deadline = start + kConnectTimeout;
  // Due at once, so the first pass sends the hello without waiting.
  uint64_t nextSend = start;
  uint64_t now = start;
  bool loginSent = false;
  for (;;) {
    // The hello is repeated every kResendInterval until a login key arrives. The first login then
    // goes out on the next pass, without waiting for the interval, and is repeated at the same
    // pace. A loginKey_ of 0 stands for no key yet.
    if (now >= nextSend || (!loginSent && loginKey_ != 0)) {
      bool sent = false;
      if (loginKey_ == 0) {
        sent = SendControlLocked(hello);
      } else {
        login.loginKey = loginKey_;
        // The proof depends on the server's key, so it cannot be prepared before the hello is
        // answered.
        LoginPasswordProof(request.password, loginKey_, request.sessionMagic, login.passwordProof);
        loginSent = true;
        sent = SendControlLocked(EncodeLogin(login));
      }
      if (!sent) return login_result::kFailed;
      nextSend = now + kResendInterval;
    }
    // The hook is copied under the lock and called without it, so it may call this client's
    // locking methods. The handlers also need the lock free to store the server's answer.
    const std::function<void()> progress = progress_;
    lock.unlock();
    services_.Wait(kPollInterval);
    if (progress) progress();
    lock.lock();
    now = services_.Now();
    // The answer is looked at before the time limit, so one that came during the last wait still
    // counts.
    if (loginResult_ != login_result::kPending || now > deadline) break;
    if (request.cancel != nullptr && request.cancel->load(std::memory_order_acquire)) break;
  }
  // Time limit and cancel both end here. channel_ stays set, so a further Connect on this client
  // fails at its first test.
  if (loginResult_ == login_result::kPending) return login_result::kFailed;
  // Reached for a refusal as well as for a success, since either is an answer.
  if (channel_) {
    channel_->StartLatencyMeasurement();
    port = channel_->GetRemoteAddress().port;
  }
  return loginResult_;
}

int32_t NetClient::GetQueuePosition() const {
  std::lock_guard guard(lock_);
  return queuePosition_;
}

void NetClient::ResetQueuePosition() {
  std::lock_guard guard(lock_);
  // -1 stands for no known position.
  queuePosition_ = -1;
}

bool NetClient::SendQueueAlive(uint8_t flag) {
  std::lock_guard guard(lock_);
  return SendControlLocked(EncodeQueueAlive({playerId_, flag}));
}

ChannelQueueStats NetClient::GetQueueStats() const {
  std::lock_guard guard(lock_);
  return channel_ ? channel_->GetQueueStats() : ChannelQueueStats{};
}

bool NetClient::GetLatency(uint32_t& latency, uint32_t& bandwidth) const {
  std::lock_guard guard(lock_);
  if (!channel_) return false;
  // Whole thousands, truncated: 45,900 gives 45.
  latency = channel_->GetLatency(nullptr, nullptr) / 1000;
  bandwidth = channel_->GetBandwidth(nullptr);
  return true;
}

void NetClient::UpdateTransportConfig(const ParamEntry& entry) {
  NetTransportConfig config;
  NetTransportConfig::Load(config, entry);
  UpdateTransportConfig(config);
}

void NetClient::UpdateTransportConfig(const NetTransportConfig& config) {
  std::lock_guard guard(lock_);
  if (channel_) channel_->SetTransportConfig(config);
}

bool NetClient::GetLocalAddress(uint32_t& ip, uint16_t& port) const {
  std::lock_guard guard(lock_);
  if (!channel_) return false;
  const NetAddress local = channel_->GetLocalAddress();
  ip = local.ip;
  port = local.port;
  return true;
}

bool NetClient::GetLocalHostIp(uint32_t& ip) const {
  NetAddress address;
  if (!GetLocalHostAddress(address, 0)) return false;
  ip = address.ip;
  return true;
}

bool NetClient::GetServerIpPort(uint32_t& ip, uint16_t& portNetworkOrder) const {
  std::lock_guard guard(lock_);
  if (!channel_) return false;
  const NetAddress remote = channel_->GetRemoteAddress();
  ip = remote.ip;
  // Swaps the two bytes, the cast dropping what is shifted above 16 bits: 2302 (0x08FE) becomes
  // 65032 (0xFE08). The ip is passed on as it is.
  portNetworkOrder = static_cast<uint16_t>(remote.port >> 8 | remote.port << 8);
  return true;
}

bool NetClient::GetServerAddress(NetAddress& address) const {
  std::lock_guard guard(lock_);
  if (!channel_) return false;
  address = channel_->GetRemoteAddress();
  return true;
}

float NetClient::GetTimeSinceLastReceive() const {
  std::lock_guard guard(lock_);
  // A fixed answer of one second when there is no channel to ask.
  if (!channel_) return 1.0f;
  return SecondsSince(channel_->GetLastReceiveTime(), services_.Now());
}

float NetClient::GetTimeSinceLastActivity() const {
  // The time is atomic, so this reads it without lock_ and never waits for a Connect or a send.
  return SecondsSince(activity_.load(std::memory_order_acquire), services_.Now());
}

void NetClient::TouchActivity() {
  activity_.store(services_.Now(), std::memory_order_release);
}

// More than a query: a loss found here is recorded in state_ and disconnected_. The host ignores
// the channel's own verdict but is still held to the silence limit. Comparing `now` with `last`
// first prevents a wrap when a receive time is ahead of the clock. A kick or Disconnect also makes
// the answer true.
bool NetClient::IsSessionLost() {
  std::lock_guard guard(lock_);
  if (!channel_) return true;
  const uint64_t now = services_.Now();
  const uint64_t last = channel_->GetLastReceiveTime();
  if ((!host_ && channel_->IsLost()) || (now > last && now - last > kSilenceLimit)) {
    state_ = kSessionLost;
    disconnected_ = true;
  }
  return disconnected_;
}

// Holds one of the client's own states or, after a kick, the reason the server gave.
int32_t NetClient::GetConnectionState() const {
  std::lock_guard guard(lock_);
  return state_;
}

std::string NetClient::GetDisconnectText() const {
  std::lock_guard guard(lock_);
  return kickText_;
}

std::string NetClient::GetStatistics() const {
  std::lock_guard guard(lock_);
  if (!channel_) return "No NetChannel is connected to this NetClient";
  return FormatChannelStatistics(*channel_);
}

size_t NetClient::ReleaseUnusedMessages() {
  return GlobalNetMessagePool().Trim();
}

int32_t NetClient::ReInit() {
  ErrF("ReInit not used and no longer supported");
  return login_result::kFailed;
}

// Only the first call has an effect, so the destructor may follow an explicit Disconnect without a
// second goodbye or wait. The client counts as disconnected even if no channel exists or no
// message can be had; both cases skip the wait.
void NetClient::Disconnect() {
  {
    std::lock_guard guard(lock_);
    if (disconnectCalled_) return;
    disconnectCalled_ = true;
    disconnected_ = true;
    state_ = kDisconnected;
    sent_.SetIgnoring(true);
    if (!channel_) return;
    const std::vector<uint8_t> body = EncodeDestroyPlayer();
    const Ref<NetMessage> message =
        GlobalNetMessagePool().newMessage(static_cast<uint32_t>(body.size()), channel_.Get());
    if (!message) return;
    message->SetFlags(0, session_flags::kOnChannel);
    message->setData(body.data(), static_cast<uint32_t>(body.size()));
    message->Send(true);
  }
  // Waits without lock_, so that handlers are not held up while the goodbye gets its time to
  // leave.
  services_.Wait(kDisconnectWait);
}

// Works only for a client with its own peer; one on the shared peer gets false. The copied
// reference keeps the peer alive after the lock is released.
bool NetClient::SetSilent(bool silent) {
  Ref<NetPeer> peer;
  {
    std::lock_guard guard(lock_);
    peer = ownPeer_;
  }
  return peer && peer->SetMuted(silent);
}

int32_t NetClient::GetPlayerId() const {
  std::lock_guard guard(lock_);
  return playerId_;
}

Ref<NetChannel> NetClient::GetChannel() const {
  std::lock_guard guard(lock_);
  return channel_;
}

int32_t NetClient::GetProposedIdBase() const {
  std::lock_guard guard(lock_);
  return proposedIdBase_;
}

int32_t NetClient::GetLoginResult() const {
  std::lock_guard guard(lock_);
  return loginResult_;
}

bool NetClient::IsDisconnected() const {
  std::lock_guard guard(lock_);
  return disconnected_;
}

// The caller holds lock_. Without a channel no address matches, whatever server_ holds.
bool NetClient::FromServer(const NetAddress& source) const {
  return channel_ && server_ == source;
}

// Takes the answers that come before the login, outside the channel: queue positions and the reply
// to the hello. Anything that is not a control message from the server's address is ignored.
void NetClient::OnPeerMessage(NetMessage& message) {
  const uint32_t size = message.GetDataSize();
  if ((message.GetFlags() & net_flags::kSessionControl) == 0) return;
  const uint8_t* body = message.GetData();
  const std::optional<uint32_t> magic = ControlMagic(body, size);
  if (!magic) return;
  std::lock_guard guard(lock_);
  if (!FromServer(message.GetAddress())) return;
  if (const std::optional<int32_t> position = DecodeQueueUpdate(body, size)) {
    queuePosition_ = *position;
  } else if (const std::optional<uint32_t> key = DecodeHelloReply(body, size)) {
    // The first key stands. Repeated hellos can bring more replies, and a changed key would no
    // longer fit the proof already sent.
    if (loginKey_ == 0) loginKey_ = *key;
  }
}

void NetClient::OnChannelMessage(NetMessage& message) {
  // Stored before the filters below, so an empty or ignored message counts as activity too.
  activity_.store(message.GetTime(), std::memory_order_release);
  const uint16_t flags = message.GetFlags();
  const uint32_t size = message.GetDataSize();
  if (size == 0 || (flags & net_flags::kIgnored) != 0) return;
  if ((flags & net_flags::kSessionControl) == 0) {
    OnUserMessage(message);
    return;
  }
  const uint8_t* body = message.GetData();
  if (const std::optional<KickRecord> kick = DecodeKick(body, size)) {
    std::lock_guard guard(lock_);
    kickText_ = kick->text;
    disconnected_ = true;
    // The kick's reason becomes the connection state, and its text is kept for GetDisconnectText.
    state_ = kick->reason;
    return;
  }
  if (const std::optional<LoginReplyRecord> reply = DecodeLoginReply(body, size)) {
    std::lock_guard guard(lock_);
    // Logins are repeated, so more than one reply may come; only the first is taken. The id and
    // the result change under one lock, so Connect sees them together.
    if (loginResult_ != login_result::kPending) return;
    playerId_ = reply->playerId;
    loginResult_ = reply->result;
  }
}

// Puts a message into the received queue, through the join record first if it is a part.
// queueLock_ covers both, so a joined message is queued before a later one can get in.
void NetClient::OnUserMessage(NetMessage& message) {
  const NetAddress source = message.GetAddress();
  std::unique_lock queueGuard(queueLock_);
  Ref<NetMessage> whole(&message);
  if ((message.GetFlags() & net_flags::kSplitPart) != 0) {
    JoinOutcome outcome = join_.Add(message, joinLimits_);
    for (const char* reason : outcome.drops) CountDrop(source, reason);
    whole = std::move(outcome.joined);
    // Still waiting for more parts, or the part was dropped.
    if (!whole) return;
  }
  if (received_.Insert(std::move(whole))) return;
  // The main thread stopped collecting: the session cannot go on without
  // losing messages.
  received_.Clear();
  // Released before the logging and before lock_ is taken; the overflow has already emptied the
  // queue.
  queueGuard.unlock();
  CountDrop(source, "received queue full");
  LstF("NetClient: more than %zu received messages or %zu bytes waiting => session lost",
       ReceivedQueue::kMaxMessagesPerSender, ReceivedQueue::kMaxBytesPerSender);
  std::lock_guard guard(lock_);
  disconnected_ = true;
  state_ = kSessionLost;
}

// Called without lock_, since it takes the pool lock first. A peer left from an attempt that got
// no channel is used again.
bool NetClient::OpenOwnChannel(const NetAddress& remote, Ref<NetChannel>& channel) {
  Ref<NetPeer> peer;
  {
    std::lock_guard guard(lock_);
    peer = ownPeer_;
  }
  if (!peer) {
    peer = MakeOwnClientPeer(remote, &OwnPeerHandler, this);
    if (!peer) return false;
    const NetworkPoolLockGuard poolGuard;
    std::lock_guard guard(lock_);
    // Kept beside the peer because the destructor releases the peer through this pool.
    ownPool_ = GetNetPool();
    ownPeer_ = peer;
  }
  const NetworkPoolLockGuard poolGuard;
  channel = peer->GetPool()->createUnlistedChannel(remote, *peer);
  return static_cast<bool>(channel);
}

// Takes lock_ itself, so the caller must not hold it. An own peer is kept alive by its reference
// and needs no pool lock here; the shared one is looked up and used under that lock.
void NetClient::CountDrop(const NetAddress& source, const char* reason) {
  Ref<NetPeer> peer;
  {
    std::lock_guard guard(lock_);
    peer = ownPeer_;
  }
  if (peer) {
    if (NetDropCounters* counters = peer->GetDropCounters()) {
      counters->Count(DropSource::FromAddress(source), reason);
    }
    return;
  }
  const NetworkPoolLockGuard poolGuard;
  peer = GetClientPeer();
  if (NetDropCounters* counters = peer ? peer->GetDropCounters() : nullptr) {
    counters->Count(DropSource::FromAddress(source), reason);
  }
}

// Returns the last message queued, or null when nothing was accepted. Only a guaranteed message
// may be larger than the channel's limit: with a limit of 1,000 bytes, a plain one of 1,001 is
// refused, while a guaranteed one goes on to QueueSessionMessage.
Ref<NetMessage> NetClient::SendMsg(const void* data, int32_t size, int32_t* messageId,
                                   int32_t flags) {
  std::unique_lock guard(lock_);
  if (!channel_ || data == nullptr || size < 1) return {};
  const uint32_t largest = channel_->GetMaxDataSize();
  const bool guaranteed = (flags & session_send_flag::kGuaranteed) != 0;
  const bool urgent = (flags & session_send_flag::kUrgent) != 0;
  if (!guaranteed && static_cast<uint32_t>(size) > largest) {
    guard.unlock();
    LstF("NetClient: trying to send too large non-guaranteed message (%d bytes long)", size);
    return {};
  }
  SessionSend send;
  send.data = static_cast<const uint8_t*>(data);
  send.size = static_cast<uint32_t>(size);
  send.maxBody = largest;
  if (guaranteed) {
    // Urgency counts only together with the guarantee; on a plain message the flag has no effect.
    send.header = static_cast<uint16_t>(net_flags::kGuaranteed | (urgent ? net_flags::kUrgent : 0));
    send.urgentQueue = urgent;
  } else {
    // Plain messages report to sent_, whose entries ProcessSentNotifications hands out, and they
    // carry a lifetime.
    send.notify = &sent_;
    send.lifetime = kPlainMessageLifetime;
  }
  SessionSendResult result = SessionSendResult::kQueued;
  const Ref<NetMessage> last = QueueSessionMessage(*channel_, send, result);
  // Left untouched on failure, so the caller's initial value remains.
  if (last && messageId != nullptr) *messageId = SessionMessageId(*last);
  return last;
}

// The receiver is ignored, as a client sends only to its server. The size must fit the other
// overload's int32_t, and an empty buffer is refused there.
bool NetClient::SendMsg(int32_t, std::span<const uint8_t> buffer, int32_t& messageId,
                        int32_t flags) {
  if (buffer.size() > static_cast<size_t>(INT32_MAX)) return false;
  return SendMsg(buffer.data(), static_cast<int32_t>(buffer.size()), &messageId, flags) != nullptr;
}

// Runs until the queue is empty, including messages that arrive meanwhile. Each is popped under
// the lock but handled outside it, so the callback does not block receiving and may call the queue
// methods itself.
void NetClient::ProcessUserMessages(const UserMessageCallback& callback) {
  if (!callback) return;
  for (;;) {
    Ref<NetMessage> message;
    {
      std::lock_guard queueGuard(queueLock_);
      message = received_.PopFront();
    }
    if (!message) return;
    callback(message->GetData(), message->GetDataSize());
    // The message goes back to the pool here, so a callback must copy any data it wants to keep.
    GlobalNetMessagePool().Recycle(message);
  }
}

// Parts still waiting in the join record are not touched.
void NetClient::ClearReceivedMessages() {
  std::lock_guard queueGuard(queueLock_);
  received_.Clear();
}

size_t NetClient::ReceivedMessageCount() const {
  std::lock_guard queueGuard(queueLock_);
  return received_.Size();
}

void NetClient::ProcessSentNotifications(const SentNotifications::Callback& callback) {
  sent_.Process(callback);
}

void NetClient::ClearSentNotifications() {
  sent_.Clear();
}

void NetClient::SetMaxJoinedSize(size_t bytes) {
  std::lock_guard queueGuard(queueLock_);
  // Applies from the next part on, also to a message already half joined.
  joinLimits_.maxJoinedSize = bytes;
}
