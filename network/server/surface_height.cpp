#include "network/server/surface_height.h"

#include "app/app_links.h"
#include "network/server/game_services.h"

namespace {

class StandInHeight final : public ISurfaceHeight {
 public:
  float RoadSurfaceYAboveWater(const Vector3& position) override {
    ReportMissingStep("Find the surface height under a point");
    return position.y;
  }
};

}  // namespace

ISurfaceHeight& StandInSurfaceHeight() {
  static StandInHeight height;
  return height;
}

ISurfaceHeight& ServerGameServices::SurfaceHeight() const {
  return surfaceHeight ? *surfaceHeight : StandInSurfaceHeight();
}
