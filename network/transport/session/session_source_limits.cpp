/*
 * Decides which sources the session answers, which login keys it takes and when an address has
 * asked or guessed too often. Keys are recomputed from the source and the time window, while the
 * reply limiter and the lock-out keep small per-address records that are pruned as they age. The
 * caller passes the time in, so one clock must serve every call on an object.
 */
#include "network/transport/session/session_source_limits.h"

#include <gcrypt.h>

#include <cstring>

#include "banks/gcrypt_library.h"
#include "core/diagnostics.h"
#include "core/random/secure_random.h"
#include "network/transport/datagram.h"

bool IsAnswerableSource(const NetAddress& source) {
  if (source.port == 0) return false;
  const uint32_t firstOctet = source.ip >> 24;
  // 0.0.0.0/8, multicast 224.0.0.0/4, reserved 240.0.0.0/4 with the
  // broadcast address.
  return firstOctet != 0 && firstOctet < 224;
}

namespace {

constexpr size_t kSecretBytes = 32;

gcry_mac_hd_t Handle(void* handle) {
  return static_cast<gcry_mac_hd_t>(handle);
}

}  // namespace

LoginKeys::LoginKeys() {
  EnsureGcryptInitialized();
  uint8_t secret[kSecretBytes];
  for (size_t n = 0; n < kSecretBytes; n += 4) {
    const uint32_t word = SecureRandom::NextU32();
    std::memcpy(secret + n, &word, sizeof(word));
  }
  gcry_mac_hd_t raw = nullptr;
  if (gcry_mac_open(&raw, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0) raw = nullptr;
  if (raw != nullptr && gcry_mac_setkey(raw, secret, sizeof(secret)) != 0) {
    gcry_mac_close(raw);
    raw = nullptr;
  }
  // Unlike a plain memset, this wipe may not be optimised away; the library's handle keeps its own
  // copy of the key.
  explicit_bzero(secret, sizeof(secret));
  if (raw == nullptr) LstF("NetServer: the login key MAC could not be set up; no login can succeed");
  handle_ = raw;
}

LoginKeys::~LoginKeys() {
  if (handle_ != nullptr) gcry_mac_close(Handle(handle_));
}

std::optional<uint32_t> LoginKeys::KeyIn(const NetAddress& source, uint64_t window) {
  if (handle_ == nullptr) return std::nullopt;
  uint8_t message[14];
  WriteLe32(message, source.ip);
  WriteLe16(message + 4, source.port);
  WriteLe64(message + 6, window);
  uint8_t mac[32];
  size_t length = sizeof(mac);
  const gcry_mac_hd_t handle = Handle(handle_);
  // The reset clears the previous message but keeps the secret. The 14 bytes are address (4), port
  // (2) and window (8); the key is the first 4 of the 32 MAC bytes.
  if (gcry_mac_reset(handle) != 0 || gcry_mac_write(handle, message, sizeof(message)) != 0 ||
      gcry_mac_read(handle, mac, &length) != 0 || length < 4) {
    return std::nullopt;
  }
  return ReadLe32(mac);
}

std::optional<uint32_t> LoginKeys::KeyFor(const NetAddress& source, uint64_t now) {
  return KeyIn(source, now / kWindow);
}

bool LoginKeys::Accepts(const NetAddress& source, uint32_t key, uint64_t now) {
  // At 17 s the window is 2, so keys of windows 2 and 1 pass: one handed out at 15.9 s is taken
  // until just before 24 s. Window 0 has no predecessor and is tried twice, as subtracting would
  // wrap.
  const uint64_t window = now / kWindow;
  bool accepted = false;
  // Both windows are always computed, so that the time taken tells nothing.
  for (const uint64_t candidate : {window, window == 0 ? window : window - 1}) {
    const std::optional<uint32_t> expected = KeyIn(source, candidate);
    if (expected) accepted |= (*expected ^ key) == 0;
  }
  return accepted;
}

bool QueryReplyLimiter::Take(Window& window, uint32_t limit, uint64_t now) {
  if (now - window.start >= kWindow) {
    window.start = now;
    window.count = 0;
  }
  return window.count < limit;
}

// Both limits are checked before either count goes up, so a refused reply uses up neither. Pruning
// must come before the reference is taken, as it may erase this address's own entry.
bool QueryReplyLimiter::Allow(uint32_t ip, uint64_t now) {
  if (!Take(all_, kInAll, now)) return false;
  if (byAddress_.size() > kInAll * 4) {
    std::erase_if(byAddress_,
                  [&](const auto& entry) { return now - entry.second.start >= kWindow; });
  }
  Window& mine = byAddress_[ip];
  if (!Take(mine, kPerAddress, now)) return false;
  ++mine.count;
  ++all_.count;
  return true;
}

void LoginLockout::Trim(uint64_t now) {
  for (auto& [ip, entry] : entries_) {
    while (!entry.refusals.empty() && now - entry.refusals.front() >= kWindow) {
      entry.refusals.pop_front();
    }
  }
  std::erase_if(entries_, [&](const auto& entry) {
    return entry.second.refusals.empty() && now >= entry.second.lockedUntil;
  });
}

bool LoginLockout::IsLocked(uint32_t ip, uint64_t now) {
  const auto found = entries_.find(ip);
  return found != entries_.end() && now < found->second.lockedUntil;
}

// Refusals at 0, 10, 20, 30 and 40 s lock the address until 100 s. The list is cleared with the
// lock, so another lock takes five new refusals.
void LoginLockout::RecordWrongPassword(uint32_t ip, uint64_t now) {
  if (entries_.size() >= kCapacity && entries_.count(ip) == 0) Trim(now);
  if (entries_.size() >= kCapacity && entries_.count(ip) == 0) return;
  Entry& entry = entries_[ip];
  while (!entry.refusals.empty() && now - entry.refusals.front() >= kWindow) {
    entry.refusals.pop_front();
  }
  entry.refusals.push_back(now);
  if (entry.refusals.size() >= kRefusals) {
    entry.lockedUntil = now + kLockTime;
    entry.refusals.clear();
  }
}
