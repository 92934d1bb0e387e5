#pragma once
// The messages a player joining a running game must get to see the world
// as the others do: the phases of map objects' animations, the custom radio
// channels and the weather. A newer message replaces the ones it makes
// stale, so the list holds the current state rather than its history.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/formats/network_message.h"

class JoinInProgressList {
 public:
  // Past this the oldest animation entries make room.
  static constexpr size_t kMaxEntries = 4096;

  struct Entry {
    int32_t type = 0;
    NetworkMessageRef message;
  };

  // Removes every entry the message overrides, keeping the order of the
  // others, and appends the message: an animation phase overrides the one
  // of the same object and animation, a radio-channel message the one of
  // its kind and channel, a weather message the earlier one of its type.
  void AddInitAndRemoveOverridden(int32_t type, NetworkMessage& message);
  void Clear() { entries_.clear(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  void MakeRoom();

  std::vector<Entry> entries_;
  uint64_t evicted_ = 0;
};
