/*
 * Gathers the server's figures and turns them into log lines, a monitor message for the
 * administrator, a record of each aborted session and platform statistics for each identified
 * remote player. PeriodicStep drives the first three and expects to be called once a frame; the
 * platform part runs from the hooks that InstallHooks sets. Platform answers come back through the
 * callback pump and are matched to a player by the handle that player is waiting on. Times come
 * from one clock, the server's own if it has one and the platform's tick count otherwise.
 */
#include "network/server/server_statistics.h"

#include "app/user_folders.h"
#include "core/memory/mem_table.h"
#include "core/random/random_generator.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "network/server/achievements.h"
#include "network/server/join_in_progress_list.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_log_lines.h"
#include "network/server/server_message_table.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_state.h"
#include "platform/clock.h"

namespace {

uint64_t UsedMemory() {
  return TheMemFunctions().TotalAllocated();
}

void OnClientDiagRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  ServerStatistics* part = server.Statistics();
  ClientDiagToServerMessage body;
  if (part == nullptr) return;
  // Results 0 and 1 both go on to the log; 2 or more counts as unreadable.
  if (ReceiveNetworkBody(message, nullptr, body) >= 2) {
    if (ServerConnectionHost* connections = server.Connections()) {
      connections->CountDrop(from, "unreadable client diagnostics");
    }
    return;
  }
  const uint64_t now =
      server.Environment().clock ? server.Environment().clock() : platform::TickCount64();
  part->Diagnostics().Log(from, body.response.CStr() ? body.response.CStr() : "", now);
}

}  // namespace

ServerStatistics::ServerStatistics(NetworkServer& server) : server_(server) {
  const KeptConfig& kept = server.Kept();
  // Now() reads server_, which the initialiser list has already set. The memory reader is passed
  // as a plain function pointer.
  logLines_ = std::make_unique<ServerLogLines>(
      ServerLogLines::Intervals{kept.logAverageFps, kept.logMemory, kept.logPlayers}, Now(),
      &UsedMemory);
}

ServerStatistics::~ServerStatistics() = default;

uint64_t ServerStatistics::Now() const {
  const auto& clock = server_.Environment().clock;
  return clock ? clock() : platform::TickCount64();
}

void ServerStatistics::InstallHooks() {
  // The frame runs this step on its first and every tenth frame.
  server_.Hooks().platformStatistics = [this] { PlatformStatisticsStep(); };
  // The platform's answers arrive through its callback pump in the frame's
  // platform step; whatever else that step does runs first.
  server_.Hooks().platformStep = [this, previous = std::move(server_.Hooks().platformStep)] {
    // The earlier step was moved into this closure before the hook was overwritten, so it is
    // chained rather than lost. It may be empty.
    if (previous) previous();
    // Answers come back as calls to OnUserStatsReceived and OnUserStatsStored on this object.
    server_.Environment().game.PlatformStats().RunCallbacks(*this);
  };
  server_.Hooks().playerRemoved.push_back([this](int32_t player) {
    diagnostics_.DropPlayer(player);
    // A platform answer still under way for this player will then match no handle and be ignored.
    platformStatistics_.erase(player);
  });
}

ServerMonitor::Totals ServerStatistics::Traffic() const {
  ServerMonitor::Totals totals;
  for (const PlayerTrafficCounters& counters : server_.PlayerTraffic()) {
    // Only the low 32 bits of each counter are added: 5,000,000,000 bytes count as 705,032,704.
    totals.receivedBytes += static_cast<uint32_t>(counters.bytesReceived);
    totals.sentBytes += static_cast<uint32_t>(counters.bytesSent);
  }
  return totals;
}

void ServerStatistics::SetMonitorInterval(float seconds) {
  // The world's AI scheduler counts nothing until the world exists.
  constexpr int32_t kAiCount = 0;
  // The present time and traffic go in with the interval, so each call gives the monitor a new
  // starting point for its next summary.
  monitor_.SetInterval(seconds, Now(), Traffic(), server_.GetPlayerCount() - 1, kAiCount);
}

void ServerStatistics::PeriodicStep() {
  logLines_->Step(Now(), server_.GetPlayerCount());
  MonitorStep();
  SessionStep();
}

void ServerStatistics::SessionStep() {
  const int32_t state = server_.State();
  // Works on changes of state only. The state is sampled once per step, so one entered and left
  // between two steps is not noticed.
  if (state == lastState_) return;
  if (state == server_state::kPlaying) playingSince_ = Now();
  // Leaving PLAYING for any other state writes no record.
  if (lastState_ == server_state::kPlaying && state == server_state::kMissionAborted) {
    SessionRecord record;
    // Without a mission cycle the record is still written, with its mission, island and game type
    // left at their defaults.
    if (ServerMissionCycle* missions = server_.MissionCycle()) {
      const MissionHeaderMessage& header = missions->Cycle().Header();
      record.mission = missions->Cycle().CurrentMission();
      record.island = header.island.CStr() ? header.island.CStr() : "";
      record.gameType = header.gameType.CStr() ? header.gameType.CStr() : "";
    }
    // Milliseconds to seconds, computed in double before narrowing: 90,500 ms become 90.5.
    record.duration = static_cast<float>(double(Now() - playingSince_) * 0.001);
    WriteSessionLog(record);
  }
  lastState_ = state;
}

