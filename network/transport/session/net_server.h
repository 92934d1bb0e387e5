#pragma once
// The session server: the server peer's handshake (hello, login, queue
// keep-alive, session query), the players it admits (an id bound to one
// channel each), their kicks and their destruction, and the queries the
// network server makes about them.
//
// Threads: the server peer's listener runs OnConnection, OnChannelMessage
// and the kick notifications; the main thread calls the rest.
//
// Lock order, everywhere: the received-queue lock, then the session lock,
// then the network manager's lock (taken through NetworkPoolLockGuard, and
// skipped while none is published). The listener's handlers reach the
// server through the process-wide registration, whose own lock comes
// before all three; no wait is ever made with the session lock held.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_address.h"
#include "network/transport/net_channel.h"
#include "network/transport/session/frame_session.h"
#include "network/transport/session/join_record.h"
#include "network/transport/session/net_transp_server.h"
#include "network/transport/session/received_queue.h"
#include "network/transport/session/sent_notifications.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session/session_source_limits.h"
#include "network/transport/session_transport.h"

class NetMessage;
class ParamEntry;
struct NetTransportConfig;

// The version values a session end states, with its mod text. On the
// server they are its version, the lowest client version it accepts, and
// the required and allowed builds; on a client its version, the lowest
// server version it accepts and two values the server does not read.
struct SessionVersions {
  int32_t version = 0;
  int32_t lowestAccepted = 0;
  int32_t third = 0;
  int32_t fourth = 0;
  std::string modText;
};

struct NetServerSettings {
  std::string sessionName;
  std::string password;
  int32_t maxPlayers = 0;
  int32_t valueF = 0;
  int32_t valueG = 0;
  SessionVersions versions;
  bool modTextMustMatch = false;
  std::string shardText;
  uint32_t timeAcceleration = 0;
  int32_t sessionMagic = kVornSessionMagic;
  // Whether the economy's mode value is 2.
  bool economyMode = false;
};

// A player the main thread has not yet been told about.
struct CreatedPlayer {
  int32_t id = kNoPlayer;
  uint8_t hostFlag = 0;
  uint8_t reserved = 0;
  uint32_t ipNetworkOrder = 0;
  std::string name;     // at most 55 characters
  std::string modText;  // at most 79 characters
};

class NetServer final : public NetSessionServer, public NetTranspServer, public FrameSession {
 public:
  static constexpr size_t kNameLength = 55;
  static constexpr uint64_t kQueueAliveTimeout = 30000000;
  static constexpr uint64_t kStopWait = 500000;

  explicit NetServer(const SessionEnvironment& environment = {});
  ~NetServer() override;
  NetServer(const NetServer&) = delete;
  NetServer& operator=(const NetServer&) = delete;

  // False, with a console line naming the port, when no server peer could
  // be bound.
  bool Init(const NetServerSettings& settings) override;
  void SetMaxPlayers(int32_t maxPlayers) override;
  // The players in the game, as the network server counts them: query
  // answers give them, never more than the places.
  void SetCurrentPlayers(int32_t count);
  void SetSessionFlags(bool flag, bool password) override;
  void SetServerFlag(uint8_t flag) override;
  void SetThirdPersonDisabled(bool disabled) override;
  // Whether logins must state this program's build number.
  void SetBuildCheck(bool check);
  // The world's time of day in hours, for query answers; 0 without one.
  void SetTimeOfDaySource(std::function<float()> source);
  std::string GetSessionName() const override;
  int32_t GetPort() const override { return serverPort_; }
  void CancelAllMessages() override;
  ChannelQueueStats GetPlayerQueueStats(int32_t id) const override;
  // Latency in ms and the bandwidth figure; a lost channel (unless the
  // host's) destroys the player. False for an unknown id.
  bool GetPlayerLatency(int32_t id, uint32_t& latency, uint32_t& bandwidth) override;
  int32_t GetMaxBandwidth() const override;
  void SetMaxBandwidth(int32_t bandwidth) override;
  // Applies the entry's transport record to the first player's channel.
  void UpdateTransportConfig(const ParamEntry& entry) override;
  void UpdateTransportConfig(const NetTransportConfig& config);
  float GetTimeSinceLastReceive(int32_t id) const override;
  void UpdateSessionDescription(int32_t valueD, const std::string& textA, const std::string& textB,
                                int32_t count, const std::string& textC, int32_t valueH,
                                int32_t valueG) override;
  void KickOff(int32_t id, int32_t reason, const std::string& text) override;
  void SendQueueUpdate(int32_t id, int32_t position) override;
  bool IsQueuedPlayerAlive(int32_t id, uint64_t& time) const override;
  void SetLocked(bool locked) override;
  void SetQueueFull(bool full) override;
  bool IsLocked() const;
  void CancelPlayerMessages(int32_t id) override;
  void finishDestroyPlayer(int32_t id) override;
  // "a.b.c.d:port" of the local address and the server port; false when no
  // server peer can be had.
  bool GetServerAddressText(std::string& text) const override;
  NetAddress GetServerAddress() const override;
  bool GetPlayerAddress(int32_t id, NetAddress& address) const override;
  using CreateCallback = std::function<void(const CreatedPlayer&)>;
  using DestroyCallback = std::function<void(int32_t id)>;
  // Destroyed players first, then created ones, each in order.
  void ProcessSystemMessages(const CreateCallback& onCreate,
                             const DestroyCallback& onDestroy) override;
  void ClearSystemMessages() override;
  std::string GetStatistics(int32_t id) const override;
  size_t ReleaseUnusedMessages() override;
  // Refuses new hellos and queries, kicks every player with reason 1 and
  // waits half a second for the kicks to leave.
  void Stop() override;
  bool AccountPlayerTraffic(int32_t id, uint32_t bytes);
  Ref<NetChannel> GetPlayerChannel(int32_t id) const;
  // Gives the process's voice system its server part; always true.
  bool CreateVoiceServer() override;
  // The player ids attached to the voice channel of `id`; nothing without
  // a voice system or server part.
  void GetVoiceChannelPlayers(int32_t id, std::vector<int32_t>& players) const override;
  void SetVoiceChannelPlayers(int32_t id, const std::vector<int32_t>& players) override;
  int32_t FindPlayerByChannel(const NetChannel* channel) const;
  // The key a hello from `source` draws now; none without a MAC.
  std::optional<uint32_t> LoginKeyFor(const NetAddress& source);
  // Whether the player was destroyed and the main thread not yet told.
  bool IsPlayerLeaving(int32_t id) const;

