#pragma once
// The session client: one channel from the client peer to one server, the
// client half of the handshake (hello, then login with the key the hello
// drew), and what the network client asks about its connection: kicks,
// the login-queue position, addresses, latency and statistics.
//
// Threads: the main thread calls the interface; the client peer's listener
// runs the two handlers. The handlers take only the client lock. Connect
// and Disconnect wait with every lock released, so that the listener can
// deliver the replies meanwhile.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_peer.h"
#include "network/transport/net_pool.h"
#include "network/transport/session/frame_session.h"
#include "network/transport/session/join_record.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/net_transp_client.h"
#include "network/transport/session/received_queue.h"
#include "network/transport/session/sent_notifications.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session/session_voice.h"
#include "network/transport/session_transport.h"

class NetMessage;
class ParamEntry;
struct NetTransportConfig;

// What Connect sends about the client.
struct NetClientLogin {
  std::string playerName;
  std::string password;
  bool host = false;
  SessionVersions versions;
  int32_t sessionMagic = kVornSessionMagic;
  // Set from another thread (or a signal handler), ends a Connect still
  // waiting for the server with 3.
  const std::atomic<bool>* cancel = nullptr;
};

// "host:port" split at the last colon; without a colon the whole text is
// the host and the port stays.
void SplitHostPort(const std::string& text, std::string& host, uint16_t& port);

// Where a session client sends from and receives on.
enum class NetClientPeer {
  // The process's client peer, shared with the enumerator; the client is
  // the process's one registered session client.
  kShared,
  // A peer of its own on any free port, unregistered: several such clients
  // live side by side in one process (test clients, the load test), each
  // seen by the server as a source of its own.
  kOwn,
};

