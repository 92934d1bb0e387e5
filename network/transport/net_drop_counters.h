#pragma once
// Counts of dropped datagrams by reason, per source (an address, or a player
// once one is known) and in total. Each (source, reason) pair writes a report
// line at most every 10 seconds, with its count since the last one.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "network/transport/net_address.h"

class NetClock;

namespace net_drop_reason {
inline constexpr const char* kNotTransport = "not a transport datagram";
inline constexpr const char* kBadChecksum = "bad checksum";
inline constexpr const char* kTruncated = "truncated";
}  // namespace net_drop_reason

struct DropSource {
  std::string text;

  static DropSource FromAddress(const NetAddress& address) { return {address.Text()}; }
  static DropSource FromPlayer(uint32_t playerId) { return {"player " + std::to_string(playerId)}; }
};

class NetDropCounters {
 public:
  static constexpr uint64_t kReportInterval = 10000000;  // microseconds
  // Distinct sources tracked one by one; the rest share one entry, so that
  // forged source addresses cannot grow the table without bound.
  static constexpr size_t kMaxSources = 4096;
  static constexpr const char* kOtherSources = "other sources";

  explicit NetDropCounters(const NetClock& clock) : clock_(clock) {}

  void Count(const DropSource& source, const char* reason);

  uint64_t Total() const;
  uint64_t TotalFor(const std::string& reason) const;
  uint64_t For(const DropSource& source, const std::string& reason) const;
  // The totals by reason in name order: over all sources, or of one source.
  std::map<std::string, uint64_t> TotalsByReason() const;
  std::map<std::string, uint64_t> TotalsByReason(const DropSource& source) const;

 private:
  struct Entry {
    uint64_t total = 0;
    uint64_t sinceReport = 0;
    uint64_t lastReport = 0;
    bool reported = false;
  };

  const NetClock& clock_;
  mutable std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Entry> entries_;
  std::map<std::string, uint64_t> totals_;
  std::map<std::string, int> sourceEntries_;
};
