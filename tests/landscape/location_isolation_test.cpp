#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "landscape/delaunay.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"

namespace location_isolation_test {

constexpr float kNone = std::numeric_limits<float>::max();

LocationRecord At(float x, float z, float priority, LocationDrawStyle style = LocationDrawStyle::kName) {
  LocationRecord location;
  location.drawStyle = style;
  location.position = Vector3(x, 0, z);
  location.priority = priority;
  return location;
}

// The distances by brute force: within each style, rank by priority and
// then by the landscape's random value of the rounded position, and take
// the nearest of the locations ranked above and the corners of the
// triangle around the style's locations.
std::vector<float> BruteForce(const std::vector<LocationRecord>& locations) {
  std::vector<float> result(locations.size(), 0);
  for (const LocationDrawStyle style :
       {LocationDrawStyle::kIcon, LocationDrawStyle::kArea, LocationDrawStyle::kMount, LocationDrawStyle::kName}) {
    std::vector<size_t> order;
    for (size_t i = 0; i < locations.size(); ++i) {
      if (locations[i].drawStyle == style) order.push_back(i);
    }
    if (order.empty()) continue;
    auto tie = [&](size_t i) {
      return Landscape::RandomValue(static_cast<int>(std::lround(locations[i].position.x)),
                                    static_cast<int>(std::lround(locations[i].position.z)), 0);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      if (locations[a].priority != locations[b].priority) return locations[a].priority > locations[b].priority;
      return tie(a) > tie(b);
    });
    double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
    for (const size_t i : order) {
      x0 = std::min<double>(x0, locations[i].position.x);
      x1 = std::max<double>(x1, locations[i].position.x);
      z0 = std::min<double>(z0, locations[i].position.z);
      z1 = std::max<double>(z1, locations[i].position.z);
    }
    const double mx = (x1 - x0) / 4, mz = (z1 - z0) / 4;
    const double r = std::hypot(1.5 * (x1 - x0), 1.5 * (z1 - z0));
    const Delaunay::Point2d corners[3] = {
        {x0 - mx - r, z0 - mz}, {(x0 + x1) / 2, z1 + mz + r}, {x1 + mx + r, z0 - mz}};
    for (size_t k = 0; k < order.size(); ++k) {
      const Delaunay::Point2d p{locations[order[k]].position.x, locations[order[k]].position.z};
      double nearest = 1e300;
      for (const Delaunay::Point2d& corner : corners) nearest = std::min(nearest, Delaunay::Distance(p, corner));
      for (size_t j = 0; j < k; ++j) {
        const Delaunay::Point2d q{locations[order[j]].position.x, locations[order[j]].position.z};
        nearest = std::min(nearest, Delaunay::Distance(p, q));
      }
      result[order[k]] = nearest < Delaunay::kTolerance ? 0.0f : static_cast<float>(nearest);
    }
  }
  return result;
}

class LocationIsolationTest : public vorn::test::LandscapeFixture {};

TEST_F(LocationIsolationTest, RandomSetsWithTiesAndDuplicatesMatchTheBruteForceNearest) {
  std::mt19937 random(179);
  for (int round = 0; round < 30; ++round) {
    Landscape& landscape = NewLandscape();
    // Coarse coordinates and few priorities: many duplicates, ties and
    // collinear sites.
    const int count = 1 + static_cast<int>(random() % 300);
    const int spread = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(random() % spread) * 25.0f;
      const float z = static_cast<float>(random() % (spread / 2 + 1)) * 25.0f;
      const float priority = static_cast<float>(random() % 4);
      landscape._locations.push_back(At(x, z, priority, static_cast<LocationDrawStyle>(random() % 4)));
    }
    landscape.ComputeLocationIsolation();
    const std::vector<float> expected = BruteForce(landscape._locations);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(landscape._locations[i].isolation, expected[i]) << "round " << round << " location " << i;
    }
  }
}

