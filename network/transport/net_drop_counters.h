#pragma once
// Counts of dropped datagrams by reason, per source (an address, or a player
// once one is known) and in total. A (source, reason) pair's first drop
// opens a period of 10 seconds; at its end one report line gives the true
// count of the period, written by the owner's periodic phase (or the next
// drop, whichever comes first), and what is pending is written at shutdown.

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
  // The same as Count(DropSource::FromAddress(address), reason); a run of
  // drops from one address for one reason formats the address only once.
  void CountFromAddress(const NetAddress& address, const char* reason);
  // Writes the lines of the periods that are over; cheap when called often.
  void ReportEndedPeriods();
  // Writes every count not yet reported, at shutdown.
  void ReportAll();

  uint64_t Total() const;
  uint64_t TotalFor(const std::string& reason) const;
  uint64_t For(const DropSource& source, const std::string& reason) const;
  // The totals by reason in name order: over all sources, or of one source.
  std::map<std::string, uint64_t> TotalsByReason() const;
  std::map<std::string, uint64_t> TotalsByReason(const DropSource& source) const;

 private:
  struct Entry {
    uint64_t total = 0;
    uint64_t inPeriod = 0;
    uint64_t periodStart = 0;
  };
  using Key = std::pair<std::string, std::string>;
  using Entries = std::map<Key, Entry>;
  static void ReportLocked(const Key& key, Entry& entry);
  // Counts one drop of the source's text for the reason: its entry.
  Entries::iterator CountLocked(const std::string& source, const char* reason, uint64_t now);
  static void CountInEntry(Entries::value_type& entry, uint64_t now);
  // How often ReportEndedPeriods looks through the table.
  static constexpr uint64_t kScanInterval = 1000000;

  const NetClock& clock_;
  mutable std::mutex lock_;
  Entries entries_;
  uint64_t nextScan_ = 0;
  // The entry of the last drop counted from an address.
  NetAddress lastAddress_;
  const char* lastReason_ = nullptr;
  Entries::iterator lastEntry_;
  std::map<std::string, uint64_t> totals_;
  std::map<std::string, int> sourceEntries_;
};
