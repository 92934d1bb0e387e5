// The World's list of script locations ends with the World's reset, so a
// restarted mission finds none of the previous one's.

#include <gtest/gtest.h>

#include "missions/locations/world_locations.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace world_locations_test {

TEST(WorldLocationsReset, TheWorldsResetEmptiesTheList) {
  vorn::test::WorldSeams seams;
  World world{nullptr, false, &seams.clock};
  Ref<Location> camp(new Location());
  ASSERT_TRUE(TheWorldLocations().Add(camp));
  world.Reset();
  EXPECT_EQ(TheWorldLocations().Size(), 0);
  // The list held the only other reference.
  EXPECT_EQ(camp->RefCounter(), 1);
}

}  // namespace world_locations_test
