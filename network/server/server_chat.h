#pragma once
// The server's part for chat, relays, markers, sounds, voice pairing and
// the join-in-progress list, made with the server's own player and joined
// to the server's frame hooks and dispatcher rows. It keeps the lists the
// server shares with joining players (join-in-progress messages, markers,
// voice subscriptions) and what it knows per player (mute lists, voice
// endpoints, send rates).

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/formats/network_value_types.h"
#include "network/formats/system/voice_introductions.h"
#include "network/manager/voice_subscriptions.h"
#include "network/server/join_in_progress_list.h"
#include "network/server/map_markers.h"
#include "network/server/player_rate_limits.h"
#include "network/server/script_rpc_receiver.h"

class IPublicVariableHandlers;
class NetworkMessage;
class NetworkServer;
class PlayerIdentity;
class ServerMessageTable;
struct NetAddress;

// Why this part drops a received message, as the drop counters name it.
namespace chat_drop_reason {
inline constexpr const char* kUnreadable = "unreadable chat or relay message";
inline constexpr const char* kServerOnly = "relay only the server's player may send";
inline constexpr const char* kNotPermitted = "relay needs the administrator";
inline constexpr const char* kForgedPlayer = "message names another player";
inline constexpr const char* kChatRate = "chat rate";
inline constexpr const char* kNotLoggedIn = "chat before the login was accepted";
inline constexpr const char* kGlobalChannel = "global channel needs the administrator";
inline constexpr const char* kSoundRate = "sound rate";
inline constexpr const char* kScriptRpcRate = "script call rate";
inline constexpr const char* kScriptRpcSize = "script call parameters too large";
inline constexpr const char* kMarkerName = "marker name too long";
inline constexpr const char* kMarkerLimit = "too many markers";
inline constexpr const char* kMarkerOwner = "marker of another player";
inline constexpr const char* kSubscriptionSize = "subscription list too long";
inline constexpr const char* kOutOfReach = "object out of reach";
inline constexpr const char* kNoHandler = "public variable without handler";
inline constexpr const char* kValueKind = "value of a kind clients may not send";
inline constexpr const char* kMuteListSize = "mute list too long";
inline constexpr const char* kDisabledChannel = "chat on a channel the mission disabled";
}  // namespace chat_drop_reason

class ServerChat {
 public:
  // The hearing distance a sound may claim.
  static constexpr float kMaxSoundDistance = 1000.0f;
  static constexpr float kReachMargin = 2.0f;
  static constexpr size_t kMaxMuteListNames = 256;
  // The most parameter bytes a client's script call may carry.
  static constexpr size_t kMaxScriptRpcParamBytes = 64 * 1024;

  explicit ServerChat(NetworkServer& server);
  ~ServerChat();
  ServerChat(const ServerChat&) = delete;
  ServerChat& operator=(const ServerChat&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // The dispatcher's rows of this part.
  void OnMessage(int32_t from, NetworkMessage& message, int32_t type);

  // Recipients of chat routing, in player-list order.
  std::vector<int32_t> GetChannelRecipients(int32_t sender, int32_t channel);
  std::vector<int32_t> GetUnitRecipients(int32_t sender, std::span<const NetworkRef> units);

  void AddInitAndRemoveOverridden(int32_t type, NetworkMessage& message) {
    joinList_.AddInitAndRemoveOverridden(type, message);
  }
  const JoinInProgressList& JoinList() const { return joinList_; }
  const MapMarkers& Markers() const { return markers_; }
  const VoiceSubscriptions& Subscriptions() const { return subscriptions_; }
  // Forgets the join-in-progress list and the markers (a new mission).
  void ClearJoinState();

  // What a joining player needs: the join-in-progress list, the markers of
  // the global channels and every other player's subscriptions.
  void SendInitialState(int32_t player);
  // To the identity's player: the players whose mute list holds it.
  void SendRemoteMuteList(const PlayerIdentity& identity);

  // The server's two mission parameter values.
  float MissionParam1() const { return missionParams_[0]; }
  float MissionParam2() const { return missionParams_[1]; }

  // Seams for the process's surroundings; tests replace them.
  void SetPublicVariableHandlers(IPublicVariableHandlers* handlers) { handlers_ = handlers; }
  void SetAdminLog(std::function<void(std::string_view line)> write) {
    adminLog_ = std::move(write);
  }
  void SetObservedAddress(std::function<bool(int32_t player, NetAddress& address)> lookup) {
    observedAddress_ = std::move(lookup);
  }

 private:
  void OnChat(int32_t from, NetworkMessage& message, int32_t type);
  void OnTransmitterChat(int32_t from, NetworkMessage& message, int32_t type);
  void OnRadioChat(int32_t from, NetworkMessage& message, int32_t type);
  void OnMarkerCreate(int32_t from, NetworkMessage& message, int32_t type);
  void OnMarkerDelete(int32_t from, NetworkMessage& message, int32_t type);
  void OnPlaySound(int32_t from, NetworkMessage& message, int32_t type);
  void OnSubscription(int32_t from, NetworkMessage& message, int32_t type);
  void OnMissionParams(int32_t from, NetworkMessage& message, int32_t type);
  void OnAnimationPhase(int32_t from, NetworkMessage& message, int32_t type);
  void OnMuteList(int32_t from, NetworkMessage& message, int32_t type);
  void OnVoiceOn(int32_t from, NetworkMessage& message, int32_t type);
  void OnAskConnectVoice(int32_t from, NetworkMessage& message, int32_t type);
  void OnSendAUMsg(int32_t from, NetworkMessage& message, int32_t type);
  void OnPublicVariableTo(int32_t from, NetworkMessage& message, int32_t type);
  void OnScriptRPC(int32_t from, NetworkMessage& message, int32_t type);
  void OnWeatherInit(int32_t from, NetworkMessage& message, int32_t type);

  // Routes by channel for the global channels or an empty unit list, else
  // by the units.
  void RouteChat(int32_t from, NetworkMessage& message, int32_t type, int32_t channel,
                 std::span<const NetworkRef> units, bool byUnitsBeyondGlobal, int32_t flags);
  std::vector<int32_t> ChatRecipients(int32_t from, int32_t channel,
                                      std::span<const NetworkRef> units, bool byUnitsBeyondGlobal);
  void WriteChatLog(const NetworkRef& sender, std::string_view name, std::string_view text);
  bool IsPrivileged(int32_t player) const;
  bool Allow(int32_t player, PlayerRateKind kind, const char* reason);
  void Drop(int32_t player, const char* reason);
  int32_t ChatFlags() const;
  void ForgetPlayer(int32_t player);

  NetworkServer& server_;
  JoinInProgressList joinList_;
  MapMarkers markers_;
  VoiceSubscriptions subscriptions_;
  PlayerRateLimits rates_;
  std::map<int32_t, std::vector<std::string>> muteLists_;
  std::map<int32_t, NetworkVoiceEndpoint> voiceEndpoints_;
  float missionParams_[2] = {0.0f, 0.0f};
  IPublicVariableHandlers* handlers_ = nullptr;
  std::function<void(std::string_view)> adminLog_;
  std::function<bool(int32_t, NetAddress&)> observedAddress_;
};

// This part's rows in the server's dispatcher table.
void AddChatServerMessageRows(ServerMessageTable& table);
