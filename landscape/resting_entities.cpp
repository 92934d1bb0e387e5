#include "landscape/resting_entities.h"

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "entities/entity.h"

namespace {

constexpr int kLogAdditions = 8;
int debugFlags = 0;

class StandInListener final : public RestingEntityListener {
 public:
  void EntityCameToRest(Entity& entity) override {
    ReportMissingStep("Count an item that came to rest in the central economy");
    // The report above is made whatever the flags are; they only govern the line per entity.
    if ((debugFlags & kLogAdditions) == 0) return;
    const Vector3 at = entity.GetTransform().position;
    LstF("  Adding %s at [%0.0f,%0.0f]", entity.DebugName().CStr(), at.x, at.z);
  }
};

StandInListener& StandIn() {
  static StandInListener listener;
  return listener;
}

RestingEntityListener* installed = nullptr;

}  // namespace

RestingEntityListener& TheRestingEntityListener() { return installed != nullptr ? *installed : StandIn(); }

RestingEntityListener* InstallRestingEntityListener(RestingEntityListener* listener) {
  RestingEntityListener* const previous = installed;
  installed = listener;
  return previous;
}

void SetRestingEntityDebugFlags(int flags) { debugFlags = flags; }
