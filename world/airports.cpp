/*
 * Builds airports from their config classes and picks one for an aircraft. LoadAirport reads the
 * landing point, direction and taxi paths, and DeriveRunway then works out the runway's end and
 * the taxi lane from them, so it has to run last. Choosing an airport to land on compares costs,
 * the lowest winning, while the runway lookups compare distances to the runway's segment. Both
 * yield an index, which is 0 even for an empty list, so emptiness must be checked before the index
 * is used.
 */
#include "world/airports.h"

#include <cfloat>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace {

// A taxi point counts as off the runway axis beyond this many metres.
constexpr float kTaxiLaneSideDistance = 5.0f;
constexpr float kMaxTaxiLaneHalfWidth = 40.0f;
constexpr float kMaxTaxiLaneMargin = 10.0f;
// The search's costs: a short runway allowed, the worst heading.
constexpr float kShortRunwayCost = 2000.0f;
constexpr float kHeadingCost = 4000.0f;
// Nearer than this the aircraft counts as in front of the landing point.
constexpr float kInFrontDistance = 0.5f;
// FindNearestRunway names the airport only within this distance.
constexpr float kNearRunwayDistance = 200.0f;

// Unit length, or zero for a zero (or non-finite) vector: a zero landing
// direction must not spread non-finite positions into the airport.
Vector3 UnitOrZero(const Vector3& v) {
  const float size = std::sqrt(v.SquaredSize());
  if (!(size > 0.0f) || !std::isfinite(size)) return Vector3();
  return v * (1.0f / size);
}

float Length(const Vector3& v) { return std::sqrt(v.SquaredSize()); }

// The numbers of an array member; fewer than wanted (or none: a world
// without an airport) leave the rest at 0.
template <size_t N>
void ReadNumbers(const ParamEntry& owner, const char* key, float (&values)[N]) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry || !entry->IsArray()) return;
  const int count = entry->GetSize();
  for (int i = 0; i < count && i < static_cast<int>(N); ++i) values[i] = entry->GetItem(i).GetFloat();
}

float DistanceToSegment(const Vector3& point, const Vector3& start, const Vector3& end) {
  const Vector3 segment = end - start;
  const float squared = segment.SquaredSize();
  // A runway whose end equals its start has no direction to project on, so it is measured as a
  // point.
  if (!(squared > 0.0f)) return Length(point - start);
  float t = (point - start).Dot(segment) / squared;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return Length(point - (start + segment * t));
}

}  // namespace

// Depends on the derived end: before DeriveRunway, or without taxi points ahead of the start, it
// does not describe a real length.
bool Airport::IsShortRunway() const { return Length(runwayEnd - runwayStart) < kShortRunway; }

// The numbers are x, z pairs and the height comes from the ground, so five numbers give two points
// and the last is dropped. The old path is cleared first, so a missing array leaves it empty.
void ReadTaxiPath(std::vector<Vector3>& path, const ParamEntry* array, const GroundHeight& height) {
  path.clear();
  if (array == nullptr || !array->IsArray()) return;
  const int count = array->GetSize();
  if (count < 2) return;
  path.reserve(static_cast<size_t>(count / 2));
  for (int i = 0; i + 1 < count; i += 2) {
    const float x = array->GetItem(i).GetFloat();
    const float z = array->GetItem(i + 1).GetFloat();
    path.emplace_back(x, height(x, z), z);
  }
}