class NetClient final : public NetSessionClient,
                        public NetTranspClient,
                        public NetClientVoice,
                        public FrameSession {
 public:
  static constexpr uint64_t kConnectTimeout = 8000000;
  static constexpr uint64_t kResendInterval = 2000000;
  static constexpr uint64_t kPollInterval = 100000;
  static constexpr uint64_t kDisconnectWait = 500000;
  static constexpr uint64_t kSilenceLimit = 10000000;
  static constexpr int32_t kConnecting = 11;
  static constexpr int32_t kDisconnected = 1;
  static constexpr int32_t kSessionLost = 0;

  explicit NetClient(const SessionEnvironment& environment = {},
                     NetClientPeer peer = NetClientPeer::kShared);
  ~NetClient() override;
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // The login result (0 accepted), or 3 when nothing could be sent, no
  // reply came within 8 s or a channel exists already. An empty address is
  // 127.0.0.1 on `port`; "host:port" names its own port. `port` receives
  // the server's port after a reply.
  int32_t Connect(const std::string& address, uint16_t& port, const NetClientLogin& login) override;
  // Called after every poll of Connect, with the locks released.
  void SetProgressHook(std::function<void()> hook);
  int32_t GetQueuePosition() const override;
  void ResetQueuePosition() override;
  bool SendQueueAlive(uint8_t flag) override;
  ChannelQueueStats GetQueueStats() const override;
  bool GetLatency(uint32_t& latency, uint32_t& bandwidth) const override;
  void UpdateTransportConfig(const ParamEntry& entry) override;
  void UpdateTransportConfig(const NetTransportConfig& config);
  bool GetLocalAddress(uint32_t& ip, uint16_t& port) const override;
  bool GetLocalHostIp(uint32_t& ip) const override;
  // The port in network byte order, as callers of this query expect.
  bool GetServerIpPort(uint32_t& ip, uint16_t& portNetworkOrder) const override;
  bool GetServerAddress(NetAddress& address) const override;
  float GetTimeSinceLastReceive() const override;
  float GetTimeSinceLastActivity() const override;
  void TouchActivity() override;
  bool IsSessionLost() override;
  int32_t GetConnectionState() const override;
  std::string GetDisconnectText() const override;
  std::string GetStatistics() const override;
  size_t ReleaseUnusedMessages() override;
  // The old re-login: gone; reports so and answers 3 without sending.
  int32_t ReInit() override;
  // Tells the server once that this client leaves, then waits half a
  // second for the message to go.
  void Disconnect() override;

  // The voice forwarders, in the order of the client interface.
  void SetVoiceFirstFlag(uint8_t flag) override { NetClientVoice::SetVoiceFirstFlag(flag); }
  void SetVoiceSecondFlag(uint8_t flag) override { NetClientVoice::SetVoiceSecondFlag(flag); }
  void VoicePlaybackFirst(int32_t id, float value) override {
    NetClientVoice::VoicePlaybackFirst(id, value);
  }
  void SetVoiceCaptureValue1(float value) override { NetClientVoice::SetVoiceCaptureValue1(value); }
  void SetVoiceCaptureValue2(float value) override { NetClientVoice::SetVoiceCaptureValue2(value); }
  float GetVoiceCaptureValue2() const override { return NetClientVoice::GetVoiceCaptureValue2(); }
  void SetVoiceRange(float range) override { NetClientVoice::SetVoiceRange(range); }
  float GetVoiceRange() const override { return NetClientVoice::GetVoiceRange(); }
  void SetVoiceCaptureValue3(float value) override { NetClientVoice::SetVoiceCaptureValue3(value); }
  void SetVoiceCaptureValue4(float value) override { NetClientVoice::SetVoiceCaptureValue4(value); }
  float GetVoiceCaptureValue3() const override { return NetClientVoice::GetVoiceCaptureValue3(); }
  float GetVoiceCaptureValue4() const override { return NetClientVoice::GetVoiceCaptureValue4(); }
  void SetVoiceCaptureInteger(int32_t value) override {
    NetClientVoice::SetVoiceCaptureInteger(value);
  }
  int32_t GetVoiceCaptureInteger() const override {
    return NetClientVoice::GetVoiceCaptureInteger();
  }
  bool IsPlayerVoiceAudible(int32_t id) const override {
    return NetClientVoice::IsPlayerVoiceAudible(id);
  }
  bool QueryPlayerVoice(int32_t id) override { return NetClientVoice::QueryPlayerVoice(id); }
  bool GetPlayerVoiceFlags(int32_t id, bool& first, bool& second) const override {
    return NetClientVoice::GetPlayerVoiceFlags(id, first, second);
  }
  void GetPlayerVoiceState(int32_t id, bool& first, bool& second) const override {
    NetClientVoice::GetPlayerVoiceState(id, first, second);
  }
  void UpdatePlayerVoice(int32_t id) override { NetClientVoice::UpdatePlayerVoice(id); }
  void VoiceIdle() override { NetClientVoice::VoiceIdle(); }
  void VoicePlaybackSecond(int32_t id, float value) override {
    NetClientVoice::VoicePlaybackSecond(id, value);
  }
  void VoicePlaybackThird(int32_t id, float value) override {
    NetClientVoice::VoicePlaybackThird(id, value);
  }
  void VoicePlaybackFourth(int32_t id, float value) override {
    NetClientVoice::VoicePlaybackFourth(id, value);
  }
  void SetVoiceListener(const VoiceListener& listener) override {
    NetClientVoice::SetVoiceListener(listener);
  }
  void VoicePlaybackLast(int32_t id, float value) override {
    NetClientVoice::VoicePlaybackLast(id, value);
  }

  // Gives the process's voice system its client part, with the address
  // (16 bytes) when one is given; always true.
  bool CreateVoiceClient(const uint8_t (*address)[16], int32_t value) override;

  // Sends to the server: the last message queued, null when refused (a
  // report line for a too large plain message). Send flags as in
  // session_send_flag, the notify bit aside; `messageId` may be null.
  Ref<NetMessage> SendMsg(const void* data, int32_t size, int32_t* messageId,
                          int32_t flags) override;
  // Always to the server; `to` is not used.
  bool SendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
               int32_t flags) override;
  using UserMessageCallback = std::function<void(const uint8_t* data, uint32_t size)>;
  // Main thread: every queued received message in serial order, the queue
  // unlocked during each call.
  void ProcessUserMessages(const UserMessageCallback& callback) override;
  void ClearReceivedMessages() override;
  size_t ReceivedMessageCount() const;
  // Newest first; delivered when the message was sent, sent again or
  // acknowledged.
  void ProcessSentNotifications(const SentNotifications::Callback& callback) override;
  void ClearSentNotifications() override;
  void SetMaxJoinedSize(size_t bytes);

  // A silent client sends nothing at all, acknowledgements included, and
  // its session goes on as if the link had gone. Only a client with its
  // own peer can go silent: false for the shared one.
  bool SetSilent(bool silent);

  int32_t GetPlayerId() const;
  // The channel to the server, null before the login; the voice client
  // of a process without the global one (a test client) rides on it.
  Ref<NetChannel> GetChannel() const;
  // The first id of the range the last Connect asked for.
  int32_t GetProposedIdBase() const;
  int32_t GetLoginResult() const;
  bool IsDisconnected() const;

  // Listener thread: the client peer's default channel and the client's
  // channel.
  void OnPeerMessage(NetMessage& message);
  void OnChannelMessage(NetMessage& message);

 private:
  bool SendControlLocked(const std::vector<uint8_t>& body);
  bool FromServer(const NetAddress& source) const;
  void OnUserMessage(NetMessage& message);
  void CountDrop(const NetAddress& source, const char* reason);
  // Makes the own peer on first need and a channel on it to `remote`.
  bool OpenOwnChannel(const NetAddress& remote, Ref<NetChannel>& channel);

  const SessionServices services_;
  const NetClientPeer peerKind_;
  // The received queue and the partial split messages; before the client
  // lock.
  mutable std::mutex queueLock_;
  ReceivedQueue received_;
  JoinRecord join_;
  JoinLimits joinLimits_;
  SentNotifications sent_;
  mutable std::mutex lock_;
  std::atomic<uint64_t> activity_;
  Ref<NetChannel> channel_;
  // The own peer and the pool that made it, kept alive with it.
  Ref<NetPool> ownPool_;
  Ref<NetPeer> ownPeer_;
  NetAddress server_;
  uint32_t loginKey_ = 0;
  int32_t loginResult_ = login_result::kPending;
  int32_t playerId_ = kOwnPlayerId;
  int32_t queuePosition_ = -1;
  bool host_ = false;
  bool disconnected_ = false;
  bool disconnectCalled_ = false;
  int32_t state_ = kConnecting;
  std::string kickText_;
  int32_t sessionMagic_ = kVornSessionMagic;
  int32_t proposedIdBase_ = kNoPlayer;
  std::function<void()> progress_;
};
