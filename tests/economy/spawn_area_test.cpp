// A fresh spawn area: the defaults every area starts from, whatever it held
// before, and a starting angle of its own for each.

#include "economy/spawn_area.h"

#include <gtest/gtest.h>

#include "core/random/random_generator.h"

namespace {

TEST(SpawnArea, AFreshAreaHasTheDefaultsAroundItsCentre) {
  WRSpawnArea area;
  area.alive = 7;
  area.radius = 3.0f;
  InitSpawnArea(area, Vector3(1.0f, 2.0f, 3.0f), 0.25f);
  EXPECT_EQ(area.position, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(area.radius, 50.0f);
  EXPECT_EQ(area.innerRadius, 12.500001f);
  EXPECT_EQ(area.outerRadius, 150.0f);
  EXPECT_EQ(area.angle, 90.0f);
  EXPECT_EQ(area.respawnDelay, 20.0f);
  EXPECT_EQ(area.zoneSpawnDist, 100.0f);
  EXPECT_EQ(area.index, -1);
  EXPECT_EQ(area.categoryIndex, -1);
  EXPECT_EQ(area.alive, 0) << "everything else starts at zero";
}

TEST(SpawnArea, TwoAreasMadeInTurnGetTheirOwnAngles) {
  RandomGenerator random(12345, 0);
  WRSpawnArea first;
  WRSpawnArea second;
  InitSpawnArea(first, Vector3(), random.RandomFloat());
  InitSpawnArea(second, Vector3(), random.RandomFloat());
  EXPECT_NE(first.angle, second.angle);
  for (const WRSpawnArea* area : {&first, &second}) {
    EXPECT_GE(area->angle, 0.0f);
    EXPECT_LT(area->angle, 360.0f);
  }
}

}  // namespace
