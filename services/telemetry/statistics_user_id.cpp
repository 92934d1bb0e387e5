/*
 * Builds the id in two steps: the kind picks a prefix, and a hash over that prefix and the
 * machine's details is appended to it.
 */
#include "services/telemetry/statistics_user_id.h"

#include "core/diagnostics.h"
#include "services/statistics/stats_api/statistics_id_manager.h"

std::string GetStatisticsUserPrefix(StatisticsUserKind kind) {
  switch (kind) {
    case StatisticsUserKind::DedicatedServer:
      return "DS_";
    case StatisticsUserKind::HeadlessClient:
      return "HC_";
    case StatisticsUserKind::Unknown:
      break;
  }
  // Stands after the switch so that a value outside the enumerators gets a prefix too.
  return "NO_ID_";
}

// The order of the feeds and the repeated folder are part of the id: changing either gives
// existing machines new ids. The prefix is hashed too, so one machine has different digests as
// server and as client.
std::string StatisticsHardwareId(const std::string& prefix, const StatisticsMachine& machine) {
  StatisticsLib::StatisticsIdCalculator hash;
  hash.Reset();
  hash.Feed(prefix.data(), prefix.size());
  hash.Feed(machine.profileFolder.data(), machine.profileFolder.size());
  hash.Feed(machine.profileFolder.data(), machine.profileFolder.size());
  hash.Feed(machine.computerName.data(), machine.computerName.size());
  return hash.Digest();
}

std::string MakeStatisticsUserId(const StatisticsMachine& machine) {
  const std::string prefix = GetStatisticsUserPrefix(machine.kind);
  // Without the client-side platform there is no platform user id to use.
  if (machine.kind == StatisticsUserKind::Unknown) LstF("Stats: Unknown type of user, generating id from HW!");
  return prefix + StatisticsHardwareId(prefix, machine);
}
