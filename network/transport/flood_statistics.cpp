/*
 * Counts flagged datagrams per address or per channel and turns the counts into drops, blocks and
 * report lines. Count raises the counters of the current pass; AlertPass records their maxima,
 * blocks and unblocks, forgets idle records and sets the counts back to zero, so it has to run
 * regularly for the limits to lift. StatisticsPass reports the maxima AlertPass gathered. recency_
 * and blockOrder_ mirror the keys of sources_ and blocked_, and each record holds its list
 * position, so map and list must change together.
 */
#include "network/transport/flood_statistics.h"

#include <cstdarg>
#include <cstdio>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"

namespace {

// Fields are mask, count, threshold and highest: ten datagrams with one of the timing flags, or
// fifteen with session control, reach the threshold within a pass.
constexpr FloodStatistics::Counter kNewCounters[FloodStatistics::kCounters] = {
    {net_flags::kTimingRequest, 0, 10, 0},
    {net_flags::kTimingReply, 0, 10, 0},
    {net_flags::kSessionControl, 0, 15, 0},
};

}  // namespace

size_t FloodStatistics::KeyedHash::operator()(uint32_t ip) const {
  uint64_t x = (ip ^ key) * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  // An odd multiplier loses nothing modulo 2^64, so this step keeps different values different.
  x *= key | 1u;
  x ^= x >> 32;
  return static_cast<size_t>(x);
}

FloodStatistics::FloodStatistics(uint64_t hashKey)
    : sources_(16, KeyedHash{hashKey}), blocked_(16, KeyedHash{hashKey ^ 0x5A5A5A5A5A5A5A5Aull}) {}

std::string FloodStatistics::Text(uint32_t ip, uint16_t port) {
  return NetAddress{ip, port}.Text();
}

bool FloodStatistics::CountFlags(Counter (&counters)[kCounters], uint16_t flags) {
  bool limited = false;
  for (Counter& counter : counters) {
    if ((counter.mask & flags) == 0) continue;
    // Compared before the increment: with a threshold of 10, ten counted datagrams pass and the
    // eleventh is limited. The loop goes on after a hit, so a datagram with several flags is
    // counted under each.
    if (counter.count >= counter.threshold) limited = true;
    ++counter.count;
  }
  return limited;
}

FloodStatistics::Verdict FloodStatistics::Count(const NetAddress& source, uint16_t flags,
                                                Origin origin) {
  if (origin == Origin::kChannel) return CountChannel(source, flags);
  const auto found = sources_.find(source.ip);
  if (found == sources_.end()) {
    // The first datagram of an address creates the record with its counters at zero and is not
    // itself counted.
    AddSource(source);
    return Verdict::kAccept;
  }
  Source& record = found->second;
  record.lastPort = source.port;
  record.idlePasses = 0;
  recency_.splice(recency_.end(), recency_, record.recency);
  const bool limited = CountFlags(record.counters, flags);
  // A stranger over the limit is still accepted here; blocking it is left to AlertPass.
  return limited && origin == Origin::kAddressOfAChannel ? Verdict::kRateLimited
                                                         : Verdict::kAccept;
}

FloodStatistics::Verdict FloodStatistics::CountChannel(const NetAddress& source, uint16_t flags) {
  auto found = channels_.find(source.Key());
  if (found == channels_.end()) {
    // Channels are bounded by the peer's channel table; the idle ones go
    // at the alert pass.
    found = channels_.emplace(source.Key(), ChannelSource{source, 0, {}}).first;
    for (int n = 0; n < kCounters; ++n) found->second.counters[n] = kNewCounters[n];
  }
  found->second.idlePasses = 0;
  return CountFlags(found->second.counters, flags) ? Verdict::kRateLimited : Verdict::kAccept;
}

void FloodStatistics::ChannelAlertPass(uint64_t now) {
  for (auto entry = channels_.begin(); entry != channels_.end();) {
    ChannelSource& record = entry->second;
    bool silent = true;
    for (Counter& counter : record.counters) {
      if (counter.count > counter.highest) counter.highest = counter.count;
      if (counter.count != 0) silent = false;
      if (counter.count >= counter.threshold) {
        Line(now, "DDOS: New alert from: %s (counter: %d)",
             record.address.Text().c_str(), counter.count);
      }
      counter.count = 0;
    }
    // Twenty silent passes in a row are allowed and the next one removes the record; CountChannel
    // sets idlePasses back to zero.
    if (silent && ++record.idlePasses > kIdlePasses) {
      entry = channels_.erase(entry);
      continue;
    }
    ++entry;
  }
}

void FloodStatistics::AddSource(const NetAddress& source) {
  if (sources_.size() >= kMaxSources) {
    // The source idle for longest makes room; a block it earned stays and
    // ends by itself.
    sources_.erase(recency_.front());
    recency_.pop_front();
  }
  Source& record = sources_[source.ip];
  record.lastPort = source.port;
  for (int n = 0; n < kCounters; ++n) record.counters[n] = kNewCounters[n];
  record.recency = recency_.insert(recency_.end(), source.ip);
}