TEST_F(LocationIsolationTest, DuplicatesSingleSitesAndOtherStylesFollowTheRanking) {
  Landscape& landscape = NewLandscape();
  landscape._locations = {At(0, 0, 5), At(300, 400, 1), At(300, 400, 1), At(0, 100, 9),
                          At(1000, 0, 1, LocationDrawStyle::kIcon), At(50, 50, 0, LocationDrawStyle::kUnknown)};
  landscape._locations[5].isolation = -7;
  landscape.ComputeLocationIsolation();
  const std::vector<LocationRecord>& locations = landscape._locations;
  EXPECT_FLOAT_EQ(locations[0].isolation, 100.0f);
  // Of the two equal sites one sees (0, 100), the other its twin.
  const float twins[2] = {locations[1].isolation, locations[2].isolation};
  EXPECT_FLOAT_EQ(std::max(twins[0], twins[1]), std::hypot(300.0f, 300.0f));
  EXPECT_EQ(std::min(twins[0], twins[1]), 0.0f);
  // The first of a style: its distance to the nearest corner, beyond the
  // style's extent.
  EXPECT_EQ(locations[3].isolation, BruteForce(locations)[3]);
  EXPECT_GT(locations[3].isolation, 400.0f);
  // Alone in its style: its triangle shrinks to its own position.
  EXPECT_EQ(locations[4].isolation, 0.0f);
  // A style outside the four is not grouped.
  EXPECT_EQ(locations[5].isolation, -7.0f);
}

TEST_F(LocationIsolationTest, ATiedPriorityIsBrokenByThePositionsRandomValue) {
  Landscape& landscape = NewLandscape();
  landscape._locations = {At(0, 0, 1), At(200, 0, 1)};
  const bool firstRanksHigher = Landscape::RandomValue(0, 0, 0) > Landscape::RandomValue(200, 0, 0);
  landscape.ComputeLocationIsolation();
  const LocationRecord& lower = landscape._locations[firstRanksHigher ? 1 : 0];
  EXPECT_FLOAT_EQ(lower.isolation, 200.0f);
  EXPECT_GT(landscape._locations[firstRanksHigher ? 0 : 1].isolation, 200.0f);
}

TEST_F(LocationIsolationTest, TheDistanceReachesTheMissionsLocation) {
  Landscape& landscape = NewLandscape();
  landscape._locations = {At(0, 0, 2), At(30, 40, 1)};
  landscape._locations[1].location = Ref<Location>(new Location("Mount", Vector3(30, 0, 40), 0, 0));
  landscape.ComputeLocationIsolation();
  EXPECT_FLOAT_EQ(landscape._locations[1].location->displayClearance, 50.0f);
}

// With walks cut short almost at once, most sites are given up by Locate;
// their distances, and those of the sites after them, must still be the
// nearest.
TEST(DelaunaySubdivision, SitesLocateGivesUpOnAreScannedBothWays) {
  std::mt19937 random(7);
  const Delaunay::Point2d a{-5000, -2000}, b{500, 5000}, c{5000, -2000};
  Delaunay::Subdivision subdivision(a, b, c, 2);
  std::vector<Delaunay::Point2d> sites;
  for (int i = 0; i < 400; ++i) {
    const Delaunay::Point2d p{static_cast<double>(random() % 1000), static_cast<double>(random() % 1000)};
    double nearest = std::min({Delaunay::Distance(p, a), Delaunay::Distance(p, b), Delaunay::Distance(p, c)});
    for (const Delaunay::Point2d& q : sites) nearest = std::min(nearest, Delaunay::Distance(p, q));
    const float expected = nearest < Delaunay::kTolerance ? 0.0f : static_cast<float>(nearest);
    ASSERT_EQ(subdivision.InsertSite(p), expected) << i;
    sites.push_back(p);
  }
  EXPECT_GT(subdivision.ScannedSites(), 0u);
}