void DeriveRunway(Airport& airport) {
  // The landing direction points from the runway back towards the approaching aircraft, so the
  // runway runs the opposite way, flattened to the ground. A direction of (0, 0.1, -1) gives the
  // axis (0, 0, 1) and the side axis (-1, 0, 0).
  const Vector3 axis =
      UnitOrZero(Vector3(-airport.landingDirection.x, 0.0f, -airport.landingDirection.z));
  const Vector3 sideAxis(-axis.z, 0.0f, axis.x);
  const Vector3& start = airport.runwayStart;
  float far = 0.0f;
  float near = FLT_MAX;
  float laneOffset = 0.0f;
  // Gathers the farthest point along the axis, the nearest one that is off it, and the largest
  // sideways offset with its sign. Taxi points at (along, side) 100, 0; 300, 30; 800, 30 and 900,
  // 0 end the runway at 900 and put the lane from 300 to 900 at offset 30. Points behind the start
  // cannot pull the end back, as the farthest begins at 0.
  const auto visit = [&](const Vector3& point) {
    const Vector3 offset = point - start;
    const float along = offset.Dot(axis);
    const float side = offset.x * sideAxis.x + offset.z * sideAxis.z;
    if (along > far) far = along;
    if (std::fabs(side) > kTaxiLaneSideDistance && along < near) near = along;
    if (std::fabs(side) > std::fabs(laneOffset)) laneOffset = side;
  };
  for (const Vector3& point : airport.taxiOff) visit(point);
  for (const Vector3& point : airport.taxiIn) visit(point);
  // An offset of 30 gives a half width of 24 and a margin of 6; both caps are reached at an offset
  // of 50.
  airport.taxiLaneHalfWidth = std::fmin(0.8f * std::fabs(laneOffset), kMaxTaxiLaneHalfWidth);
  airport.taxiLaneMargin = std::fmin(0.2f * std::fabs(laneOffset), kMaxTaxiLaneMargin);
  airport.runwayEnd = start + axis * far;
  // No taxi point lies more than 5 m off the axis, so there is no lane and both its ends are zero
  // vectors.
  if (near == FLT_MAX) {
    airport.taxiLaneStart = Vector3();
    airport.taxiLaneEnd = Vector3();
  } else {
    airport.taxiLaneStart = start + axis * near + sideAxis * laneOffset;
    airport.taxiLaneEnd = start + axis * far + sideAxis * laneOffset;
  }
}

void LoadAirport(Airport& airport, const ParamEntry& airportClass, const GroundHeight& height) {
  float position[2] = {0.0f, 0.0f};
  ReadNumbers(airportClass, "ilsPosition", position);
  airport.landingPoint = Vector3(position[0], height(position[0], position[1]), position[1]);
  float direction[3] = {0.0f, 0.0f, 0.0f};
  ReadNumbers(airportClass, "ilsDirection", direction);
  airport.landingDirection = UnitOrZero(Vector3(direction[0], direction[1], direction[2]));
  // Loading forgets the owner; SetAirportSide has to be called again afterwards.
  airport.side = kAirportUnknown;
  const ParamEntryPtr drawTaxiway = airportClass.FindEntry("drawTaxiway");
  airport.drawTaxiway = drawTaxiway ? drawTaxiway->GetBool() : true;
  const ParamEntryPtr taxiIn = airportClass.FindEntry("ilsTaxiIn");
  const ParamEntryPtr taxiOff = airportClass.FindEntry("ilsTaxiOff");
  ReadTaxiPath(airport.taxiIn, taxiIn ? &*taxiIn : nullptr, height);
  ReadTaxiPath(airport.taxiOff, taxiOff ? &*taxiOff : nullptr, height);
  // DeriveRunway measures from this point, so it must be set before the call.
  airport.runwayStart = airport.landingPoint;
  DeriveRunway(airport);
}

// The cost is four times the distance from the approach line, plus the distance to the landing
// point, plus up to 4000 for the heading and 2000 for a short runway. An aircraft 3000 m out on
// the line and heading in costs 3000; one 3000 m behind the landing point costs 12000 + 4000 +
// 3000 = 19000. No value means the airport cannot be used.
std::optional<float> AirportList::LandingCost(const Airport& airport, const Vector3& position,
                                              const Vector3& heading, bool allowShort) {
  float cost = 0.0f;
  if (airport.IsShortRunway()) {
    if (!allowShort) return std::nullopt;
    cost = kShortRunwayCost;
  }
  const Vector3& landing = airport.landingPoint;
  const Vector3& direction = airport.landingDirection;
  const Vector3 offset = position - landing;
  const float w = Length(offset);
  const float e = offset.Dot(direction);
  float v = direction.SquaredSize() > 0.0f ? Length(offset - direction * e) : w;
  // 1 when the aircraft flies straight in against the landing direction, -1 when it flies straight
  // away.
  float a = -heading.Dot(direction);
  // Beside or past the landing point the aircraft has to come round again, so it gets the worst
  // heading and its whole distance counts as being off the line.
  if (e < kInFrontDistance) {
    a = -1.0f;
    if (w > v) v = w;
  }
  // Linear between the ends: a heading across the runway (0) costs 2000. Values outside -1 to 1,
  // as from a heading longer than unit length, are held at the ends.
  const float f = a < -1.0f ? kHeadingCost : (a > 1.0f ? 0.0f : kHeadingCost - (a + 1.0f) * 0.5f * kHeadingCost);
  return cost + 4.0f * v + f + w;
}

