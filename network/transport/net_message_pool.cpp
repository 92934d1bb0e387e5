#include "network/transport/net_message_pool.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "core/memory/free_on_demand.h"
#include "core/memory/memory_free_on_demand.h"
#include "network/transport/keyed_ref_table.inl"
#include "network/transport/transport_table_keys.h"

namespace {

std::atomic<uint32_t> gAllocationCounter{1};

constexpr float kLoadFactor = 0.5f;
constexpr int32_t kFreeTableFirstEntries = 400;
constexpr int32_t kAllTableFirstEntries = 12;

// Releases a detached chain link by link.
void ReleaseChain(Ref<NetMessage> head) {
  while (head) {
    Ref<NetMessage> next = head->TakeQueueLink();
    head = std::move(next);
  }
}

}  // namespace

NetMessagePool::NetMessagePool()
    : free_(std::make_unique<KeyedRefTable<NetMessage, FreeTableKey>>(kLoadFactor,
                                                                      kFreeTableFirstEntries)),
      all_(std::make_unique<KeyedRefTable<NetMessage, AllMessagesTableKey>>(
          kLoadFactor, kAllTableFirstEntries)) {}

NetMessagePool::~NetMessagePool() {
  std::lock_guard guard(lock_);
  KeyedRefTable<NetMessage, FreeTableKey>::Cursor cursor = 0;
  Ref<NetMessage> head;
  std::vector<uint64_t> keys;
  while (free_->Iterate(cursor, head)) keys.push_back(FreeTableKey::Key(*head));
  head.Free();
  for (const uint64_t key : keys) FreeChainLocked(key);
}

size_t NetMessagePool::IdleBytes(const NetMessage& message) {
  return message.Capacity() + sizeof(NetMessage);
}

Ref<NetMessage> NetMessagePool::newMessage(uint32_t bodySize, NetMessageChannel* channel) {
  Ref<NetMessage> message;
  {
    std::lock_guard guard(lock_);
    // Each request adds a message to the table; unless a recycled one left
    // it meanwhile, the unheld ones are looked for among a few more slots.
    if (collectCredit_ > 0 && ++requestsWithoutStep_ < kCollectAtLeastEvery) {
      --collectCredit_;
    } else {
      requestsWithoutStep_ = 0;
      CollectStepLocked();
    }
    if (bodySize < kRecycledBodyLimit) {
      const uint32_t slack = std::max<uint32_t>(bodySize * 8 / 32, 32);
      for (uint32_t capacity = bodySize; capacity < bodySize + slack; ++capacity) {
        // The chain's head leaves the table; the next one takes its place.
        if (!free_->Remove(capacity, &message)) continue;
        if (Ref<NetMessage> next = message->TakeQueueLink()) free_->Insert(std::move(next));
        // Reset when it came back, and held by nobody since.
        idleBytes_ -= IdleBytes(*message);
        break;
      }
    }
    if (message) {
      if (all_->Insert(message) == TableInsert::kFull) return {};
      message->SetAllocationNumber(gAllocationCounter.fetch_add(1, std::memory_order_relaxed));
    }
  }
  if (!message) {
    // Allocated without the lock, which every channel's sender and receiver
    // share: the allocation is the longest step of a request.
    auto* created =
        new (std::nothrow) NetMessage(bodySize + static_cast<uint32_t>(kDatagramHeaderSize));
    if (created == nullptr) return {};
    message = created;
    std::lock_guard guard(lock_);
    if (all_->Insert(message) == TableInsert::kFull) return {};
    message->SetAllocationNumber(gAllocationCounter.fetch_add(1, std::memory_order_relaxed));
  }
  message->SetChannel(channel);
  return message;
}

bool NetMessagePool::RecycleLocked(Ref<NetMessage>& message) {
  NetMessage& m = *message;
  // Held by the caller and the table only; anyone else still uses it (a
  // message the pool does not know is never taken either way).
  if (m.RefCounter() > 2) return false;
  if (!all_->Remove(AllMessagesTableKey::Key(m))) return false;
  m.Reset();
  if (m.BodyCapacity() < kRecycledBodyLimit && idleBytes_ + IdleBytes(m) <= kIdleByteLimit) {
    // The message becomes the head of its chain; the previous head follows.
    Ref<NetMessage> head;
    if (free_->Insert(std::move(message), &head) != TableInsert::kFull) {
      m.SetQueueLink(std::move(head));
      idleBytes_ += IdleBytes(m);
    }
  }
  return true;
}

void NetMessagePool::Recycle(Ref<NetMessage>& message) {
  if (!message) return;
  // Someone else still holds it (the check is made again under the lock):
  // a receiver hands back every message it delivered, most of them still
  // held by their caller, and needs no lock for that.
  if (message->RefCounter() > 2) {
    message.Free();
    return;
  }
  {
    std::lock_guard guard(lock_);
    if (RecycleLocked(message) && collectCredit_ < kMaxCollectCredit) ++collectCredit_;
  }
  message.Free();
}

