// The server's frame: the seventeen steps of OnSimulate in their order,
// the receive steps, the periodic broadcasts and time-outs, the flush of
// every player's queues in OnSimulateDone, the debug output and the
// figures the session and the custom-file transfer read.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/settings_file.h"
#include "core/diagnostics.h"
#include "network/manager/network_client.h"
#include "network/manager/traffic_statistics.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/format_line.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_chat.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_replication.h"
#include "network/server/server_statistics.h"
#include "network/transport/net_address.h"
#include "network/transport/session/net_server.h"
#include "platform/debug_output.h"

namespace {

constexpr int32_t kPlayerUpdateType = 82;
constexpr int32_t kNetworkCommandDebugKind = 18;
constexpr int kPlayerStatusEvery = 10;
constexpr int kPlatformStatisticsEvery = 10;
constexpr uint64_t kSessionInfoRefreshMs = 120000;

int64_t GameTimeMs() {
  return CurrentNetworkGameClock().NowMs();
}

// A statistic without samples has the mean 0, which also avoids the division by a zero count.
float Mean(const PlayerStatistic& statistic) {
  return statistic.count > 0.0f ? statistic.sum / statistic.count : 0.0f;
}

// Folds one sample into running figures, so that minimum, mean and maximum can be given later
// without keeping the samples. IdentityStatistics reads the figures and resets them for the next
// period.
void AddSample(PlayerStatistic& statistic, float sample) {
  statistic.minimum = std::min(statistic.minimum, sample);
  statistic.maximum = std::max(statistic.maximum, sample);
  statistic.sum += sample;
  statistic.count += 1.0f;
  statistic.last = sample;
}

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
// cast because converting an out-of-range double to an integer is undefined.
int32_t RoundSaturated(double value) {
  // NaN is the one value that differs from itself; it would pass both limit tests below and reach
  // the cast.
  if (!(value == value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= 2147483647.0) return 0x7FFFFFFF;
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

}  // namespace

void NetworkServer::ReadSettingsTunables() {
  const NetworkSettings& settings = TheEngineSettings().network;
  SetQueueLimits(settings.maxSizeGuaranteed, settings.maxSizeNonguaranteed);
  SetBandwidthBounds(settings.minBandwidthServer, settings.maxBandwidth);
}

void NetworkServer::Step(ServerFrameStep step) {
  if (hooks_.onStep) hooks_.onStep(step);
}

void NetworkServer::OnSimulate() {
  // A hook that is not set counts as connections being enabled.
  const bool connectionsEnabled = !hooks_.connectionsEnabled || hooks_.connectionsEnabled();
  // Counted before the steps, so the first frame has the value 1 and the platform statistics test
  // near the end uses the count less one.
  ++simulateCalls_;

  Step(ServerFrameStep::DebugOutput);
  RunDebugOutput();

  Step(ServerFrameStep::Receive);
  // System messages come before user messages, so that a player created this frame has its record
  // and channel before its first packets are handled.
  ReceiveSystemMessages();
  // The local client hands its messages over while it sends: nothing of
  // it waits here.
  ReceiveUserMessages();
  FeedStatistics();
  if (hooks_.inputReplay) hooks_.inputReplay();

  Step(ServerFrameStep::LoginQueue);
  if (connectionsEnabled && hooks_.loginQueue) hooks_.loginQueue();
  Step(ServerFrameStep::SignatureChecks);
  if (hooks_.signatureChecks) hooks_.signatureChecks();
  Step(ServerFrameStep::MissionCycle);
  if (hooks_.missionCycle) hooks_.missionCycle();
  Step(ServerFrameStep::PlatformAuthTimeout);
  if (hooks_.platformAuthTimeout) hooks_.platformAuthTimeout();
  // The platform part is stepped in every frame, whether or not the time-out hook above is set.
  platform_.Simulate(Now());
  Step(ServerFrameStep::KickedIdentities);
  if (hooks_.kickedIdentities) hooks_.kickedIdentities();
  Step(ServerFrameStep::ServerClock);
  UpdateServerClock();
  Step(ServerFrameStep::IdentityStatistics);
  IdentityStatistics();
  Step(ServerFrameStep::CustomFiles);
  if (hooks_.customFiles) hooks_.customFiles();
  Step(ServerFrameStep::SessionTimeLeft);
  SessionTimeLeft();
  Step(ServerFrameStep::PlatformStep);
  if (hooks_.platformStep) hooks_.platformStep();
  // The first network diagnostic from here on stamps the report log with
  // the frame's game time.
  ArmNetLog();
  Step(ServerFrameStep::SilenceTimeout);
  SilenceTimeout();
  Step(ServerFrameStep::VoiceRelay);
  VoiceRelay();
  Step(ServerFrameStep::AntiCheat);
  // A hook that returns false closes the session; a hook that is not set leaves it open. The rest
  // of the frame still runs, so the steps after this one must cope with an empty session_.
  if (hooks_.antiCheatStep && !hooks_.antiCheatStep()) ShutdownSession();
  Step(ServerFrameStep::PlayerStatus);
  // The countdown moves only while the status display is on, because the left operand is tested
  // first. It then fires on every tenth frame.
  if (kept_.showPlayerStatus && --playerStatusCountdown_ <= 0) {
    playerStatusCountdown_ = kPlayerStatusEvery;
    if (hooks_.playerStatus) hooks_.playerStatus();
  }
  Step(ServerFrameStep::PlatformStatistics);
  // Due on frames 1, 11, 21 and so on: at frame 11 the count less one is 10, which leaves no
  // remainder.
  if ((simulateCalls_ - 1) % kPlatformStatisticsEvery == 0 && hooks_.platformStatistics) {
    hooks_.platformStatistics();
  }

  ReportDrops();
}

// Four conditions must hold together: the server is playing, the client is playing, the player is
// remote and it has been let into the game. The local player is left out because it shares the
// server's process.
bool NetworkServer::ReplicationAllowed(const NetworkPlayerInfo& player) const {
  if (state_ != NetworkServerState::Playing) return false;
  if (player.clientState != client_state::kPlaying) return false;
  if (static_cast<int32_t>(player.player) == kLocalPlayerId) return false;
  return LetIntoGame(player);
}

// When the hook is set it decides alone and the record's own flag is not consulted.
bool NetworkServer::LetIntoGame(const NetworkPlayerInfo& player) const {
  return hooks_.inGame ? hooks_.inGame(static_cast<int32_t>(player.player)) : player.inGame;
}

// Replication runs before the two flushes, so that the updates it queues for a player can leave in
// the same frame, guaranteed messages ahead of the others. EndFrame waits until the last player is
// served, since it closes the frame for all of them.
void NetworkServer::OnSimulateDone(float) {
  const std::vector<Ref<NetworkPlayerInfo>> players = players_;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (replication_ && ReplicationAllowed(*player)) replication_->ReplicateTo(*player);
    FlushGuaranteed(*player);
    FlushNonGuaranteed(*player);
  }
  if (replication_) replication_->EndFrame();
}

// Gathers the session's events first and acts on them after the call returns, because
// DisconnectPlayer may itself call ProcessSystemMessages. While connections are disabled the
// session is not asked for events at all.
void NetworkServer::ReceiveSystemMessages() {
  if (!session_) return;
  const bool connectionsEnabled = !hooks_.connectionsEnabled || hooks_.connectionsEnabled();
  if (!connectionsEnabled) return;
  std::vector<CreatedPlayer> created;
  std::vector<int32_t> destroyed;
  session_->ProcessSystemMessages([&](const CreatedPlayer& player) { created.push_back(player); },
                                  [&](int32_t id) { destroyed.push_back(id); });
  // Losses are handled before arrivals. If a number is destroyed and created again in one frame,
  // the old record is gone by the time AddPlayer runs, which refuses a number still in use.
  for (const int32_t id : destroyed) {
    LstF("Session player %d destroyed", id);
    // The session has already destroyed this player, so it must not be asked to drop it again.
    DisconnectPlayer(id, false);
  }
  for (const CreatedPlayer& player : created) {
    LstF("Session player %d created: %s from %s", player.id, PrintableText(player.name).c_str(),
         NetAddress{HostOrderIp(player.ipNetworkOrder), 0}.DottedIp().c_str());
    OnSessionPlayerCreated(player);
  }
}

void NetworkServer::OnSessionPlayerCreated(const CreatedPlayer& created) {
  if (hooks_.createPlayer) {
    hooks_.createPlayer(created);
    return;
  }
  AddPlayer(created.id, PrintableText(created.name));
}

// Returns null for a number that is already present and leaves the existing record untouched. The
// pointer returned belongs to players_ and holds only as long as the record is kept there.
NetworkPlayerInfo* NetworkServer::AddPlayer(int32_t player, const std::string& name) {
  if (FindPlayerInfo(player) != nullptr) return nullptr;
  Ref<NetworkPlayerInfo> info(new NetworkPlayerInfo(static_cast<uint32_t>(player), Now(), 0.5f));
  info->name = name;
  info->clientState = client_state::kConnected;
  OpenChannel(player);
  // Taken before the move below, which leaves the local reference empty.
  NetworkPlayerInfo* const added = info.Get();
  players_.push_back(std::move(info));
  return added;
}

// Counts the remote players whose in-game flag is set; the local player is left out.
void NetworkServer::PublishPlayersInGame() {
  if (!session_) return;
  int32_t inGame = 0;
  for (const Ref<NetworkPlayerInfo>& info : players_) {
    if (info->inGame && static_cast<int32_t>(info->player) != kLocalPlayerId) ++inGame;
  }
  session_->SetCurrentPlayers(inGame);
}

// Removes all traces of a player, or leaves the whole job to the hook when one is set. The local
// player cannot be disconnected. dropSessionPlayer tells whether the session still holds the
// player: false after its own destroy event, true from SilenceTimeout.
void NetworkServer::DisconnectPlayer(int32_t player, bool dropSessionPlayer) {
  if (player == kLocalPlayerId) return;
  if (hooks_.disconnectPlayer) {
    hooks_.disconnectPlayer(player, dropSessionPlayer);
    return;
  }
  // The record goes before PublishPlayersInGame runs, so that the published count no longer
  // includes this player.
  std::erase_if(players_, [player](const Ref<NetworkPlayerInfo>& info) {
    return static_cast<int32_t>(info->player) == player;
  });
  NotifyPlayerRemoved(player);
  PublishPlayersInGame();
  std::erase_if(Identities(),
                [player](const PlayerIdentity& identity) { return identity.dpnid == player; });
  CloseChannel(player);
  // The administrator role falls back to the server itself, which also clears the debug switches,
  // so no output is addressed to a player who has left.
  if (administrator_ == player) SetAdministrator(kServerPlayerId);
  if (dropSessionPlayer && session_) {
    session_->CancelPlayerMessages(player);
    session_->finishDestroyPlayer(player);
    // The session reports the destruction it was asked for: nothing more to do.
    session_->ProcessSystemMessages([](const CreatedPlayer&) {}, [](int32_t) {});
  }
}

// The reason reaches the hook alone; without a hook the session gets a fixed code together with
// the text.
void NetworkServer::KickPlayer(int32_t player, int32_t reason, const std::string& text) {
  if (hooks_.kick) {
    hooks_.kick(player, reason, text);
    return;
  }
  constexpr int32_t kSessionDropCode = 2;
  if (session_) session_->KickOff(player, kSessionDropCode, text);
}

void NetworkServer::ReceiveUserMessages() {
  if (!session_) return;
  session_->ProcessUserMessages(
      [this](int32_t id, const uint8_t* data, uint32_t size) {
        std::vector<uint8_t> packet(data, data + size);
        ReceiveMessage(id, packet);
      },
      kMaxPacketsPerPlayerFrame);
}

// Adds one ping and one bandwidth sample per remote player and frame. A player the session has no
// figures for gets no sample, so its mean is not pulled towards zero.
void NetworkServer::FeedStatistics() {
  if (!session_) return;
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId) continue;
    uint32_t latency = 0;
    uint32_t bandwidth = 0;
    if (!session_->GetPlayerLatency(id, latency, bandwidth)) continue;
    AddSample(player->ping, static_cast<float>(latency));
    AddSample(player->bandwidth, static_cast<float>(bandwidth));
  }
}

