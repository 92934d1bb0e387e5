// The outside camera pulled in front of what stands between it and the
// eye: which hits count, the see-through objects' least depth, and the
// camera entity's own body behind the camera.

#include "world/camera_clearance.h"

#include <gtest/gtest.h>

#include <vector>

namespace camera_clearance_test {
namespace {

// Every ray meets the same objects at the same fractions; rays cast
// against the camera entity meet its own.
class ScriptedRays final : public CameraRayCaster {
 public:
  void CastRay(const Vector3& from, const Vector3& to, bool reverse, std::vector<CameraRayHit>& hits) override {
    ++(reverse ? reverseRays : rays);
    const std::vector<CameraRayHit>& met = reverse ? body : world;
    hits.insert(hits.end(), met.begin(), met.end());
  }
  std::vector<CameraRayHit> world;
  std::vector<CameraRayHit> body;
  int rays = 0;
  int reverseRays = 0;
};

CameraRayHit Hit(float viewDensity, float size, const Vector3& place, float fraction) {
  CameraRayHit hit;
  hit.viewDensity = viewDensity;
  hit.size = size;
  hit.place = place;
  hit.fraction = fraction;
  return hit;
}

// The eye at the origin, the wanted camera 10 m behind it.
const Vector3 kEye(0.0f, 0.0f, 0.0f);
const Vector3 kWanted(0.0f, 0.0f, -10.0f);
constexpr float kEntitySize = 4.0f;

TEST(ClearOutsideCamera, TheCameraStopsInFrontOfWhatCounts) {
  struct Case {
    const char* what;
    std::vector<CameraRayHit> world;
    std::vector<CameraRayHit> body;
    float expectedDistance;
    bool pulled;
  };
  const Vector3 near(0.0f, 0.0f, -5.0f);
  const Case cases[] = {
      {"nothing in the way", {}, {}, 10.0f, false},
      {"a wall halfway", {Hit(-100.0f, 5.0f, near, 0.5f)}, {}, 5.0f, true},
      {"foliage near the eye: 1.2 m at least", {Hit(-5.0f, 5.0f, near, 0.05f)}, {}, 1.2f, true},
      {"foliage halfway", {Hit(-5.0f, 5.0f, near, 0.5f)}, {}, 5.0f, true},
      {"a thin object never counts", {Hit(-2.0f, 5.0f, near, 0.3f)}, {}, 10.0f, false},
      {"an object without size never counts", {Hit(-100.0f, 0.0f, near, 0.3f)}, {}, 10.0f, false},
      // (5^2 + 45^2) x 2^2 against (10 x 0.2)^2: far for its size.
      {"a small object far from the camera", {Hit(-100.0f, 0.2f, {5.0f, 0.0f, 35.0f}, 0.3f)}, {}, 10.0f, false},
      // Looking back from the camera at its own entity is no obstacle.
      {"the entity's own body", {}, {Hit(-100.0f, 5.0f, near, 0.6f)}, 10.0f, false},
  };
  for (const Case& c : cases) {
    ScriptedRays rays;
    rays.world = c.world;
    rays.body = c.body;
    Vector3 camera = kWanted;
    EXPECT_EQ(ClearOutsideCamera(rays, camera, kEye, kEntitySize), c.pulled) << c.what;
    EXPECT_NEAR(camera.z, -c.expectedDistance, 0.05f) << c.what;
    EXPECT_FLOAT_EQ(camera.x, 0.0f) << c.what;
    EXPECT_FLOAT_EQ(camera.y, 0.0f) << c.what;
    // Two bundles of five rays from the eye, one back from the camera.
    EXPECT_EQ(rays.rays, 10) << c.what;
    EXPECT_EQ(rays.reverseRays, 5) << c.what;
  }
}

// The outer rays spread by the offsets in the bundle's frame; the
// smallest fraction times each ray's own length caps the free length.
TEST(CameraProbe, EachRayIsCappedByItsOwnLength) {
  class Recorder final : public CameraRayCaster {
   public:
    void CastRay(const Vector3& from, const Vector3& to, bool, std::vector<CameraRayHit>& hits) override {
      starts.push_back(from);
      ends.push_back(to);
      // Only the ray ending to the right meets a wall, three quarters of
      // the way.
      if (to.x > 0.5f) {
        CameraRayHit hit;
        hit.viewDensity = -100.0f;
        hit.size = 5.0f;
        hit.place = to;
        hit.fraction = 0.75f;
        hits.push_back(hit);
      }
    }
    std::vector<Vector3> starts;
    std::vector<Vector3> ends;
  };
  Recorder caster;
  CameraProbeRays rays;
  rays.side = Vector3(1.0f, 0.0f, 0.0f);
  rays.up = Vector3(0.0f, 1.0f, 0.0f);
  rays.length = 10.0f;
  rays.aim = kWanted;
  rays.from = kEye;
  rays.to = kWanted;
  rays.endOffset = 2.0f;
  const float free = CameraProbe(caster, rays, kEntitySize);
  ASSERT_EQ(caster.ends.size(), 5u);
  EXPECT_EQ(caster.ends[0], kWanted);
  EXPECT_EQ(caster.ends[1], Vector3(2.0f, 0.0f, -10.0f));
  EXPECT_EQ(caster.ends[4], Vector3(0.0f, -2.0f, -10.0f));
  for (const Vector3& start : caster.starts) EXPECT_EQ(start, kEye);
  // sqrt(10^2 + 2^2) x 0.75.
  EXPECT_NEAR(free, 7.649f, 1e-3f);
  rays.count = 1;
  EXPECT_FLOAT_EQ(CameraProbe(caster, rays, kEntitySize), 10.0f) << "the centre ray alone meets nothing";
}

}  // namespace
}  // namespace camera_clearance_test
