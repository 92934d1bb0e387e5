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
#include <unordered_map>
#include <unordered_set>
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
  // The same as Count(DropSource::FromAddress(address), reason); an address
  // is formatted only for its first drop of a reason, and not at all once
  // it counts among the other sources.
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
  // The reason's total, found by the reason's text once per text pointer.
  uint64_t& TotalLocked(const char* reason);
  // An address's entry for a reason, by the address's table key and the
  // reason's pointer (reasons are the constants above and their likes).
  struct AddressReason {
    uint64_t address;
    const char* reason;
    bool operator==(const AddressReason&) const = default;
  };
  // Above every address's key (a port has 16 bits).
  static constexpr uint64_t kOtherSourcesKey = ~uint64_t{0};
  struct AddressReasonHash {
    size_t operator()(const AddressReason& key) const {
      return std::hash<uint64_t>()(key.address) ^ std::hash<const void*>()(key.reason);
    }
  };
  static void CountInEntry(Entries::value_type& entry, uint64_t now);
  // How often ReportEndedPeriods looks through the table.
  static constexpr uint64_t kScanInterval = 1000000;

  const NetClock& clock_;
  mutable std::mutex lock_;
  Entries entries_;
  uint64_t nextScan_ = 0;
  std::map<std::string, uint64_t> totals_;
  std::map<std::string, int> sourceEntries_;
  // Entries are never erased, so the iterators and pointers below stay
  // valid. Bounded: addresses with entries of their own are at most
  // kMaxSources, reasons a handful.
  std::unordered_map<AddressReason, Entries::iterator, AddressReasonHash> addressEntries_;
  std::unordered_set<uint64_t> addressSources_;
  std::unordered_map<const char*, uint64_t*> totalsByPointer_;
};