// Keeps the low 32 bits of the clock, so the value wraps after about 49.7 days of milliseconds.
// Times of this kind must be compared through their signed difference, as UpdateServerClock does.
uint32_t NetworkServer::ServerTime() const {
  return static_cast<uint32_t>(Now());
}

// Sends the server time, the mission end in the same time base, the game's clocks as bytes and the
// game time. The end is the value SetEstimatedTimeLeft worked out last.
void NetworkServer::SendServerTime(int32_t player, bool initial) {
  ServerTimeMessage body;
  body.time = static_cast<int32_t>(ServerTime());
  body.endTime = static_cast<int32_t>(missionEndServerTime_);
  std::vector<uint8_t> dates;
  WriteGameClocks(CurrentNetworkGameClock().Dates(), dates);
  for (const uint8_t byte : dates) body.timeContent.Add(byte);
  body.timeOnServer = ToWireTime(GameTimeMs());
  body.initial = initial;
  SendMsg(player, &body, network_send_flag::kGuaranteed | network_send_flag::kUrgent);
}

void NetworkServer::UpdateServerClock() {
  const uint32_t now = ServerTime();
  // The first call only sets the time of the first broadcast, one interval ahead.
  if (!serverTimeStarted_) {
    serverTimeStarted_ = true;
    nextServerTime_ = now + kServerTimeIntervalMs;
    return;
  }
  // The signed difference stays right across the wrap. With a due time of 10 and now at 4294967290
  // the difference is -16, so it is not yet due, where a plain comparison would call it long past.
  if (static_cast<int32_t>(now - nextServerTime_) < 0) return;
  const std::vector<Ref<NetworkPlayerInfo>> players = players_;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected) continue;
    SendServerTime(static_cast<int32_t>(player->player), false);
  }
  // Counted from now and not from the missed due time, so a long frame delays the next broadcast
  // instead of causing a burst.
  nextServerTime_ = now + kServerTimeIntervalMs;
}

