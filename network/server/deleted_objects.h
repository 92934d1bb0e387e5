#pragma once
// The server's memory of recently deleted objects: their id, when they
// were deleted (32-bit game-time milliseconds) and who owned them last, so
// that late messages about them are recognised. Entries age out after ten
// minutes and at most a million are kept, the oldest going first: a client
// that confirms nothing must not grow the map for the life of the server.

#include <cstdint>
#include <deque>
#include <optional>

#include "network/messages/network_id_maps.h"

class DeletedObjectMap {
 public:
  static constexpr int32_t kLifetimeMs = 10 * 60 * 1000;
  static constexpr uint32_t kMaxEntries = 1000000;

  struct Deletion {
    int32_t timeMs = 0;
    int32_t owner = 0;
  };

  explicit DeletedObjectMap(uint32_t maxEntries = kMaxEntries) : maxEntries_(maxEntries) {}

  // Remembers (or re-remembers) a deletion at `nowMs`; old entries go.
  void Insert(const NetworkId& id, int32_t nowMs, int32_t owner);
  std::optional<Deletion> Find(const NetworkId& id) const;
  bool Remove(const NetworkId& id);
  // Drops the entries older than the lifetime at `nowMs` (wrap-aware).
  void Age(int32_t nowMs);
  void Clear();
  uint32_t Size() const { return map_.Size(); }

 private:
  struct Stamp {
    NetworkId id;
    int32_t timeMs;
  };
  void DropOldest();

  uint32_t maxEntries_;
  NetworkIdHashMap map_;
  // Insertions in time order; an entry whose map entry changed since is
  // skipped when it comes up.
  std::deque<Stamp> order_;
};
