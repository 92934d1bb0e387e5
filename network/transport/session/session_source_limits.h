#pragma once
// What keeps the server's handshake from serving as a tool against others or
// against itself: the login keys handed out by hellos, the rate of session
// query replies, and the lock-out of addresses that keep guessing passwords.
// The limits count per IPv4 address (never per port: a port costs
// nothing), on the session's clock in microseconds; the session lock guards
// them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

#include "network/transport/net_address.h"

// Whether a reply may go to this source at all: never to broadcast,
// multicast or reserved addresses, to an address 0.x.x.x or to port 0.
bool IsAnswerableSource(const NetAddress& source);

// The login keys of hellos, checked at login without being kept: the key
// of a source is a MAC, under a secret drawn when the server starts, over
// its IPv4 address, its port and the number of the 8 s window it asked in.
// A key is taken in its own window and the next, so it lives 8 to 16 s; a
// flood of hellos costs no memory.
class LoginKeys {
 public:
  static constexpr uint64_t kWindow = 8000000;

  LoginKeys();
  ~LoginKeys();
  LoginKeys(const LoginKeys&) = delete;
  LoginKeys& operator=(const LoginKeys&) = delete;

  // The key of the source for the window of `now`; none only when the MAC
  // could not be computed.
  std::optional<uint32_t> KeyFor(const NetAddress& source, uint64_t now);
  // Whether `key` is the source's key of the window of `now` or of the one
  // before it.
  bool Accepts(const NetAddress& source, uint32_t key, uint64_t now);

 private:
  std::optional<uint32_t> KeyIn(const NetAddress& source, uint64_t window);

  // The library's MAC handle with the secret set, reset before each key.
  void* handle_ = nullptr;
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
