#pragma once
// The user id the telemetry client sends: a prefix naming the kind of
// program and, for servers and headless clients, a hash of the machine, so
// that the same machine and profile give the same id on every start.

#include <string>

enum class StatisticsUserKind {
  DedicatedServer,
  HeadlessClient,
  // No platform user to ask: the id falls back to the machine's hash.
  Unknown,
};

struct StatisticsMachine {
  StatisticsUserKind kind = StatisticsUserKind::Unknown;
  // The current profile's folder.
  std::string profileFolder;
  std::string computerName;
};

// "DS_", "HC_" or "NO_ID_".
std::string GetStatisticsUserPrefix(StatisticsUserKind kind);
// 40 lower-case hex digits of SHA-1 over the prefix, the profile folder
// twice and the computer name.
std::string StatisticsHardwareId(const std::string& prefix, const StatisticsMachine& machine);
// The prefix followed by the hardware id; never fails.
std::string MakeStatisticsUserId(const StatisticsMachine& machine);