// Turns the samples of one period into identity figures, starts new samples and then sends every
// identity to every connected player. The identities are all updated before the first send, so
// receivers get figures of the same period. Zero in nextIdentityStatistics_ means that the timer
// has not been started.
void NetworkServer::IdentityStatistics() {
  const uint64_t now = Now();
  if (nextIdentityStatistics_ == 0) nextIdentityStatistics_ = now + kIdentityStatisticsIntervalMs;
  if (now < nextIdentityStatistics_) return;
  nextIdentityStatistics_ = now + kIdentityStatisticsIntervalMs;
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    PlayerIdentity* const identity = FindIdentity(static_cast<int32_t>(player->player));
    if (identity == nullptr) continue;
    // Without samples the figure is 0, as the minimum and maximum then describe nothing. The scale
    // divides before rounding: a bandwidth of 12800 with scale 128 gives 100.
    const auto figure = [](const PlayerStatistic& s, float value, double scale) {
      return s.count > 0.0f ? RoundSaturated(value / scale) : 0;
    };
    identity->minPing = figure(player->ping, player->ping.minimum, 1.0);
    identity->avgPing = figure(player->ping, Mean(player->ping), 1.0);
    identity->maxPing = figure(player->ping, player->ping.maximum, 1.0);
    identity->minBandwidth = figure(player->bandwidth, player->bandwidth.minimum, 128.0);
    identity->avgBandwidth = figure(player->bandwidth, Mean(player->bandwidth), 128.0);
    identity->maxBandwidth = figure(player->bandwidth, player->bandwidth.maximum, 128.0);
    // The mean desync is stored in hundredths, so 0.25 becomes 25, and is held between 0 and
    // 100000.
    identity->desync =
        std::clamp(figure(player->desync, Mean(player->desync) * 100.0f, 1.0), 0, 100000);
    // Reached only for players with an identity; the others keep gathering samples until they have
    // one.
    player->ping.Reset();
    player->bandwidth.Reset();
    player->desync.Reset();
  }
  const std::vector<Ref<NetworkPlayerInfo>> players = players_;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected) continue;
    const auto to = static_cast<int32_t>(player->player);
    for (size_t i = 0; i < Identities().size(); ++i) {
      const NetworkMessageRef update = CreateNetworkMessage(kPlayerUpdateType);
      if (update == nullptr) break;
      update->time = ToWireTime(GameTimeMs());
      NetworkMessageContext context(update.Get(), this, 2,
                                    NetworkTransferDirection::ObjectToRecord);
      // An identity that fails to fill is left out of this round, and the following ones are still
      // sent.
      if (Identities()[i].TransferMsg(context) != kNetworkTransferOk) continue;
      SendMsg(to, *update, kPlayerUpdateType, 0);
    }
  }
}

