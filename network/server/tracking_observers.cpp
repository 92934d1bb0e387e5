#include "network/server/tracking_observers.h"

#include "network/server/game_services.h"

namespace {

class NoTrackingObserverList final : public ITrackingObservers {
 public:
  void AddObserver(int32_t) override {}
  void RemoveObserver(int32_t) override {}
};

}  // namespace

ITrackingObservers& NoTrackingObservers() {
  static NoTrackingObserverList observers;
  return observers;
}

ITrackingObservers& ServerGameServices::TrackingObservers() const {
  return trackingObservers != nullptr ? *trackingObservers : NoTrackingObservers();
}