void NetMessagePool::CollectUnusedLocked() {
  KeyedRefTable<NetMessage, AllMessagesTableKey>::Cursor cursor = 0;
  Ref<NetMessage> message;
  while (all_->Iterate(cursor, message)) {
    if (message->RefCounter() <= 2) RecycleLocked(message);
  }
}

void NetMessagePool::CollectStepLocked() {
  Ref<NetMessage> visited[kCollectSlotsPerRequest];
  const int32_t count = all_->TakeUnheldInRange(collectCursor_, kCollectSlotsPerRequest, visited);
  // Checked again by the recycling: a holder may have appeared meanwhile.
  for (int32_t n = 0; n < count; ++n) RecycleLocked(visited[n]);
}

void NetMessagePool::Prefetch(const NetMessage& message) const {
  std::lock_guard guard(lock_);
  all_->Prefetch(AllMessagesTableKey::Key(message));
}

void NetMessagePool::CollectUnused() {
  std::lock_guard guard(lock_);
  CollectUnusedLocked();
}

size_t NetMessagePool::GetFreeBytes() const {
  std::lock_guard guard(lock_);
  return idleBytes_;
}

size_t NetMessagePool::FreeChainLocked(uint64_t key) {
  Ref<NetMessage> head;
  if (!free_->Remove(key, &head)) return 0;
  size_t bytes = 0;
  for (const NetMessage* m = head.Get(); m != nullptr; m = m->QueueLink().Get()) {
    bytes += IdleBytes(*m);
  }
  idleBytes_ -= bytes;
  ReleaseChain(std::move(head));
  return bytes;
}

size_t NetMessagePool::FreeOldest() {
  std::lock_guard guard(lock_);
  KeyedRefTable<NetMessage, FreeTableKey>::Cursor cursor = 0;
  Ref<NetMessage> head;
  bool found = false;
  uint64_t oldestKey = 0;
  uint32_t oldestNumber = 0;
  while (free_->Iterate(cursor, head)) {
    if (!found || head->AllocationNumber() < oldestNumber) {
      found = true;
      oldestNumber = head->AllocationNumber();
      oldestKey = FreeTableKey::Key(*head);
    }
  }
  head.Free();
  return found ? FreeChainLocked(oldestKey) : 0;
}

size_t NetMessagePool::Trim() {
  std::lock_guard guard(lock_);
  CollectUnusedLocked();
  KeyedRefTable<NetMessage, FreeTableKey>::Cursor cursor = 0;
  Ref<NetMessage> head;
  std::vector<uint64_t> keys;
  while (free_->Iterate(cursor, head)) keys.push_back(FreeTableKey::Key(*head));
  head.Free();
  size_t bytes = 0;
  for (const uint64_t key : keys) bytes += FreeChainLocked(key);
  return bytes;
}

std::vector<std::string> NetMessagePool::GetFreeStats() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  KeyedRefTable<NetMessage, FreeTableKey>::Cursor cursor = 0;
  Ref<NetMessage> head;
  while (free_->Iterate(cursor, head)) {
    int length = 0;
    for (const NetMessage* m = head.Get(); m != nullptr; m = m->QueueLink().Get()) ++length;
    char line[32];
    std::snprintf(line, sizeof line, "%4u %d", head->Capacity(), length);
    lines.emplace_back(line);
  }
  return lines;
}

std::vector<std::string> NetMessagePool::GetUsedStats() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  KeyedRefTable<NetMessage, AllMessagesTableKey>::Cursor cursor = 0;
  Ref<NetMessage> message;
  while (all_->Iterate(cursor, message)) {
    char line[32];
    std::snprintf(line, sizeof line, "%4u 1", message->Capacity());
    lines.emplace_back(line);
  }
  return lines;
}

namespace {

// The global pool as a free-on-demand cache: idle messages are the memory it
// can give back, oldest chain first.
class RefDNetMessagePool final : public MemoryFreeOnDemandHelper {
 public:
  RefDNetMessagePool() : pool_(new NetMessagePool) { RegisterFreeOnDemand(this); }

  NetMessagePool& Pool() const { return *pool_; }

  size_t FreeOneItem() override { return pool_->FreeOldest(); }
  float Priority() const override { return 0.2f; }
  void GetName(RString& out) const override { out = RString("NetMsg"); }
  size_t MemoryControlled() const override { return pool_->GetFreeBytes(); }

 private:
  Ref<NetMessagePool> pool_;
};

}  // namespace

NetMessagePool& GlobalNetMessagePool() {
  // Lives to the end of the process: channels may return messages while
  // static objects are torn down.
  static RefDNetMessagePool& global = *new RefDNetMessagePool;
  return global.Pool();
}
