#pragma once
// The landscape's list of id trackers: every link tracker that knows an
// object id is listed while it exists. When the landscape tears its
// objects down, the trackers still listed (links nobody released) are
// reported and keep no id, so they never find an object of the next world.
// The landscape owns one and installs it (InstallIdTrackerList) while its
// objects exist.

#include <cstddef>
#include <unordered_set>

#include "network/messages/soft_link_tracker.h"

class ObjectIdTrackers final : public IdTrackerList {
 public:
  ObjectIdTrackers() = default;
  ObjectIdTrackers(const ObjectIdTrackers&) = delete;
  ObjectIdTrackers& operator=(const ObjectIdTrackers&) = delete;
  ~ObjectIdTrackers() { ReleaseAll(); }

  void Add(TrackSoftLinks& tracker) override { trackers_.insert(&tracker); }
  void Remove(TrackSoftLinks& tracker) override { trackers_.erase(&tracker); }
  size_t Count() const { return trackers_.size(); }
  // "Link to <id in hex> (<object>) not released" for each tracker still
  // listed; each then keeps no id, and the list is empty.
  void ReleaseAll();

 private:
  std::unordered_set<TrackSoftLinks*> trackers_;
};
