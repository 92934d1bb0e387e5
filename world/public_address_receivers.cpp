// The public-address receivers in the local listener's range, kept by the
// World for the voice system, and whether the last change altered them.

#include <algorithm>

#include "entities/entity.h"
#include "world/world.h"

void World::SetPASReceiverActive(Entity& receiver, bool on) {
  const auto listed = std::find_if(pasReceivers_.begin(), pasReceivers_.end(),
                                   [&receiver](const Ref<Entity>& entry) { return entry.Get() == &receiver; });
  bool changed = false;
  if (on && listed == pasReceivers_.end()) {
    pasReceivers_.emplace_back(&receiver);
    changed = true;
  } else if (!on && listed != pasReceivers_.end()) {
    pasReceivers_.erase(listed);
    changed = true;
  }
  pasReceiversChanged_ = changed;
}
