#include "network/transport/session/session_source_limits.h"

#include "network/transport/net_random.h"

bool IsAnswerableSource(const NetAddress& source) {
  if (source.port == 0) return false;
  const uint32_t firstOctet = source.ip >> 24;
  // 0.0.0.0/8, multicast 224.0.0.0/4, reserved 240.0.0.0/4 with the
  // broadcast address.
  return firstOctet != 0 && firstOctet < 224;
}

std::optional<uint32_t> LoginKeyTable::KeyFor(const NetAddress& source, uint64_t now,
                                              NetRandom& random) {
  const auto found = keys_.find(source.Key());
  if (found != keys_.end()) {
    if (!Expired(found->second, now)) return found->second.key;
    keys_.erase(found);
  }
  if (keys_.size() >= kCapacity) PurgeExpired(now);
  if (keys_.size() >= kCapacity) return std::nullopt;
  const uint32_t key = random.NextU32();
  keys_.emplace(source.Key(), Entry{key, now});
  return key;
}

bool LoginKeyTable::Consume(const NetAddress& source, uint32_t key, uint64_t now) {
  const auto found = keys_.find(source.Key());
  if (found == keys_.end()) return false;
  if (Expired(found->second, now)) {
    keys_.erase(found);
    return false;
  }
  if (found->second.key != key) return false;
  keys_.erase(found);
  return true;
}

void LoginKeyTable::ForgetIp(uint32_t ip) {
  std::erase_if(keys_,
                [ip](const auto& entry) { return static_cast<uint32_t>(entry.first) == ip; });
}

void LoginKeyTable::PurgeExpired(uint64_t now) {
  lastPurge_ = now;
  std::erase_if(keys_, [&](const auto& entry) { return Expired(entry.second, now); });
}

void LoginKeyTable::PurgeIfDue(uint64_t now) {
  if (now - lastPurge_ >= kPurgeInterval) PurgeExpired(now);
}

bool QueryReplyLimiter::Take(Window& window, uint32_t limit, uint64_t now) {
  if (now - window.start >= kWindow) {
    window.start = now;
    window.count = 0;
  }
  return window.count < limit;
}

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