  // Sends to one player, or to every player with id 0 (broadcast): the
  // last message queued, null (with a report line) when refused. Send
  // flags as in session_send_flag; `messageId` may be null.
  Ref<NetMessage> SendMsg(int32_t to, const void* data, int32_t size, int32_t* messageId,
                          int32_t flags) override;
  bool SendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
               int32_t flags) override;

  using UserMessageCallback = std::function<void(int32_t id, const uint8_t* data, uint32_t size)>;
  // Main thread: every queued received message in serial order.
  void ProcessUserMessages(const UserMessageCallback& callback) override;
  // The same, but at most `perPlayer` messages of each player; the rest
  // stay queued, in order, for the next call.
  void ProcessUserMessages(const UserMessageCallback& callback, size_t perPlayer);
  // Drops the queued received messages; partial split messages stay.
  void ClearReceivedMessages() override;
  size_t ReceivedMessageCount() const;
  // Newest first; delivered when the message was sent, sent again or
  // acknowledged.
  void ProcessSentNotifications(const SentNotifications::Callback& callback) override;
  void ClearSentNotifications() override;
  void SetMaxJoinedSize(size_t bytes);

  SessionDescription GetDescription() const;
  int32_t PlayerCount() const;
  // Waits until the session holds `count` players, woken as players are taken
  // in or destroyed (by the listener as well as the frame); false when the
  // count was not reached within the time.
  bool WaitForPlayerCount(int32_t count, uint64_t timeoutMs) const;
  // Re-init requests dropped: the feature is gone.
  uint64_t ReInitDropped() const;

  // Listener thread: the server peer's default channel and the players'
  // channels.
  void OnConnection(NetMessage& message);
  void OnChannelMessage(NetMessage& message);
  // A sent kick: the player's destruction is queued for the main thread.
  void OnKickSent(int32_t id, const NetMessageChannel* channel);

 private:
  // Hands one received message to the callback as from the player whose
  // channel it came through, then back to the pool.
  void DeliverUserMessage(const UserMessageCallback& callback, Ref<NetMessage>& message);
  struct LoginOutcome;
  struct QueueAlive {
    uint8_t flag = 0;
    uint64_t time = 0;
  };

  void OnHello(const NetMessage& message, const NetAddress& source);
  void OnLogin(const NetMessage& message, const NetAddress& source);
  void OnQueueAlive(const NetMessage& message, const NetAddress& source);
  void OnSessionQuery(const NetMessage& message, const NetAddress& source);
  void OnReInit(const NetAddress& source);
  // Result and id of a login whose key checked; none to answer nothing.
  bool AdmitLocked(const LoginRecord& login, const NetAddress& source, LoginReplyRecord& reply,
                   Ref<NetChannel>& channel);
  int32_t CheckLoginLocked(const LoginRecord& login, const NetAddress& source, uint64_t now);
  void SendKickLocked(int32_t id, NetChannel& channel, int32_t reason, const std::string& text);
  void DestroyLocked(int32_t id);
  void RunQueuedDestroysLocked();
  Ref<NetChannel> FindLocked(int32_t id) const;
  void OnUserMessage(NetMessage& message);
  void CountDrop(const NetAddress& source, const char* reason);
  // The received queue of the sender is full: its player goes.
  void DestroyFlooder(const NetMessageChannel* channel);
  // Sends a set-up body through the server peer's default channel.
  void SendToAddress(const std::vector<uint8_t>& body, const NetAddress& to, uint16_t flags);

  const SessionServices services_;
  // The received queue; before the session lock.
  mutable std::mutex queueLock_;
  ReceivedQueue received_;
  // The players' partial split messages, by address; after every other lock.
  std::mutex joinLock_;
  std::unordered_map<uint64_t, JoinRecord> joins_;
  JoinLimits joinLimits_;
  SentNotifications sent_;
  mutable std::recursive_mutex lock_;
  std::string password_;
  bool passwordRequired_ = false;
  SessionDescription description_;
  int32_t serverPort_ = 0;
  int32_t sessionMagic_ = kVornSessionMagic;
  // Ordered, so that "the first player" is the lowest id.
  std::map<int32_t, Ref<NetChannel>> users_;
  // Told whenever users_ gains or loses a player; waits on lock_.
  mutable std::condition_variable_any playersChanged_;
  std::vector<CreatedPlayer> created_;
  std::vector<int32_t> destroyed_;
  std::vector<std::pair<int32_t, const NetMessageChannel*>> kicked_;
  std::unordered_map<int32_t, QueueAlive> queueAlive_;
  LoginKeys loginKeys_;
  QueryReplyLimiter queryLimiter_;
  LoginLockout lockout_;
  int32_t hostPlayerId_ = kNoPlayer;
  bool accepting_ = true;
  bool locked_ = false;
  bool queueFull_ = false;
  bool buildCheck_ = false;
  std::function<float()> timeOfDay_;
  uint64_t reInitDropped_ = 0;
};