// Gives 0 outside play, 15 while no end is estimated, and otherwise at least 1. With 90 seconds
// left, 1.5 minutes round to 2; with 20 seconds left, or with the estimate already passed, the
// answer is 1.
int32_t NetworkServer::GetMinutesLeft() const {
  if (state_ != NetworkServerState::Playing) return 0;
  if (missionEndTime_ <= 0) return 15;
  const double minutes = static_cast<double>(missionEndTime_ - GameTimeMs()) / 60000.0;
  return std::max(1, RoundSaturated(minutes));
}

void NetworkServer::UpdateSessionInfo() {
  if (!session_) return;
  std::string gameType;
  std::string mission;
  std::string island;
  int32_t minutes = 0;
  // Browsers learn the mission only once one is chosen.
  if (state_ >= NetworkServerState::AssigningPlayers) {
    if (missionCycle_) {
      const MissionHeaderMessage& header = missionCycle_->Cycle().Header();
      // The game type is cut to 7 characters and the island to 15, while the mission name goes out
      // at full length. Shorter texts are unaffected, since substr stops at the end.
      gameType = PrintableText(header.gameType.CStr()).substr(0, 7);
      mission = PrintableText(header.name.text.CStr());
      island = PrintableText(header.island.CStr()).substr(0, 15);
    }
    minutes = GetMinutesLeft();
  }
  session_->UpdateSessionDescription(static_cast<int32_t>(state_), gameType, mission, 0, island,
                                     minutes, 0);
}

