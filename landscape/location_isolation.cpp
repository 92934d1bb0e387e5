// Every location's isolation: its distance to the nearest location of the
// same draw style that ranks above it, found by inserting each style's
// locations, highest rank first, into a Delaunay triangulation.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "landscape/delaunay.h"
#include "landscape/landscape.h"

namespace location_isolation {

constexpr int kDrawStyles = 4;

struct RankedLocation {
  LocationRecord* location = nullptr;
  // The priority, a priority that is not a number ranking last.
  float rank = 0;
  float tieBreak = 0;
  uint32_t order = 0;
};

bool Finite(const Delaunay::Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.z); }

Delaunay::Point2d Site(const LocationRecord& location) {
  return {static_cast<double>(location.position.x), static_cast<double>(location.position.z)};
}

void Store(LocationRecord& location, float isolation) {
  location.isolation = isolation;
  if (location.location) location.location->displayClearance = isolation;
}

// One draw style's locations, already in rank order.
void ComputeGroup(const std::vector<RankedLocation>& group) {
  double x0 = std::numeric_limits<double>::max();
  double z0 = x0;
  double x1 = -x0;
  double z1 = -x0;
  for (const RankedLocation& ranked : group) {
    const Delaunay::Point2d p = Site(*ranked.location);
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    z0 = std::min(z0, p.z);
    z1 = std::max(z1, p.z);
  }
  const double mx = (x1 - x0) / 4;
  const double mz = (z1 - z0) / 4;
  const double r = std::sqrt((1.5 * (x1 - x0)) * (1.5 * (x1 - x0)) + (1.5 * (z1 - z0)) * (1.5 * (z1 - z0)));
  const Delaunay::Point2d a{x0 - mx - r, z0 - mz};
  const Delaunay::Point2d b{(x0 + x1) / 2, z1 + mz + r};
  const Delaunay::Point2d c{x1 + mx + r, z0 - mz};
  if (!Finite(a) || !Finite(b) || !Finite(c)) {
    // Positions so far apart that the triangle around them overflows:
    // each location's nearest higher-ranked one by a scan.
    for (size_t i = 0; i < group.size(); ++i) {
      double nearest = std::numeric_limits<float>::max();
      for (size_t j = 0; j < i; ++j) {
        nearest = std::min(nearest, Delaunay::Distance(Site(*group[i].location), Site(*group[j].location)));
      }
      Store(*group[i].location, static_cast<float>(nearest));
    }
    return;
  }
  Delaunay::Subdivision subdivision(a, b, c);
  subdivision.ExpectSites(x0, z0, x1, z1, group.size());
  for (const RankedLocation& ranked : group) Store(*ranked.location, subdivision.InsertSite(Site(*ranked.location)));
}

}  // namespace location_isolation

void Landscape::ComputeLocationIsolation() {
  using location_isolation::RankedLocation;
  ++_isolationPasses;
  std::vector<RankedLocation> groups[location_isolation::kDrawStyles];
  for (LocationRecord& location : _locations) {
    const auto style = static_cast<int32_t>(location.drawStyle);
    if (style < 0 || style >= location_isolation::kDrawStyles) continue;
    if (!std::isfinite(location.position.x) || !std::isfinite(location.position.z)) {
      // No distance can be measured from nowhere.
      location_isolation::Store(location, 0);
      continue;
    }
    const float tieBreak = RandomValue(static_cast<int>(std::lround(location.position.x)),
                                       static_cast<int>(std::lround(location.position.z)), 0);
    const float rank = std::isnan(location.priority) ? -std::numeric_limits<float>::infinity() : location.priority;
    groups[style].push_back({&location, rank, tieBreak, static_cast<uint32_t>(groups[style].size())});
  }
  for (std::vector<RankedLocation>& group : groups) {
    if (group.empty()) continue;
    // Equal ranks and random values keep the order of _locations.
    std::sort(group.begin(), group.end(), [](const RankedLocation& a, const RankedLocation& b) {
      if (a.rank != b.rank) return a.rank > b.rank;
      if (a.tieBreak != b.tieBreak) return a.tieBreak > b.tieBreak;
      return a.order < b.order;
    });
    location_isolation::ComputeGroup(group);
  }
}
