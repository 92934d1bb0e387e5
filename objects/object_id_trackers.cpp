/*
 * Reports and clears the links still listed at teardown, walking a moved-out set so that a Remove
 * meanwhile cannot disturb the loop, and logging each id before it is forgotten.
 */
#include "objects/object_id_trackers.h"

#include <cinttypes>

#include "core/diagnostics.h"
#include "network/messages/network_object.h"

void ObjectIdTrackers::ReleaseAll() {
  const std::unordered_set<TrackSoftLinks*> listed = std::move(trackers_);
  trackers_.clear();
  for (TrackSoftLinks* const tracker : listed) {
    const NetworkObject* const target = tracker->Target();
    LstF("Link to %" PRIx64 " (%s) not released", static_cast<uint64_t>(tracker->GetObjectId()),
         target != nullptr ? target->GetDebugName() : "");
    tracker->ForgetObjectId();
  }
}