void NetworkServer::SetEstimatedTimeLeft(int64_t endTimeMs) {
  missionEndTime_ = endTimeMs;
  const int64_t serverTime = ServerTime();
  // Moves the end from game time to server time by keeping the remaining span. At server time
  // 50000 and game time 20000, an end of 620000 becomes 650000, in both cases 600000 ahead.
  missionEndServerTime_ = static_cast<uint32_t>(serverTime + endTimeMs - GameTimeMs());
  // Every connected client hears of the new end with the next frame's
  // ServerTime.
  serverTimeStarted_ = true;
  nextServerTime_ = static_cast<uint32_t>(serverTime);
  if (missionCycle_) missionCycle_->Cycle().SendHeaderUpdate();
}

// Pushes at once and records the minutes sent, so that SessionTimeLeft sees no change until the
// figure moves again.
void NetworkServer::ForceSessionInfoUpdate() {
  UpdateSessionInfo();
  fullUpdateMinutes_ = pushedMinutes_ = GetMinutesLeft();
  fullUpdateTime_ = Now();
}

void NetworkServer::SessionTimeLeft() {
  const int32_t minutes = GetMinutesLeft();
  if (minutes == pushedMinutes_) return;
  if (minutes != fullUpdateMinutes_ && Now() - fullUpdateTime_ > kSessionInfoRefreshMs) return;
  UpdateSessionInfo();
  pushedMinutes_ = minutes;
}

void NetworkServer::SilenceTimeout() {
  if (!session_) return;
  // Collected first and disconnected afterwards, because DisconnectPlayer erases from players_,
  // which would break the loop over it.
  std::vector<int32_t> silent;
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId) continue;
    if (session_->GetTimeSinceLastReceive(id) >= kSilenceTimeoutSeconds) silent.push_back(id);
  }
  for (const int32_t id : silent) {
    LstF("Player %d disconnected: nothing received for %.0f s", id,
         static_cast<double>(kSilenceTimeoutSeconds));
    DisconnectPlayer(id, true);
  }
}

// Gives each talker's voice channel all the other talkers. With talkers 2, 5 and 7, the channel of
// 5 gets 2 and 7; a single talker gets an empty list, which replaces any earlier one. The local
// player takes part in any state, the others from the logged-in state on.
void NetworkServer::VoiceRelay() {
  if (!session_) return;
  std::vector<int32_t> talkers;
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId || player->clientState >= client_state::kLoggedIn)
      talkers.push_back(id);
  }
  std::vector<int32_t> others;
  for (const int32_t id : talkers) {
    others.clear();
    for (const int32_t other : talkers) {
      if (other != id) others.push_back(other);
    }
    session_->SetVoiceChannelPlayers(id, others);
  }
}

