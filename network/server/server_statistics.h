#pragma once
// The server's part for the server's statistics lines, the administrator's
// monitor and the statistics logs, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/server/client_diagnostics_log.h"
#include "network/server/platform_statistics.h"
#include "network/server/server_monitor.h"
#include "network/server/statistics_files.h"

class NetworkServer;
class ServerMessageTable;
class ServerLogLines;
class JoinInProgressList;

class ServerStatistics final : public IGamePlatformStatsResults {
 public:
  explicit ServerStatistics(NetworkServer& server);
  ~ServerStatistics() override;
  ServerStatistics(const ServerStatistics&) = delete;
  ServerStatistics& operator=(const ServerStatistics&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // The administrator's live summary every `seconds`; 0 or less stops it.
  void SetMonitorInterval(float seconds);
  float MonitorInterval() const { return monitor_.Interval(); }
  // The statistics lines due this frame; the mission cycle runs it once a
  // frame.
  void PeriodicStep();

  // Appends a text to "mpStatistics.log" in the user data folder.
  void WriteStatisticsFile(const std::string& text);
  // The make-up of the join-in-progress list, by message type.
  static std::string InitMessageStatistics(const JoinInProgressList& list);
  // Before the list is emptied with the mission's objects: its make-up goes
  // to the statistics file unless it is empty.
  void OnJoinListClearing(const JoinInProgressList& list);
  // The session record to the network log (`logFile`) when it is open; the
  // frame step writes it as a mission ends.
  void WriteSessionLog(const SessionRecord& record);

  // The platform's answers, delivered by its callback pump.
  void OnUserStatsReceived(uint64_t handle, uint64_t platformId, int32_t result,
                           bool failed) override;
  void OnUserStatsStored(uint64_t handle) override;
  // The player's platform statistics; null when it has none.
  PlayerPlatformStatistics* PlatformStatistics(int32_t player);

  ClientDiagnosticsLog& Diagnostics() { return diagnostics_; }

 private:
  uint64_t Now() const;
  ServerMonitor::Totals Traffic() const;
  void MonitorStep();
  void PlatformStatisticsStep();
  // Writes the session record when the mission leaves PLAYING for MISSION
  // ABORTED.
  void SessionStep();

  NetworkServer& server_;
  std::unique_ptr<ServerLogLines> logLines_;
  ServerMonitor monitor_;
  ClientDiagnosticsLog diagnostics_;
  std::map<int32_t, std::unique_ptr<PlayerPlatformStatistics>> platformStatistics_;
  int32_t lastState_ = 0;
  uint64_t playingSince_ = 0;
};

// This part's rows in the server's dispatcher table.
void AddStatisticsServerMessageRows(ServerMessageTable& table);
