#pragma once
// The report-log lines that tell tools how many received packets and
// messages the server dropped, by reason: every 10 s in which a count
// changed, one total line and one line per connected player with drops,
// all cumulative. The format is fixed for the tools that parse it:
//   NetDrops total=<n> <reason>=<n> ...
//   NetDrops player=<id> total=<n> <reason>=<n> ...
// Reasons are the drop counters' names with blanks written as '_', so that
// every pair is one word.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class NetDropCounters;

class NetDropsReport {
 public:
  static constexpr uint64_t kIntervalMs = 10000;

  // At `nowMs`: writes the lines through `write` when 10 s have passed
  // since the last check and a count changed meanwhile.
  void Step(uint64_t nowMs, const NetDropCounters& drops, std::span<const int32_t> players,
            const std::function<void(const std::string& line)>& write);

 private:
  bool started_ = false;
  uint64_t nextCheck_ = 0;
  uint64_t lastTotal_ = 0;
};