void NetworkServer::ReportDrops() {
  std::vector<int32_t> connected;
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    if (static_cast<int32_t>(player->player) != kLocalPlayerId) {
      connected.push_back(static_cast<int32_t>(player->player));
    }
  }
  drops.ReportEndedPeriods();
  dropsReport_.Step(Now(), drops, connected,
                    [](const std::string& line) { LstF("%s", line.c_str()); });
}

// Estimates from the last measurement: a bandwidth of 8000 gives 8000 + 2000 + 100 = 10100, and no
// measurement gives 100. The sums use 64 bits, since a quarter added to a large 32-bit value could
// overflow.
int32_t NetworkServer::EstimatePlayerBandwidth(int32_t player, int32_t sharing) {
  if (player == kLocalPlayerId) return 0x7FFFFFFF;
  int64_t measured = 100;
  uint32_t latency = 0;
  uint32_t bandwidth = 0;
  if (session_ && session_->GetPlayerLatency(player, latency, bandwidth)) {
    measured = int64_t{bandwidth} + bandwidth / 4 + 100;
  }
  // Without sharing, the measured value is returned and the configured maximum does not apply.
  if (sharing <= 0) return static_cast<int32_t>(std::min<int64_t>(measured, 0x7FFFFFFF));
  // The minimum bandwidth is divided among the sharers and by 8: 1280000 for 4 sharers gives
  // 40000, held to the outgoing limit. The larger of share and measurement wins, up to an eighth
  // of the maximum bandwidth.
  int64_t share = int64_t{minBandwidth_} / (int64_t{sharing} * 8);
  share = std::min<int64_t>(share, outgoingLimit_);
  return static_cast<int32_t>(std::min<int64_t>(std::max(share, measured), maxBandwidth_ / 8));
}

