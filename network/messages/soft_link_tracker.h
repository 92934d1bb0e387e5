#pragma once
// The record that soft links to one object share: it points at the object
// while the object lives and keeps the object's id, so that a link to a
// static map object can find it again after its landscape cell was
// unloaded and loaded anew. The links themselves belong to the world layer;
// this is the part a network object owns and clears.

#include <cstdint>

#include "core/ref_count.h"

class NetworkObject;
class TrackSoftLinks;

// The list trackers with an object id join while they exist: the
// landscape's id trackers, which it reports when its objects are torn down
// while links still hold them. None installed: trackers are not listed.
class IdTrackerList {
 public:
  virtual void Add(TrackSoftLinks& tracker) = 0;
  virtual void Remove(TrackSoftLinks& tracker) = 0;

 protected:
  ~IdTrackerList() = default;
};
void InstallIdTrackerList(IdTrackerList* list);

class TrackSoftLinks final : public RefCount {
 public:
  TrackSoftLinks(NetworkObject* target, int64_t objectId);
  TrackSoftLinks(const TrackSoftLinks&) = delete;
  TrackSoftLinks& operator=(const TrackSoftLinks&) = delete;

  // The object while it lives; null when it is gone or only its id is known.
  NetworkObject* Target() const { return target_; }
  int64_t GetObjectId() const { return objectId_; }
  // The list's own teardown: the tracker keeps no id and leaves the list
  // without telling it.
  void ForgetObjectId() {
    objectId_ = 0;
    list_ = nullptr;
  }

  // The one shared tracker of no object: no target, id 0. Never freed.
  static TrackSoftLinks& Null();
  // A tracker of its own for a link to a static map object: only the id.
  static Ref<TrackSoftLinks> ForId(int64_t objectId);

  // The tracker a link should hold when it is locked: its own while it has
  // a target or no id; for an id alone, the tracker of the static map object
  // with that id when the landscape holds it (FindStaticMapObject), else
  // the null tracker.
  static Ref<TrackSoftLinks> Resolve(const Ref<TrackSoftLinks>& tracker);

 private:
  friend class NetworkObject;
  // The last reference went: the object forgets this record.
  void OnUsedZero() const override;

  NetworkObject* target_;
  int64_t objectId_;
  IdTrackerList* list_ = nullptr;
};
