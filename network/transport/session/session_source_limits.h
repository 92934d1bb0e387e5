#pragma once
// What keeps the server's handshake from serving as a tool against others or
// against itself: the login keys handed out by hellos, the rate of session
// query replies, and the lock-out of addresses that keep guessing passwords.
// Each counts per IPv4 address (never per port: a port costs nothing), on
// the session's clock in microseconds; the session lock guards them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "network/transport/net_address.h"

class NetRandom;

// Whether a reply may go to this source at all: never to broadcast,
// multicast or reserved addresses, to an address 0.x.x.x or to port 0.
bool IsAnswerableSource(const NetAddress& source);

// The key each hello draws, per source address, until it expires.
class LoginKeyTable {
 public:
  static constexpr uint64_t kLifetime = 8000000;
  static constexpr size_t kCapacity = 4096;
  static constexpr uint64_t kPurgeInterval = 1000000;

  // The live key of the source, or a new one drawn from `random` when there
  // is none; a key keeps the time it was made. None when the table is full.
  std::optional<uint32_t> KeyFor(const NetAddress& source, uint64_t now, NetRandom& random);
  // Takes the source's key away when it is live and equals `key`.
  bool Consume(const NetAddress& source, uint32_t key, uint64_t now);
  // Forgets every key of this IPv4 address.
  void ForgetIp(uint32_t ip);
  void PurgeExpired(uint64_t now);
  // Purges when the last purge is a second old.
  void PurgeIfDue(uint64_t now);
  size_t Size() const { return keys_.size(); }
  bool Has(const NetAddress& source) const { return keys_.count(source.Key()) != 0; }

 private:
  struct Entry {
    uint32_t key;
    uint64_t created;
  };
  bool Expired(const Entry& entry, uint64_t now) const { return now - entry.created > kLifetime; }

  std::unordered_map<uint64_t, Entry> keys_;
  uint64_t lastPurge_ = 0;
};

// At most 2 query replies a second to one IPv4 address and 100 a second in
// all.
class QueryReplyLimiter {
 public:
  static constexpr uint32_t kPerAddress = 2;
  static constexpr uint32_t kInAll = 100;
  static constexpr uint64_t kWindow = 1000000;

  // True when a reply may go to `ip` now; counts it.
  bool Allow(uint32_t ip, uint64_t now);

 private:
  struct Window {
    uint64_t start = 0;
    uint32_t count = 0;
  };
  static bool Take(Window& window, uint32_t limit, uint64_t now);

  Window all_;
  std::unordered_map<uint32_t, Window> byAddress_;
};

// Five wrong passwords within a sliding minute from one IPv4 address lock
// it out of hellos and logins for a minute after the fifth.
class LoginLockout {
 public:
  static constexpr size_t kRefusals = 5;
  static constexpr uint64_t kWindow = 60000000;
  static constexpr uint64_t kLockTime = 60000000;
  // Addresses tracked at most; the oldest entries go first beyond it.
  static constexpr size_t kCapacity = 4096;

  bool IsLocked(uint32_t ip, uint64_t now);
  void RecordWrongPassword(uint32_t ip, uint64_t now);
  void RecordSuccess(uint32_t ip) { entries_.erase(ip); }

 private:
  struct Entry {
    std::deque<uint64_t> refusals;
    uint64_t lockedUntil = 0;
  };
  void Trim(uint64_t now);

  std::unordered_map<uint32_t, Entry> entries_;
};