// Empties the temporary folder, keeping the folder itself, and then destroys the session. A second
// call returns at once. Methods that use session_ must test it, as it stays empty from here on.
void NetworkServer::ShutdownSession() {
  if (!session_) return;
  session_->ClearSystemMessages();
  if (!temporaryFolder_.empty()) {
    std::error_code error;
    // With the error argument, a folder that cannot be opened yields an empty walk instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }
  session_.reset();
}

void NetworkServer::SetAdministrator(int32_t player) {
  administrator_ = player;
  if (player == kServerPlayerId) debug_.ClearAll();
}

void NetworkServer::DebugCommand(std::string_view text) {
  // The callbacks let the command reach the session without the switches knowing it; each returns
  // false when no session exists. They capture this and are handed over for this command.
  NetworkDebugSwitches::Session session;
  session.limitOutgoing = [this](int32_t bytes) {
    if (!session_) return false;
    outgoingLimit_ = bytes;
    session_->SetMaxBandwidth(bytes);
    return true;
  };
  session.initStatistics = [this](std::string& statistics) {
    if (!session_) return false;
    statistics = chat_ ? ServerStatistics::InitMessageStatistics(chat_->JoinList())
                       : InitMessageStatistics({});
    return true;
  };
  debug_.Command(text, PerformanceMs(), session,
                 [this](const std::string& line) { DebugOutput(line); });
}

// On a dedicated server without an administrator the text is dropped entirely. Otherwise a sink,
// when set, takes the place of the message to the administrator; a server that is not dedicated
// sends no message. The platform's debug output gets the text as well, cut to 511 characters plus
// the newline, unless logs are silenced.
void NetworkServer::DebugOutput(const std::string& text) {
  if (dedicated_ && administrator_ == kServerPlayerId) return;
  if (debugSink_) {
    debugSink_(administrator_, text);
  } else if (dedicated_) {
    NetworkCommandMessage command;
    command.type = kNetworkCommandDebugKind;
    for (const char c : text) command.content.Add(static_cast<uint8_t>(c));
    SendMsg(administrator_, &command, network_send_flag::kGuaranteed);
  }
  if (!LogsSilenced()) platform::OutputDebugText(text.substr(0, 511) + "\n");
}

void NetworkServer::RunDebugOutput() {
  const bool administratorPresent = !dedicated_ || administrator_ != kServerPlayerId;
  if (!debug_.TakeDue(PerformanceMs(), administratorPresent)) return;
  const float interval = debug_.Interval();
  // The counters cover one interval, so its inverse turns them into rates: 5000 bytes in 10
  // seconds give 5000 * 8 * 0.1 = 4000 bits per second. An interval of zero gives the rate 0.
  const double rate = interval > 0.0f ? 1.0 / interval : 0.0;
  if (debug_.IsOn(NetworkDebugSwitch::UserSent)) {
    for (const PlayerTrafficCounters& row : PlayerTraffic()) {
      const NetworkPlayerInfo* const player = FindPlayerInfo(row.player);
      // Counters can name a player who has no record any more; such a row is skipped here but
      // still counts in the total below.
      if (player == nullptr) continue;
      DebugOutput(FormatLine("%s: sent %.0f bps (%.2f Msgps), received %.0f bps (%.2f Msgps)",
                             player->name.c_str(), row.bytesSent * 8 * rate, row.sent * rate,
                             row.bytesReceived * 8 * rate, row.received * rate));
    }
  }
  if (debug_.IsOn(NetworkDebugSwitch::TotalSent)) {
    double sentBytes = 0, sent = 0, receivedBytes = 0, received = 0;
    for (const PlayerTrafficCounters& row : PlayerTraffic()) {
      sentBytes += row.bytesSent;
      sent += row.sent;
      receivedBytes += row.bytesReceived;
      received += row.received;
    }
    DebugOutput(FormatLine("** Total: sent %.0f bps (%.2f Msgps), received %.0f bps (%.2f Msgps)",
                           sentBytes * 8 * rate, sent * rate, receivedBytes * 8 * rate,
                           received * rate));
  }
  // Cleared after both traffic reports, which read the same counters, and also when neither is
  // switched on, so that the next figures cover one interval alone.
  ClearPlayerTraffic();
  if (debug_.IsOn(NetworkDebugSwitch::UserQueue)) {
    for (const Ref<NetworkPlayerInfo>& player : players_) {
      uint64_t playerDrops = 0;
      // The player's drops are summed over their reasons in 64 bits and capped when printed,
      // because the format takes a 32-bit number.
      for (const auto& [reason, count] :
           drops.TotalsByReason(DropSource::FromPlayer(player->player))) {
        playerDrops += count;
      }
      DebugOutput(FormatLine(
          "%s: Queue %d B (%d) %d B Guaranteed (%d), Desync %.0f Drops %d", player->name.c_str(),
          static_cast<int32_t>(player->nonGuaranteedBytes), player->nonGuaranteedQueue.Size(),
          static_cast<int32_t>(player->guaranteedBytes), player->guaranteedQueue.Size(),
          static_cast<double>(Mean(player->desync) * 100.0f),
          static_cast<int32_t>(std::min<uint64_t>(playerDrops, 0x7FFFFFFF))));
    }
  }
  if (debug_.IsOn(NetworkDebugSwitch::UserInfo) && session_) {
    for (const Ref<NetworkPlayerInfo>& player : players_) {
      DebugOutput(
          FormatLine("%s: Info %s", player->name.c_str(),
                     session_->GetStatistics(static_cast<int32_t>(player->player)).c_str()));
    }
  }
  if (debug_.IsOn(NetworkDebugSwitch::JIPQueue)) DebugOutput(FormatLine("Init %d", 0));
}

// A type without a format is logged and dropped before the table is consulted. The table then
// decides: a handler is called with this server, an ignored type ends quietly, and a type without
// a case is named on the console.
void NetworkServer::OnMessage(int32_t from, NetworkMessage& message, int32_t type) {
  if (GetFormat(type) == nullptr) {
    LstF("Server: Bad message %d(%s) format", type, GetNetworkMessageTypeName(type));
    return;
  }
  switch (messageTable_.RowOf(type)) {
    case ServerMessageTable::Row::Handled:
      messageTable_.HandlerOf(type)(*this, from, message, type);
      return;
    case ServerMessageTable::Row::Ignored:
      return;
    case ServerMessageTable::Row::NoCase:
      ConsoleMessage("Server: Unhandled user message %s", GetNetworkMessageTypeName(type));
      return;
  }
}