TEST(DelaunaySubdivision, PredicatesUseTheTolerance) {
  const Delaunay::Point2d a{0, 0}, b{10, 0}, c{0, 10};
  EXPECT_TRUE(Delaunay::InCircle(a, b, c, {1, 1}));
  EXPECT_FALSE(Delaunay::InCircle(a, b, c, {20, 20}));
  Delaunay::Subdivision subdivision(a, b, c);
  // A site on an existing edge splits it; its nearest is an end.
  EXPECT_FLOAT_EQ(subdivision.InsertSite({4, 0}), 4.0f);
  EXPECT_FLOAT_EQ(subdivision.InsertSite({4, 0.0000001}), 0.0f);
  EXPECT_FLOAT_EQ(subdivision.InsertSite({2, 2}), std::hypot(2.0f, 2.0f));
  EXPECT_EQ(subdivision.ScannedSites(), 0u);
}

class MountainTopsTest : public vorn::test::LandscapeFixture {
 protected:
  template <typename Heights>
  Landscape& Terrain(float spacing, Heights heights) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 32, 32, spacing));
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    landscape.FindMountainTops();
    return landscape;
  }
  static std::vector<Vector3> Tops(const Landscape& landscape) {
    std::vector<Vector3> tops;
    for (const LocationRecord& location : landscape._locations) {
      EXPECT_EQ(location.typeName, "Mount");
      EXPECT_EQ(location.drawStyle, LocationDrawStyle::kMount);
      EXPECT_EQ(location.priority, location.position.y);
      tops.push_back(location.position);
    }
    return tops;
  }
};

TEST_F(MountainTopsTest, APeakAtOrBelowSeaLevelIsNoTop) {
  for (const float peak : {0.0f, -1.0f}) {
    const Landscape& landscape = Terrain(10, [&](int x, int z) { return x == 10 && z == 10 ? peak : -30.0f; });
    EXPECT_TRUE(Tops(landscape).empty()) << peak;
  }
  const Landscape& above = Terrain(10, [](int x, int z) { return x == 10 && z == 10 ? 0.5f : -30.0f; });
  EXPECT_EQ(Tops(above), std::vector<Vector3>({Vector3(100, 0.5f, 100)}));
}

TEST_F(MountainTopsTest, AFlatTopCountsOnceAtItsFirstPoint) {
  for (const bool alongZ : {false, true}) {
    const Landscape& landscape = Terrain(10, [&](int x, int z) {
      const bool top = (x == 12 && z == 8) || (alongZ ? x == 12 && z == 9 : x == 13 && z == 8);
      return top ? 40.0f : 1.0f;
    });
    EXPECT_EQ(Tops(landscape), std::vector<Vector3>({Vector3(120, 40, 80)})) << alongZ;
  }
  // A point beyond the equal neighbour that is higher still takes the top.
  const Landscape& ridge = Terrain(10, [](int x, int z) {
    if (z != 8 || x < 12 || x > 14) return 1.0f;
    return x == 14 ? 41.0f : 40.0f;
  });
  EXPECT_EQ(Tops(ridge), std::vector<Vector3>({Vector3(140, 41, 80)}));
}

TEST_F(MountainTopsTest, ATopMustStandOutFromTheGroundAt80Or40Metres) {
  struct Case {
    float peak, plain, pit;
    bool top;
  };
  // Spacing 10 m; the pit is one point 40 m east of the peak.
  const Case cases[] = {
      {25, 14, 14, true},   // 11 m above the ground at 80 m
      {20, 12, 12, true},   // 8 m above at 80 m, 8 m above at 40 m
      {20, 16, 16, false},  // 4 m above everywhere
      {20, 17, 12, true},   // 3 m above but for the pit at 40 m in one direction
      {20, 17, 15.5f, false},
  };
  for (const Case& c : cases) {
    const Landscape& landscape = Terrain(10, [&](int x, int z) {
      if (x == 16 && z == 16) return c.peak;
      if (x == 20 && z == 16) return c.pit;
      return c.plain;
    });
    EXPECT_EQ(Tops(landscape).size(), c.top ? 1u : 0u) << c.peak << " " << c.plain << " " << c.pit;
  }
}

}  // namespace location_isolation_test
