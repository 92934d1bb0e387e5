/*
 * Turns the cumulative drop counters into log lines at a limited pace. Step holds the time of the
 * next check and the last total seen, and ReasonPairs supplies both the text and the sum of each
 * line.
 */
#include "network/server/net_drops_report.h"

#include <map>

#include "network/transport/net_drop_counters.h"

namespace {

// Reasons with a zero count are skipped, and `sum` is reset on entry so one variable can serve
// every line.
std::string ReasonPairs(const std::map<std::string, uint64_t>& totals, uint64_t& sum) {
  std::string pairs;
  sum = 0;
  for (const auto& [reason, count] : totals) {
    if (count == 0) continue;
    sum += count;
    std::string name = reason;
    for (char& c : name) {
      if (c == ' ' || c == '\t' || c == '=') c = '_';
    }
    pairs += ' ' + name + '=' + std::to_string(count);
  }
  return pairs;
}

}  // namespace

void NetDropsReport::Step(uint64_t nowMs, const NetDropCounters& drops,
                          std::span<const int32_t> players,
                          const std::function<void(const std::string& line)>& write) {
  // The first call only starts the clock: at 5000 ms it sets the first check to 15000.
  if (!started_) {
    started_ = true;
    nextCheck_ = nowMs + kIntervalMs;
    return;
  }
  if (nowMs < nextCheck_) return;
  nextCheck_ = nowMs + kIntervalMs;
  const uint64_t total = drops.Total();
  // Nothing new means no player lines either.
  if (total == lastTotal_) return;
  lastTotal_ = total;
  uint64_t sum = 0;
  const std::string pairs = ReasonPairs(drops.TotalsByReason(), sum);
  write("NetDrops total=" + std::to_string(sum) + pairs);
  for (const int32_t player : players) {
    const std::string playerPairs = ReasonPairs(
        drops.TotalsByReason(DropSource::FromPlayer(static_cast<uint32_t>(player))), sum);
    if (sum == 0) continue;
    write("NetDrops player=" + std::to_string(player) + " total=" + std::to_string(sum) +
          playerPairs);
  }
}