void FloodStatistics::Block(uint32_t ip) {
  const auto found = blocked_.find(ip);
  if (found != blocked_.end()) {
    found->second.age = 0;
    return;
  }
  if (blocked_.size() >= kMaxBlocked) {
    blocked_.erase(blockOrder_.front());
    blockOrder_.pop_front();
  }
  blocked_[ip] = Blocked{0, blockOrder_.insert(blockOrder_.end(), ip)};
}

void FloodStatistics::Unblock(uint32_t ip) {
  const auto found = blocked_.find(ip);
  if (found == blocked_.end()) return;
  blockOrder_.erase(found->second.order);
  blocked_.erase(found);
}

void FloodStatistics::AlertPass(uint64_t now, const std::function<bool(uint32_t ip)>& ownsChannel) {
  RollLineWindow(now);
  ChannelAlertPass(now);
  for (auto entry = sources_.begin(); entry != sources_.end();) {
    const uint32_t ip = entry->first;
    Source& record = entry->second;
    bool raised = false;
    bool silent = true;
    for (Counter& counter : record.counters) {
      if (counter.count > counter.highest) counter.highest = counter.count;
      if (counter.count != 0) silent = false;
      if (counter.count >= counter.threshold) {
        raised = true;
        record.alertAge = 0;
        Line(now, "DDOS: New alert from: %s (counter: %d)", Text(ip, record.lastPort).c_str(),
             counter.count);
        if (!ownsChannel(ip)) Block(ip);
      }
      counter.count = 0;
    }
    // An alertAge of -1 means no alert. An alert sets it to 0, ten passes without a new one bring
    // it to 10, and the eleventh ends the alert and the block.
    if (!raised && record.alertAge >= 0 && ++record.alertAge > kAlertPasses) {
      record.alertAge = -1;
      Line(now, "DDOS: No more alerts, remove: %s", Text(ip, record.lastPort).c_str());
      Unblock(ip);
    }
    // Copies the age into the block, so that it goes on from there if the source record is
    // evicted.
    if (IsBlocked(ip)) blocked_[ip].age = record.alertAge;
    if (silent && ++record.idlePasses > kIdlePasses) {
      Unblock(ip);
      recency_.erase(record.recency);
      entry = sources_.erase(entry);
      continue;
    }
    ++entry;
  }
  // Blocks whose source record made room for others end on their own.
  for (auto entry = blocked_.begin(); entry != blocked_.end();) {
    // A block with a source record took its age from the loop above; the short-circuit keeps it
    // from being aged a second time here.
    if (sources_.find(entry->first) != sources_.end() || ++entry->second.age <= kAlertPasses) {
      ++entry;
      continue;
    }
    Line(now, "DDOS: No more alerts, remove: %s", Text(entry->first, 0).c_str());
    blockOrder_.erase(entry->second.order);
    entry = blocked_.erase(entry);
  }
}

void FloodStatistics::StatisticsLine(uint64_t now, const std::string& source,
                                     Counter (&counters)[kCounters]) {
  std::string line = "DDOS: Stats for " + source + " flag";
  for (Counter& counter : counters) {
    char part[32];
    std::snprintf(part, sizeof part, " %hu:%d", counter.mask, counter.highest);
    line += part;
    counter.highest = 0;
  }
  Line(now, "%s", line.c_str());
}

void FloodStatistics::StatisticsPass(uint64_t now) {
  RollLineWindow(now);
  for (auto& [ip, record] : sources_) StatisticsLine(now, Text(ip, record.lastPort), record.counters);
  for (auto& [key, record] : channels_) {
    StatisticsLine(now, record.address.Text(), record.counters);
  }
}

void FloodStatistics::RollLineWindow(uint64_t now) {
  // The window opens with the first call and lasts at least a minute. Suppressed lines are
  // reported only when a later call finds the window over, and that report goes straight to LstF
  // without using up the limit.
  if (lineWindowStarted_ && now - lineWindowStart_ < kMinute) return;
  if (suppressedLines_ > 0) LstF("DDOS: suppressed %d", suppressedLines_);
  lineWindowStarted_ = true;
  lineWindowStart_ = now;
  linesInWindow_ = 0;
  suppressedLines_ = 0;
}

void FloodStatistics::Line(uint64_t now, const char* format, ...) {
  RollLineWindow(now);
  if (linesInWindow_ >= kLinesPerMinute) {
    ++suppressedLines_;
    return;
  }
  ++linesInWindow_;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // Text beyond 511 characters has been cut. Passing it through "%s" keeps percent signs in it
  // from being read as formats.
  LstF("%s", line);
}
