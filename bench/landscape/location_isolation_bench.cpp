// The isolation distances of 10,000 locations of one draw style by the
// Delaunay insertion, beside the brute-force nearest search: the same
// ranking, then every location against each one ranked above it and the
// three corners. The set-up checks that both give equal distances.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/diagnostics.h"
#include "landscape/delaunay.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"

namespace location_isolation_bench {

// Computes the same isolation distances by ComputeLocationIsolation and by two forms of
// BruteForce, and times all three on one static set of locations. Each benchmark calls CheckEqual
// before its loop, and a mismatch aborts the program, so no timing is reported for results that
// disagree. BruteForce reads just positions and priorities, so the isolation values that
// ComputeLocationIsolation writes into the shared records do not affect it.
constexpr int kLocations = 10000;

struct Places {
  Places() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    // The fixed seed gives repeated runs of one build the same places.
    std::mt19937 random(10000);
    for (int i = 0; i < kLocations; ++i) {
      LocationRecord location;
      location.drawStyle = LocationDrawStyle::kName;
      // Whole centimetres over a 20 km square: a draw of 1234567 becomes 12345.67 m.
      location.position = Vector3(static_cast<float>(random() % 2000000) * 0.01f, 0,
                                  static_cast<float>(random() % 2000000) * 0.01f);
      // With 100 whole priorities for 10,000 locations, about 100 share each one, so the tie value
      // decides much of the ranking.
      location.priority = static_cast<float>(random() % 100);
      landscape->_locations.push_back(location);
    }
  }
  ~Places() { zrn::ForgetWorld(landscape.get()); }
  LandscapeHandle landscape;
};

Places& Set() {
  static Places places;
  return places;
}

// Every location against every other, keeping those ranked above it: the
// pairwise search as a loop over all pairs. With sorted, the sites are
// put in rank order first and each is compared with those before it only.
std::vector<float> BruteForce(const std::vector<LocationRecord>& locations, bool sorted = true) {
  std::vector<size_t> order(locations.size());
  std::vector<float> tie(locations.size());
  for (size_t i = 0; i < locations.size(); ++i) {
    order[i] = i;
    // The tie value comes from the position in whole metres. It has to rank equal priorities as
    // the landscape does, or the two methods would measure to different neighbours.
    tie[i] = Landscape::RandomValue(static_cast<int>(std::lround(locations[i].position.x)),
                                    static_cast<int>(std::lround(locations[i].position.z)), 0);
  }
  // Highest priority first, then highest tie value; locations equal in both keep their index
  // order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (locations[a].priority != locations[b].priority) return locations[a].priority > locations[b].priority;
    return tie[a] > tie[b];
  });
  double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
  std::vector<Delaunay::Point2d> sites(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    sites[k] = {locations[order[k]].position.x, locations[order[k]].position.z};
    x0 = std::min(x0, sites[k].x);
    x1 = std::max(x1, sites[k].x);
    z0 = std::min(z0, sites[k].z);
    z1 = std::max(z1, sites[k].z);
  }
  const double mx = (x1 - x0) / 4, mz = (z1 - z0) / 4;
  // For sites filling 0 to 20,000 m on both axes, mx and mz are 5,000 and r is about 42,426, which
  // puts the corners near (-47426, -5000), (10000, 67426) and (67426, -5000).
  const double r = std::hypot(1.5 * (x1 - x0), 1.5 * (z1 - z0));
  const Delaunay::Point2d corners[3] = {{x0 - mx - r, z0 - mz}, {(x0 + x1) / 2, z1 + mz + r}, {x1 + mx + r, z0 - mz}};
  std::vector<float> result(locations.size());
  // Each location's place in the ranking, by its index.
  std::vector<uint32_t> place(locations.size());
  // The inverse of order: if order is {2, 0, 1}, place is {1, 2, 0}.
  for (size_t k = 0; k < order.size(); ++k) place[order[k]] = static_cast<uint32_t>(k);
  for (size_t k = 0; k < sites.size(); ++k) {
    double nearest2 = 1e300;
    // The corners give the top-ranked site a distance, as it has no site above it. In the example
    // above, a site at (10000, 10000) would get about 57,426 m, from the second corner.
    for (const Delaunay::Point2d& corner : corners) {
      nearest2 = std::min(nearest2, (sites[k].x - corner.x) * (sites[k].x - corner.x) +
                                        (sites[k].z - corner.z) * (sites[k].z - corner.z));
    }
    if (sorted) {
      // Sites are in rank order, so those before k are exactly the ones ranked above it.
      for (size_t j = 0; j < k; ++j) {
        const double dx = sites[k].x - sites[j].x;
        const double dz = sites[k].z - sites[j].z;
        nearest2 = std::min(nearest2, dx * dx + dz * dz);
      }
    } else {
      const LocationRecord& self = locations[order[k]];
      for (size_t j = 0; j < locations.size(); ++j) {
        // Equality drops the location itself, which would otherwise be its own nearest at distance
        // 0.
        if (place[j] >= k) continue;
        // Widened to double before subtracting, as the sorted loop's sites are, because CheckEqual
        // compares the two results exactly.
        const double dx = static_cast<double>(self.position.x) - locations[j].position.x;
        const double dz = static_cast<double>(self.position.z) - locations[j].position.z;
        nearest2 = std::min(nearest2, dx * dx + dz * dz);
      }
    }
    const double nearest = std::sqrt(nearest2);
    // Results go back to the location's original index. Of two locations on the same spot, the
    // lower-ranked gets 0 and the higher keeps its distance to others.
    result[order[k]] = nearest < Delaunay::kTolerance ? 0.0f : static_cast<float>(nearest);
  }
  return result;
}

