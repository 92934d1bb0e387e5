/*
 * Counts dropped datagrams by source and reason, and logs them in bundles rather than one by one.
 * Both counting paths end in CountInEntry, which reports an old bundle when the next drop arrives;
 * ReportEndedPeriods does so for sources that have gone quiet. Drops counted by address first try
 * a cache that leads straight to their entry. CountInEntry and the methods ending in Locked expect
 * the caller to hold lock_.
 */
#include "network/transport/net_drop_counters.h"

#include "core/diagnostics.h"
#include "network/transport/net_clock.h"

void NetDropCounters::ReportLocked(const Key& key, Entry& entry) {
  LstF("Dropped %llu datagrams from %s: %s", static_cast<unsigned long long>(entry.inPeriod),
       key.first.c_str(), key.second.c_str());
  entry.inPeriod = 0;
}

void NetDropCounters::CountInEntry(Entries::value_type& entry, uint64_t now) {
  Entry& e = entry.second;
  ++e.total;
  // A drop that comes after the interval first reports the earlier ones, then opens a new period:
  // with five counted, 5 is logged and inPeriod goes 5, 0, 1.
  if (e.inPeriod != 0 && now - e.periodStart >= kReportInterval) ReportLocked(entry.first, e);
  if (e.inPeriod == 0) e.periodStart = now;
  ++e.inPeriod;
}

uint64_t& NetDropCounters::TotalLocked(const char* reason) {
  const auto [known, added] = totalsByPointer_.try_emplace(reason, nullptr);
  // The kept pointer spares later drops the lookup by text; it holds only while totals_ erases
  // nothing.
  if (added) known->second = &totals_[reason];
  return *known->second;
}

NetDropCounters::Entries::iterator NetDropCounters::CountLocked(const std::string& source,
                                                                const char* reason, uint64_t now) {
  ++TotalLocked(reason);
  std::string sourceText = source;
  // Bounds the table: a listed source keeps its own entries, a new one is merged. The merged name
  // is a key too, so sourceEntries_ can reach kMaxSources + 1.
  if (sourceEntries_.count(sourceText) == 0 && sourceEntries_.size() >= kMaxSources) {
    sourceText = kOtherSources;
  }
  auto [entry, added] = entries_.try_emplace({sourceText, reason});
  if (added) ++sourceEntries_[sourceText];
  CountInEntry(*entry, now);
  return entry;
}

void NetDropCounters::Count(const DropSource& source, const char* reason) {
  const uint64_t now = clock_.NowMicroseconds();
  std::lock_guard guard(lock_);
  CountLocked(source.text, reason, now);
}

void NetDropCounters::CountFromAddress(const NetAddress& address, const char* reason) {
  const uint64_t now = clock_.NowMicroseconds();
  std::lock_guard guard(lock_);
  const AddressReason key{address.Key(), reason};
  if (const auto known = addressEntries_.find(key); known != addressEntries_.end()) {
    ++TotalLocked(reason);
    CountInEntry(*known->second, now);
    return;
  }
  // A new address once the table is full counts among the other sources,
  // whose entries are found by their text without formatting the address.
  if (!addressSources_.contains(key.address) && sourceEntries_.size() >= kMaxSources) {
    const AddressReason others{kOtherSourcesKey, reason};
    if (const auto known = addressEntries_.find(others); known != addressEntries_.end()) {
      ++TotalLocked(reason);
      CountInEntry(*known->second, now);
    } else {
      addressEntries_.emplace(others, CountLocked(kOtherSources, reason, now));
    }
    return;
  }
  const Entries::iterator entry = CountLocked(address.Text(), reason, now);
  addressSources_.insert(key.address);
  // The iterator is kept beyond this call, so entries_ must not erase an element that
  // addressEntries_ still refers to.
  addressEntries_.emplace(key, entry);
}

void NetDropCounters::ReportEndedPeriods() {
  const uint64_t now = clock_.NowMicroseconds();
  std::lock_guard guard(lock_);
  // Calls that come before the next scan is due end here, without walking the entries.
  if (now < nextScan_) return;
  nextScan_ = now + kScanInterval;
  for (auto& [key, entry] : entries_) {
    if (entry.inPeriod != 0 && now - entry.periodStart >= kReportInterval) ReportLocked(key, entry);
  }
}

void NetDropCounters::ReportAll() {
  std::lock_guard guard(lock_);
  for (auto& [key, entry] : entries_) {
    if (entry.inPeriod != 0) ReportLocked(key, entry);
  }
}

uint64_t NetDropCounters::Total() const {
  std::lock_guard guard(lock_);
  uint64_t total = 0;
  for (const auto& [reason, count] : totals_) total += count;
  return total;
}

uint64_t NetDropCounters::TotalFor(const std::string& reason) const {
  std::lock_guard guard(lock_);
  const auto found = totals_.find(reason);
  return found != totals_.end() ? found->second : 0;
}

uint64_t NetDropCounters::For(const DropSource& source, const std::string& reason) const {
  std::lock_guard guard(lock_);
  const auto found = entries_.find({source.text, reason});
  return found != entries_.end() ? found->second.total : 0;
}

std::map<std::string, uint64_t> NetDropCounters::TotalsByReason() const {
  std::lock_guard guard(lock_);
  return totals_;
}

std::map<std::string, uint64_t> NetDropCounters::TotalsByReason(const DropSource& source) const {
  std::lock_guard guard(lock_);
  std::map<std::string, uint64_t> totals;
  // Entries are ordered by source, then reason, so one source's reasons lie side by side and the
  // walk ends at the next source.
  for (auto it = entries_.lower_bound({source.text, std::string()});
       it != entries_.end() && it->first.first == source.text; ++it) {
    totals[it->first.second] = it->second.total;
  }
  return totals;
}
