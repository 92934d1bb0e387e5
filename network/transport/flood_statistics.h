#pragma once
// A server peer's defence against datagram floods. Every accepted datagram
// is counted per source IP address against three counters (timing
// requests, timing replies, session control); once a second the alert pass
// compares each count with its threshold, reports the sources that reached
// one and blocks them, and once a minute the statistics pass reports the
// highest counts.
//
// Sources without a channel are counted per IP address, not per port, so
// that rotating ports does not escape a limit. A datagram from the address
// and port of an established channel counts against that channel's own
// counters instead, so that the players behind one address (a home router,
// a LAN party) do not add up to a flood; over a threshold only that
// channel's counted datagrams are dropped for the pass. An address that owns
// a channel is never blocked, since forged datagrams "from" a player would
// otherwise disconnect him: while it is under alert, its datagrams that
// carry a counted flag beyond the threshold are dropped instead.
//
// Both tables are bounded; when full, the source idle for longest makes
// room. Their hash is keyed with a secret drawn at creation, so that
// colliding addresses cannot be chosen from outside.
//
// Used by one thread at a time (the peer's listener).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

#include "network/transport/net_address.h"

class FloodStatistics {
 public:
  static constexpr size_t kMaxSources = 4096;
  static constexpr size_t kMaxBlocked = 4096;
  // An alert ends after this many passes without a new one.
  static constexpr int32_t kAlertPasses = 10;
  // A source is forgotten after this many passes without any datagram.
  static constexpr int32_t kIdlePasses = 20;
  static constexpr int kCounters = 3;
  // Report lines per minute; the rest are counted in one line.
  static constexpr int kLinesPerMinute = 10;
  static constexpr uint64_t kMinute = 60000000;

  struct Counter {
    uint16_t mask = 0;
    int32_t count = 0;
    int32_t threshold = 0;
    int32_t highest = 0;
  };

  enum class Verdict { kAccept, kRateLimited };
  // What the peer knows of a datagram's source.
  enum class Origin {
    kStranger,            // no channel on its IP address
    kAddressOfAChannel,   // its IP address owns a channel on another port
    kChannel,             // the address and port of an established channel
  };

  explicit FloodStatistics(uint64_t hashKey);

  // Whether datagrams from this address are dropped unread.
  bool IsBlocked(uint32_t ip) const { return blocked_.find(ip) != blocked_.end(); }
  // Counts one accepted datagram; kRateLimited when the source owns a
  // channel (or is one) and has already reached a threshold this pass with
  // one of the datagram's flags.
  Verdict Count(const NetAddress& source, uint16_t flags, Origin origin);
  // The pass of each second; `ownsChannel` tells whether an IP address has
  // a channel on the peer.
  void AlertPass(uint64_t now, const std::function<bool(uint32_t ip)>& ownsChannel);
  // The pass of each minute.
  void StatisticsPass(uint64_t now);

  size_t Sources() const { return sources_.size(); }
  size_t BlockedCount() const { return blocked_.size(); }
  bool HasSource(uint32_t ip) const { return sources_.find(ip) != sources_.end(); }
  bool HasChannelSource(const NetAddress& source) const {
    return channels_.find(source.Key()) != channels_.end();
  }

 private:
  struct KeyedHash {
    uint64_t key;
    size_t operator()(uint32_t ip) const;
  };
  struct Source {
    uint16_t lastPort = 0;
    int32_t alertAge = -1;
    int32_t idlePasses = 0;
    Counter counters[kCounters];
    std::list<uint32_t>::iterator recency;
  };
  struct ChannelSource {
    NetAddress address;
    int32_t idlePasses = 0;
    Counter counters[kCounters];
  };
  struct Blocked {
    // Passes since the alert, for a source whose record was evicted.
    int32_t age = 0;
    std::list<uint32_t>::iterator order;
  };

  void AddSource(const NetAddress& source);
  Verdict CountChannel(const NetAddress& source, uint16_t flags);
  void ChannelAlertPass(uint64_t now);
  // Counts the datagram's flags; true when one of them had reached its
  // threshold already.
  static bool CountFlags(Counter (&counters)[kCounters], uint16_t flags);
  // The statistics line of one source; the highest counts start again.
  void StatisticsLine(uint64_t now, const std::string& source, Counter (&counters)[kCounters]);
  void Block(uint32_t ip);
  void Unblock(uint32_t ip);
  void Line(uint64_t now, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void RollLineWindow(uint64_t now);
  static std::string Text(uint32_t ip, uint16_t port);

  std::unordered_map<uint32_t, Source, KeyedHash> sources_;
  // Least recently counted first.
  std::list<uint32_t> recency_;
  std::unordered_map<uint32_t, Blocked, KeyedHash> blocked_;
  // Oldest block first.
  std::list<uint32_t> blockOrder_;
  // By address and port; a record goes once its channel is idle.
  std::unordered_map<uint64_t, ChannelSource> channels_;

  uint64_t lineWindowStart_ = 0;
  bool lineWindowStarted_ = false;
  int linesInWindow_ = 0;
  int suppressedLines_ = 0;
};
