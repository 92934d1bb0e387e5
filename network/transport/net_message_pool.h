#pragma once
// The process-wide source of transport messages. Small bodies (below 512
// bytes) are recycled by capacity, so that the steady stream of game
// messages allocates nothing; the pool tracks every message it handed out and
// takes back those nobody else holds any more. It looks for those a few
// table slots at a time, so a request never pays for a walk over every
// message in use; and a request that replaces a message handed back through
// Recycle skips the look, since no unheld message was added for it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_message.h"

class NetMessageChannel;
struct FreeTableKey;
struct AllMessagesTableKey;
template <class T, class KeyOf>
class KeyedRefTable;

class NetMessagePool : public RefCountSafe {
 public:
  // Bodies at or above this size are freed when their holders let go.
  static constexpr uint32_t kRecycledBodyLimit = 512;
  // Idle messages beyond this many bytes are freed rather than kept.
  static constexpr size_t kIdleByteLimit = size_t{4} << 20;
  // Slots of the handed-out table looked at on each request: a round over
  // the table (at least twice as many slots as messages) ends within a
  // quarter as many requests as it has slots, so unheld messages never
  // make up more than about a third of those handed out.
  static constexpr int32_t kCollectSlotsPerRequest = 8;
  // Requests that Recycle calls may pay for in advance, and the longest run
  // of requests without a look even so (a message let go by its last
  // holder without Recycle is still found while the table does not grow).
  static constexpr int32_t kMaxCollectCredit = 4096;
  static constexpr int32_t kCollectAtLeastEvery = 64;

  NetMessagePool();
  ~NetMessagePool() override;
  NetMessagePool(const NetMessagePool&) = delete;
  NetMessagePool& operator=(const NetMessagePool&) = delete;

  // A reset message with room for `bodySize` bytes, made for `channel`; null
  // only when memory ran out.
  Ref<NetMessage> newMessage(uint32_t bodySize, NetMessageChannel* channel);
  // Takes the caller's reference. A message that only the caller and the pool
  // still hold is reset and kept for reuse (small ones) or freed; one that
  // others still hold is collected once they let go.
  void Recycle(Ref<NetMessage>& message);
  // Recycles every handed-out message that only the pool still holds.
  void CollectUnused();
  // Starts loading what recycling `message` reads, for a caller that will
  // hand back messages it has not touched for a while.
  void Prefetch(const NetMessage& message) const;
  size_t GetFreeBytes() const;
  // Frees the idle chain whose head was handed out earliest; its bytes.
  size_t FreeOldest();
  // Collects, then frees every idle message; the bytes freed.
  size_t Trim();
  // One line per idle chain: "%4u" capacity and chain length.
  std::vector<std::string> GetFreeStats() const;
  // One line per handed-out message: "%4u" capacity and 1.
  std::vector<std::string> GetUsedStats() const;

  // The bytes an idle message counts for.
  static size_t IdleBytes(const NetMessage& message);

 private:
  bool RecycleLocked(Ref<NetMessage>& message);
  void CollectUnusedLocked();
  // Takes back the unheld messages among the next few slots.
  void CollectStepLocked();
  size_t FreeChainLocked(uint64_t key);

  mutable std::mutex lock_;
  std::unique_ptr<KeyedRefTable<NetMessage, FreeTableKey>> free_;
  std::unique_ptr<KeyedRefTable<NetMessage, AllMessagesTableKey>> all_;
  int32_t collectCursor_ = 0;
  // Messages that left the table through Recycle and that no request has
  // replaced yet.
  int32_t collectCredit_ = 0;
  int32_t requestsWithoutStep_ = 0;
  size_t idleBytes_ = 0;
};

// The pool every channel takes its messages from; registered as the
// free-on-demand cache "NetMsg" on first use.
NetMessagePool& GlobalNetMessagePool();