void ServerStatistics::MonitorStep() {
  ServerMonitor::Snapshot snapshot;
  snapshot.usedMemory = UsedMemory();
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    snapshot.guaranteedQueueBytes += static_cast<int32_t>(player->guaranteedBytes);
    snapshot.nonGuaranteedQueueBytes += static_cast<int32_t>(player->nonGuaranteedBytes);
  }
  std::optional<std::vector<uint8_t>> content = monitor_.Step(Now(), Traffic(), snapshot);
  // Empty while no summary is due, which ends the step on most frames.
  if (!content) return;
  const int32_t administrator = server_.Administrator();
  // On a dedicated server this value means that no player is administrator. Nobody could receive
  // the summary, so the monitor is switched off until somebody sets an interval again.
  if (administrator == kServerPlayerId && server_.Dedicated()) {
    SetMonitorInterval(0.0f);
    return;
  }
  NetworkCommandMessage command;
  command.type = ServerMonitor::kCommandType;
  command.content.Resize(static_cast<int>(content->size()));
  for (size_t i = 0; i < content->size(); ++i) command.content[static_cast<int>(i)] = (*content)[i];
  // On a server that is not dedicated, the server's own player stands for the person at the
  // machine, who is reached as the local player.
  const int32_t to = administrator == kServerPlayerId ? kLocalPlayerId : administrator;
  server_.SendMsg(to, &command, network_send_flag::kGuaranteed);
  // Setting the same interval again starts the next span from the current time and traffic.
  SetMonitorInterval(monitor_.Interval());
}

void ServerStatistics::WriteStatisticsFile(const std::string& text) {
  std::string folder;
  // Without a user data folder the text is dropped silently.
  if (!GetLocalAppDataFolder(folder)) return;
  ::WriteStatisticsFile(folder, text);
}

std::string ServerStatistics::InitMessageStatistics(const JoinInProgressList& list) {
  std::vector<int32_t> types;
  types.reserve(list.Entries().size());
  // Repeated types are kept, one for each entry, so that the summary can count them.
  for (const JoinInProgressList::Entry& entry : list.Entries()) types.push_back(entry.type);
  // The :: picks the free function; an unqualified name would find this member instead.
  return ::InitMessageStatistics(types);
}

void ServerStatistics::OnJoinListClearing(const JoinInProgressList& list) {
  if (list.Entries().empty()) return;
  WriteStatisticsFile(InitMessageStatistics(list));
}

void ServerStatistics::WriteSessionLog(const SessionRecord& record) {
  WriteSessionRecord(GetNetworkManager().GetLogFile(), record);
}

void ServerStatistics::PlatformStatisticsStep() {
  IGamePlatformStats& platform = server_.Environment().game.PlatformStats();
  for (const PlayerIdentity& identity : server_.Identities()) {
    // A player whose platform id is still 0 is passed over now and picked up by a later step once
    // the id is known.
    if (identity.dpnid == kLocalPlayerId || identity.platformUserId == 0) continue;
    // An existing object is left alone. A new slot holds a null pointer until the block below
    // fills it, which has to happen before the update loop dereferences it.
    auto [it, added] = platformStatistics_.try_emplace(identity.dpnid);
    if (added) {
      it->second = std::make_unique<PlayerPlatformStatistics>(
          platform, TheAchievements(), [this] { return Now(); }, [] { return RandomFloat(); });
      it->second->Start(static_cast<uint64_t>(identity.platformUserId));
    }
  }
  // Goes over the map, not the identities, so a player's statistics are updated until the removal
  // hook erases them.
  for (auto& [player, statistics] : platformStatistics_) statistics->Update();
}

void ServerStatistics::OnUserStatsReceived(uint64_t handle, uint64_t platformId, int32_t result,
                                           bool failed) {
  for (auto& [player, statistics] : platformStatistics_) {
    // Handles tell the answers apart, not the platform id. An answer that nobody waits for is
    // ignored.
    if (statistics->PendingRequest() == handle) {
      statistics->OnUserStatsReceived(handle, platformId, result, failed);
      return;
    }
  }
}

void ServerStatistics::OnUserStatsStored(uint64_t handle) {
  for (auto& [player, statistics] : platformStatistics_) {
    // Stores are tracked by a handle of their own, separate from that of a request.
    if (statistics->PendingStore() == handle) {
      statistics->OnUserStatsStored(handle);
      return;
    }
  }
}

PlayerPlatformStatistics* ServerStatistics::PlatformStatistics(int32_t player) {
  const auto it = platformStatistics_.find(player);
  // The map keeps ownership; the pointer is good until the player is removed.
  return it == platformStatistics_.end() ? nullptr : it->second.get();
}

void AddStatisticsServerMessageRows(ServerMessageTable& table) {
  table.Set(ClientDiagToServerMessage::kType, &OnClientDiagRow);
}