// Both ways must agree before either is timed.
void CheckEqual() {
  // The static makes the costly comparison run once, whichever benchmark comes first.
  static const bool checked = [] {
    Landscape& landscape = *Set().landscape;
    landscape.ComputeLocationIsolation();
    const std::vector<float> expected = BruteForce(landscape._locations);
    if (BruteForce(landscape._locations, false) != expected) {
      std::fprintf(stderr, "the two scans differ\n");
      std::abort();
    }
    // The margin is relative: 0.5 m at an expected 500 m, and none at an expected 0, where the
    // isolation must be 0 as well.
    for (size_t i = 0; i < expected.size(); ++i) {
      // The two square roots may differ in the last bit.
      if (std::fabs(landscape._locations[i].isolation - expected[i]) > 1e-3f * expected[i]) {
        std::fprintf(stderr, "location %zu: %g by the triangulation, %g by the scan\n", i,
                     static_cast<double>(landscape._locations[i].isolation), static_cast<double>(expected[i]));
        std::abort();
      }
    }
    return true;
  }();
  benchmark::DoNotOptimize(checked);
}

void BM_ComputeLocationIsolation(benchmark::State& state) {
  CheckEqual();
  Landscape& landscape = *Set().landscape;
  for (auto _ : state) {
    landscape.ComputeLocationIsolation();
    benchmark::DoNotOptimize(landscape._locations.back().isolation);
  }
}
BENCHMARK(BM_ComputeLocationIsolation)->Unit(benchmark::kMillisecond);

void BM_BruteForceNearest(benchmark::State& state) {
  CheckEqual();
  const std::vector<LocationRecord>& locations = Set().landscape->_locations;
  for (auto _ : state) {
    // The ranking, the corners and the allocations are timed along with the search.
    std::vector<float> result = BruteForce(locations, false);
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_BruteForceNearest)->Unit(benchmark::kMillisecond);

void BM_BruteForceNearestSorted(benchmark::State& state) {
  CheckEqual();
  const std::vector<LocationRecord>& locations = Set().landscape->_locations;
  for (auto _ : state) {
    std::vector<float> result = BruteForce(locations, true);
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_BruteForceNearestSorted)->Unit(benchmark::kMillisecond);

}  // namespace location_isolation_bench