int AirportList::Search(const Vector3& position, const Vector3& heading, bool allowShort,
                        const std::function<bool(const Airport&)>& accept) const {
  int best = -1;
  float bestCost = 0.0f;
  for (size_t i = 0; i < airports_.size(); ++i) {
    const Airport& airport = airports_[i];
    const std::optional<float> cost = LandingCost(airport, position, heading, allowShort);
    if (!cost || (accept && !accept(airport))) continue;
    // Strictly less, so the earlier of two equally costly airports wins.
    if (best < 0 || *cost < bestCost) {
      best = static_cast<int>(i);
      bestCost = *cost;
    }
  }
  return best;
}

int AirportList::ChooseAirport(const Vector3& position, const Vector3& heading, int32_t side,
                               bool allowShort, int preferred) const {
  if (side != kAirportUnknown) {
    // The preferred airport is taken without looking at its side, cost or runway length, but this
    // happens just when the caller's own side is known.
    if (preferred >= 0 && preferred < static_cast<int>(airports_.size())) return preferred;
    const int found = Search(position, heading, allowShort, [side](const Airport& airport) {
      return airport.side == side || airport.side == kAirportCivilian || airport.side == kAirportUnknown;
    });
    if (found >= 0) return found;
  }
  // With no suitable airport for the side, one of another side is better than none, so the search
  // is repeated without the filter. If that fails too, for example because the runways are all
  // short and not allowed, the answer is 0.
  const int found = Search(position, heading, allowShort, nullptr);
  return found >= 0 ? found : 0;
}

const Airport* AirportList::GetAirport(const Vector3& position, const Vector3& heading, int32_t side,
                                       bool allowShort, int preferred) const {
  if (airports_.empty()) return nullptr;
  return &airports_[static_cast<size_t>(ChooseAirport(position, heading, side, allowShort, preferred))];
}

int AirportList::GetAirportLanding(const Vector3& position, const Vector3& heading, int32_t side,
                                   bool allowShort, int preferred, Vector3& landingPoint,
                                   Vector3& landingDirection, bool& shortRunway) const {
  const int index = ChooseAirport(position, heading, side, allowShort, preferred);
  // The output arguments keep the caller's values when there is no airport to describe.
  if (airports_.empty()) return index;
  const Airport& airport = airports_[static_cast<size_t>(index)];
  landingPoint = airport.landingPoint;
  landingDirection = airport.landingDirection;
  shortRunway = airport.IsShortRunway();
  return index;
}

int AirportList::FindNearestRunway(const Vector3& point, int& nearIndex) const {
  int best = 0;
  float bestDistance = FLT_MAX;
  for (size_t i = 0; i < airports_.size(); ++i) {
    const float distance = DistanceToSegment(point, airports_[i].runwayStart, airports_[i].runwayEnd);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  // Farther away the caller's value is left as it was, so it should be set beforehand, for example
  // to -1. The returned index names the nearest runway regardless.
  if (bestDistance < kNearRunwayDistance) nearIndex = best;
  return best;
}

const std::vector<Vector3>* AirportList::GetNearestTaxiIn(const Vector3& point, int& nearIndex) const {
  if (airports_.empty()) return nullptr;
  // The pointer leads into the list's own airport and is valid while the list keeps its elements
  // in place.
  return &airports_[static_cast<size_t>(FindNearestRunway(point, nearIndex))].taxiIn;
}

const std::vector<Vector3>* AirportList::GetNearestTaxiOff(const Vector3& point, int& nearIndex) const {
  if (airports_.empty()) return nullptr;
  return &airports_[static_cast<size_t>(FindNearestRunway(point, nearIndex))].taxiOff;
}

int32_t AirportList::GetAirportSide(int index) const {
  if (index < 0 || index >= static_cast<int>(airports_.size())) return kAirportUnknown;
  return airports_[static_cast<size_t>(index)].side;
}

void AirportList::SetAirportSide(int index, int32_t side) {
  if (index < 0 || index >= static_cast<int>(airports_.size())) return;
  airports_[static_cast<size_t>(index)].side = side;
}
