// A motorbike placed on the ground pitches with the slope along its
// heading but never leans sideways, and stands on its wheels' contacts,
// sunk by its dampers' rest compression.

#include <gtest/gtest.h>

#include <cmath>

#include "landscape/landscape.h"
#include "objects/object_landscape.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"

namespace motorcycle_placement_test {
namespace {

using motorcycle_test::MotorcycleTest;

TEST_F(MotorcycleTest, APlacedBikePitchesWithTheSlopeAlongItsHeadingButNeverLeans) {
  Landscape* const landscape = ServerLandscape();
  ASSERT_NE(landscape, nullptr);
  // The ground rises 1 m a cell (10 m) towards +x.
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) landscape->GetScenery().SetHeight(x, z, 20.0f + static_cast<float>(x));
  }
  Motorcycle& bike = MakeBike();
  const float rest = bike.Type().dampers.RestPosition();
  struct PlaceCase {
    const char* what;
    Vector3 heading;
    Vector3 up;  // the placed bike's up axis
  };
  const PlaceCase cases[] = {
      {"across the slope: upright", {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},
      {"up the slope: pitched with it", {1.0f, 0.0f, 0.0f}, Vector3(-0.1f, 1.0f, 0.0f).Normalized()},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 placed = kIdentityMatrix4;
    // Rolled well over before it is placed.
    placed.orientation.SetUpAndDirection(Vector3(0.5f, 1.0f, 0.0f).Normalized(), c.heading);
    placed.position = Vector3(205.0f, 0.0f, 205.0f);
    bike.PlaceOnSurface(placed, true);
    const Vector3 up = placed.orientation.Up();
    EXPECT_NEAR(up.x, c.up.x, 1e-3f);
    EXPECT_NEAR(up.y, c.up.y, 1e-3f);
    EXPECT_NEAR(up.z, c.up.z, 1e-3f);
    EXPECT_NEAR(placed.orientation.Direction().Dot(c.heading), std::sqrt(1.0f - up.Dot(c.heading) * up.Dot(c.heading)),
                1e-3f)
        << "the heading is kept";
    const float surface =
        CurrentObjectLandscape().SurfaceYWithSlope(placed.position.x, placed.position.z, nullptr, nullptr, nullptr);
    EXPECT_NEAR(placed.position.y, surface - bike.GetShape()->LowestGroundY() - up.y * rest, 1e-3f)
        << "on the wheels' contacts";
  }
}

}  // namespace
}  // namespace motorcycle_placement_test
