/*
 * Keeps the loot bookkeeping of placed groups: which container may take an item, which point is
 * free, and how many items lie in a group. Finalize derives a group's cylinder and close-point
 * flags from its points, so it has to run after points are added or moved and before Contains,
 * Overlaps or the booking calls rely on them. Picking only chooses; OccupyAt and ReleaseAt change
 * the point flags and counters, passing from group to container to point and, on request, once to
 * the linked groups.
 */
#include "economy/loot_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/random/random_generator.h"
#include "core/value_pack.h"
#include "economy/raw_vector.h"

namespace {

bool ListHas(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The range check is a cheap way out before the linear search. An item without tags answers false,
// so callers decide separately what that case means.
bool SomeTagListed(const std::vector<int32_t>& itemTags, const LootIndexRange& range,
                   const std::vector<int32_t>& tags) {
  for (const int32_t tag : itemTags)
    if (range.Contains(tag) && ListHas(tags, tag)) return true;
  return false;
}

// How far a group's cylinder reaches below and above its points, by radius.
struct VerticalMargin {
  float size;
  float below;
  float above;
};
// Rows must stay in ascending size, since ApplyVerticalMargins takes the last row not above the
// radius and the first one above it.
constexpr std::array<VerticalMargin, 7> kVerticalMargins = {{
    {0.0f, 0.0f, 0.0f},
    {0.5f, 0.2f, 0.5f},
    {2.0f, 0.3f, 1.0f},
    {4.0f, 0.5f, 2.0f},
    {8.0f, 1.0f, 2.5f},
    {16.0f, 1.0f, 4.0f},
    {64.0f, 1.0f, 4.0f},
}};

// Visits the n entries of a list from a random start, circularly, and
// answers the first accepted.
template <typename T, typename Accept>
T* WalkFromRandomStart(const std::vector<std::unique_ptr<T>>& list, const LootUniform& uniform,
                       Accept accept) {
  const size_t n = list.size();
  // Leaves before drawing, so an empty list uses up no random number.
  if (n == 0) return nullptr;
  const size_t start = LootRandomStart(n, uniform());
  // Each entry is tried at most once: 5 entries from start 3 go 3, 4, 0, 1, 2. An accepted entry
  // that follows a run of rejected ones is chosen more often than its neighbours.
  for (size_t step = 0; step < n; ++step) {
    T* const entry = list[(start + step) % n].get();
    if (accept(*entry)) return entry;
  }
  return nullptr;
}

}  // namespace

float GlobalLootUniform() { return GlobalRandomGenerator().RandomFloat(); }

size_t LootRandomStart(size_t count, float uniform) {
  if (count == 0) return 0;
  // Ties go to the even neighbour, as the default rounding mode does.
  const long at = std::lrint(static_cast<double>(uniform) * static_cast<double>(count) - 0.5);
  // For count 4, uniform 0.5 gives 1.5 and rounds to 2, while 0.25 gives 0.5 and rounds to 0. The
  // clamp matters if the source returns exactly 1: 3.5 rounds to 4, which is past the end.
  return static_cast<size_t>(std::clamp<long>(at, 0, static_cast<long>(count) - 1));
}

// Since -1 marks the empty range, indices must be 0 or more. Adding 5, 2 and 9 gives 5 to 5, 2 to
// 5, then 2 to 9.
void LootIndexRange::Widen(int32_t index) {
  if (lowest == -1 || index < lowest) lowest = index;
  if (highest == -1 || index > highest) highest = index;
}

// List and range have to grow together: Accepts checks the range first, so an entry pushed without
// widening could be refused although it is listed.
bool WRLoot_ContainerDef::AddCategory(int32_t category) {
  if (HasCategory(category)) return false;
  categories.push_back(category);
  categoryRange.Widen(category);
  return true;
}

bool WRLoot_ContainerDef::AddTag(int32_t tag) {
  if (HasTag(tag)) return false;
  tags.push_back(tag);
  tagRange.Widen(tag);
  return true;
}

bool WRLoot_ContainerDef::HasCategory(int32_t category) const { return ListHas(categories, category); }
bool WRLoot_ContainerDef::HasTag(int32_t tag) const { return ListHas(tags, tag); }

// The modes treat gaps in opposite ways. With usage and value, an empty list in the definition
// lets everything through, but an untagged item fails once the definition has tags. Otherwise the
// category must be listed, so -1 fails, an untagged item passes on category alone, and a tagged
// item fails against a definition without tags.
bool WRLoot_ContainerDef::Accepts(int32_t category, const std::vector<int32_t>& itemTags,
                                  EconomyDataMode mode) const {
  if (mode == EconomyDataMode::kUsageValue) {
    const bool categoryPasses = category == -1 || categories.empty() ||
                                (categoryRange.Contains(category) && HasCategory(category));
    if (!categoryPasses) return false;
    return tags.empty() || SomeTagListed(itemTags, tagRange, tags);
  }
  if (!(categoryRange.Contains(category) && HasCategory(category))) return false;
  return itemTags.empty() || SomeTagListed(itemTags, tagRange, tags);
}

const WRLoot_Location* WRLoot_GroupDef::FindLocation(std::string_view locationName) const {
  for (const auto& container : containers)
    for (const auto& location : container->locations)
      if (location->name == locationName) return location.get();
  return nullptr;
}

void WRLoot_Point::Save(ValuePackWriter& writer) const {
  writer.WriteRawInt32(static_cast<int32_t>(flags));
  WriteRawVector(writer, position);
  writer.WriteRawFloat(reserved);
  writer.WriteRawFloat(headroom);
}

// Reads in the order Save writes, minus the flags, which the caller must already have consumed.
// The chain stops at the first failed read, so after false the earlier fields may already hold new
// values.
bool WRLoot_Point::Load(ValuePackReader& reader) {
  return ReadRawVector(reader, position) && reader.ReadRawFloat(reserved) &&
         reader.ReadRawFloat(headroom);
}

// The model index sits between flags and position, so the base record cannot simply be written
// first and extended. Any change of order here has to be made in Load too.
void WRLoot_Proxy::Save(ValuePackWriter& writer) const {
  writer.WriteRawInt32(static_cast<int32_t>(flags));
  writer.WriteRawInt32(proxyModel);
  WriteRawVector(writer, position);
  writer.WriteRawFloat(reserved);
  writer.WriteRawFloat(headroom);
  WriteRawVector(writer, direction_);
  WriteRawVector(writer, up_);
}

bool WRLoot_Proxy::Load(ValuePackReader& reader) {
  return reader.ReadRawInt32(proxyModel) && ReadRawVector(reader, position) &&
         reader.ReadRawFloat(reserved) && reader.ReadRawFloat(headroom) &&
         ReadRawVector(reader, direction_) && ReadRawVector(reader, up_);
}

// The point is not booked by this; until it is marked occupied, a later call may return it again.
WRLoot_Point* WRLoot_Container::PickFreePoint(const LootUniform& uniform) {
  return WalkFromRandomStart(points, uniform, [](const WRLoot_Point& p) { return p.IsFree(); });
}

// Takes ownership and sets the back pointer. The returned reference outlives growth of the list,
// because the list holds pointers and not the points themselves.
WRLoot_Point& WRLoot_Container::AddPoint(std::unique_ptr<WRLoot_Point> point) {
  point->container = this;
  points.push_back(std::move(point));
  return *points.back();
}

// Starting from the limit makes the comparison strict: with 0.25, a point exactly 0.5 away is not
// found. Without close points the first match is returned at once; with them the whole list is
// searched for the nearest, and the earlier one wins a tie. Searching for occupied points ignores
// validity.
WRLoot_Point* WRLoot_Container::NearPoint(const Vector3& at, float limitSquared,
                                          bool occupiedOnes) const {
  WRLoot_Point* best = nullptr;
  float bestDistance = limitSquared;
  for (const auto& point : points) {
    const bool candidate =
        occupiedOnes ? (point->flags & kLootPointOccupied) != 0 : point->IsFree();
    if (!candidate) continue;
    const float distance = LootDistanceSquared(point->position, at);
    if (distance >= bestDistance) continue;
    if (!hasClosePoints) return point.get();
    best = point.get();
    bestDistance = distance;
  }
  return best;
}

bool WRLoot_Container::OccupyNear(const Vector3& at, float limitSquared) {
  WRLoot_Point* const point = NearPoint(at, limitSquared, false);
  if (point == nullptr) return false;
  point->flags |= kLootPointOccupied;
  ++occupied;
  return true;
}

bool WRLoot_Container::ReleaseNear(const Vector3& at, float limitSquared) {
  WRLoot_Point* const point = NearPoint(at, limitSquared, true);
  if (point == nullptr) return false;
  point->flags &= ~kLootPointOccupied;
  occupied = std::max(occupied - 1, 0);
  return true;
}

// A container without a definition is never chosen. The lone container case also draws no random
// number.
WRLoot_Container* WRLoot_Group::PickContainer(int32_t category, const std::vector<int32_t>& itemTags,
                                              EconomyDataMode mode, const LootUniform& uniform) {
  const auto accepts = [&](const WRLoot_Container& c) {
    return c.definition != nullptr && c.definition->Accepts(category, itemTags, mode);
  };
  if (containers.empty()) return nullptr;
  // A lone container is offered even without points.
  if (containers.size() == 1) return accepts(*containers.front()) ? containers.front().get() : nullptr;
  return WalkFromRandomStart(containers, uniform, [&](const WRLoot_Container& c) {
    return !c.points.empty() && accepts(c);
  });
}

bool WRLoot_Group::Contains(const Vector3& at) const {
  return LootHorizontalDistanceSquared(at, position) <= radius * radius && at.y >= Bottom() &&
         at.y <= Top();
}

// Touching counts as overlap: radii 3 and 2 with centres 5 apart give 25 <= 25.
bool WRLoot_Group::Overlaps(const WRLoot_Group& other) const {
  const float reach = radius + other.radius;
  return LootHorizontalDistanceSquared(position, other.position) <= reach * reach &&
         Bottom() <= other.Top() && Top() >= other.Bottom();
}

// The count looks at horizontal distance only, so height does not matter, and it changes even if
// no point is near enough to book. At most one point is booked per group, in the first container
// that has one.
void WRLoot_Group::OccupyAt(const Vector3& at, bool propagate) {
  if (LootHorizontalDistanceSquared(at, position) <= radius * radius) ++lootCount;
  for (const auto& container : containers)
    if (container->OccupyNear(at, kBookingDistanceSquared)) break;
  // Linked groups are called without propagation; otherwise two groups linked to each other would
  // call back and forth without end.
  if (propagate)
    for (WRLoot_Group* const linked : links) linked->OccupyAt(at, false);
}

// Mirrors OccupyAt, so it needs the same position and propagate value for the counts to balance.
// The count stops at 0 if more leaves than was booked.
void WRLoot_Group::ReleaseAt(const Vector3& at, bool propagate) {
  if (LootHorizontalDistanceSquared(at, position) <= radius * radius)
    lootCount = std::max(lootCount - 1, 0);
  for (const auto& container : containers)
    if (container->ReleaseNear(at, kBookingDistanceSquared)) break;
  if (propagate)
    for (WRLoot_Group* const linked : links) linked->ReleaseAt(at, false);
}

void WRLoot_Group::Finalize() {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  Vector3 low{kInf, kInf, kInf};
  Vector3 high{-kInf, -kInf, -kInf};
  bool anyPoint = false;
  for (const auto& container : containers) {
    for (const auto& point : container->points) {
      const Vector3& p = point->position;
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
      anyPoint = true;
    }
  }
  // Without points the infinite bounds must not be used, so the position and height already set
  // are kept.
  if (anyPoint) {
    position = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    height = high.y - low.y;
  }
  // Needs the new centre from above, and the margins in turn need the finished radius, so this
  // order is fixed.
  float farthest = 0.0f;
  for (const auto& container : containers)
    for (const auto& point : container->points)
      farthest = std::max(farthest, LootHorizontalDistanceSquared(point->position, position));
  radius = farthest > 0.5f ? std::sqrt(farthest) : 0.5f;
  ApplyVerticalMargins();

  // Recomputed from scratch for each container; NearPoint uses the flag to choose between first
  // match and nearest. Invalid points are left out, and one pair is enough to stop.
  hasClosePoints = false;
  for (const auto& container : containers) {
    container->hasClosePoints = false;
    const auto& points = container->points;
    for (size_t i = 0; i < points.size() && !container->hasClosePoints; ++i) {
      if (!points[i]->IsValid()) continue;
      for (size_t j = i + 1; j < points.size(); ++j) {
        const WRLoot_Point& later = *points[j];
        if (later.IsValid() && later.IsMemoryPoint() &&
            LootDistanceSquared(points[i]->position, later.position) < kBookingDistanceSquared) {
          container->hasClosePoints = true;
          break;
        }
      }
    }
    hasClosePoints = hasClosePoints || container->hasClosePoints;
  }
}

// Blends the two rows around the radius. Radius 3 lies halfway between 2 and 4, giving 0.4 below
// and 1.5 above; points all at y 0 then span -0.4 to 1.5, so the centre moves to 0.55 and the
// height is 1.9.
void WRLoot_Group::ApplyVerticalMargins() {
  const float r = radius;
  if (!(r > 0.0f)) return;
  const VerticalMargin* lower = nullptr;
  const VerticalMargin* upper = nullptr;
  for (const VerticalMargin& row : kVerticalMargins) {
    if (row.size <= r) lower = &row;
    if (row.size > r && upper == nullptr) upper = &row;
  }
  if (lower == nullptr || upper == nullptr) return;
  const float w = (r - lower->size) / (upper->size - lower->size);
  const float below = lower->below + w * (upper->below - lower->below);
  const float above = lower->above + w * (upper->above - lower->above);
  // Both ends are taken before position.y and height change, because Bottom and Top are computed
  // from those two.
  const float bottom = Bottom() - below;
  const float top = Top() + above;
  position.y = (bottom + top) * 0.5f;
  height = top - bottom;
}

WRLoot_Container* WRLoot_Group::FindContainer(int32_t nameIndex) const {
  for (const auto& container : containers)
    if (container->name == nameIndex) return container.get();
  return nullptr;
}

// Does not look for an existing container of that name; with duplicates, FindContainer returns the
// one added first.
WRLoot_Container& WRLoot_Group::AddContainer(int32_t nameIndex) {
  containers.push_back(std::make_unique<WRLoot_Container>(*this, nameIndex));
  return *containers.back();
}

// Occupied and invalid points are counted too, here and in MemoryPointCount.
int32_t WRLoot_Group::PointCount() const {
  int32_t count = 0;
  for (const auto& container : containers) count += container->PointCount();
  return count;
}

int32_t WRLoot_Group::MemoryPointCount() const {
  int32_t count = 0;
  for (const auto& container : containers)
    for (const auto& point : container->points) count += point->IsMemoryPoint() ? 1 : 0;
  return count;
}
