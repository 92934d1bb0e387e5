#pragma once
// The server's part for the server's statistics lines, the administrator's monitor and the statistics logs, made with the server's own player and
// joined to the server's frame hooks and dispatcher rows.

class NetworkServer;
class ServerMessageTable;

class ServerStatistics {
 public:
  explicit ServerStatistics(NetworkServer& server);
  ~ServerStatistics();
  ServerStatistics(const ServerStatistics&) = delete;
  ServerStatistics& operator=(const ServerStatistics&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // The administrator's live summary every `seconds`; 0 or less stops it.
  void SetMonitorInterval(float seconds);
  // The statistics lines due this frame; the mission cycle runs it once a
  // frame.
  void PeriodicStep();

 private:
  NetworkServer& server_;
};

// This part's rows in the server's dispatcher table.
void AddStatisticsServerMessageRows(ServerMessageTable& table);
