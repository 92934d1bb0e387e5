#include "game/inventory/drop_position.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "models/lod_shape.h"

namespace drop_position {
namespace {

const Vector3 kUp(0.0f, 1.0f, 0.0f);

class CrossesNothing final : public IDropLineQuery {
 public:
  std::optional<Crossing> FirstCrossed(const Vector3&, const Vector3&, float, const Object*, const Object*) override {
    return std::nullopt;
  }
};

// Not owned: an installed query must stay alive until it is replaced or set to null.
IDropLineQuery* gDropLines = nullptr;

float HorizontalLength(const Vector3& v) {
  // Height is ignored. A square at or below the smallest normal float counts as length 0.
  const float squared = v.x * v.x + v.z * v.z;
  return squared > std::numeric_limits<float>::min() ? std::sqrt(squared) : 0.0f;
}

}  // namespace
}  // namespace drop_position

IDropLineQuery& NoDropLineQuery() {
  static drop_position::CrossesNothing none;
  return none;
}

void InstallDropLineQuery(IDropLineQuery* query) { drop_position::gDropLines = query; }

IDropLineQuery& CurrentDropLineQuery() {
  return drop_position::gDropLines != nullptr ? *drop_position::gDropLines : NoDropLineQuery();
}

// The query is kept by reference and must outlive the search.
DropPositionSearch::DropPositionSearch(IDropLineQuery& lines, DropRandom random)
    : lines_(lines), random_(std::move(random)) {}

// RandomFloat serves when the constructor was given no function, as in FindDropPosition.
float DropPositionSearch::Random() const { return random_ ? random_() : RandomFloat(); }

float DropPositionSearch::ItemRadius(const EntityAI& item) {
  const LODShape* const shape = item.GetShape();
  if (shape == nullptr) return 0.0f;
  // The larger horizontal distance of the two box corners from the model's origin. Corners at x
  // -0.3, z -0.4 and x 0.6, z 0.8 give 0.5 and 1.0, so the radius is 1.0. An item without a shape
  // is treated as a point.
  return std::max(drop_position::HorizontalLength(shape->minMax[1]),
                  drop_position::HorizontalLength(shape->minMax[0]));
}

Vector3 DropPositionSearch::Scatter(const EntityAI* dropper, const Vector3& point, const Vector3& direction,
                                    float radius, bool blocked) const {
  using drop_position::kUp;
  Vector3 at = point;
  float spread = kCoveredSpread;
  if (!blocked) {
    // For direction (0, 0, 1) this gives left (-1, 0, 0) and right (1, 0, 0). The spots are tried
    // in order: ahead, left, behind, right, the four diagonals and finally the point itself.
    const Vector3 left(-direction.z, 0.0f, direction.x);
    const Vector3 right(direction.z, 0.0f, -direction.x);
    const Vector3 candidates[] = {
        point + direction * 0.5f,          point + left * 0.5f,
        point - direction * 0.5f,          point + right * 0.5f,
        point + (direction + left) * 0.5f, point + (direction + right) * 0.5f,
        point + (right - direction) * 0.5f, point + (left - direction) * 0.5f,
        point,
    };
    for (const Vector3& candidate : candidates) {
      // When no spot is free, this ends at the last candidate, the point itself, and the covered
      // spread stays in force as it does for a blocked line.
      at = candidate;
      const auto below = lines_.FirstCrossed(candidate + kUp * 0.1f, candidate - kUp * 3.0f, radius * 0.8f,
                                             dropper, nullptr);
      // Free ground, or a wall or rock: only another entity there makes the
      // item land on top of something it should lie beside.
      if (!below.has_value() || below->object == nullptr || !below->object->IsKindOf(NetworkObjectKind::EntityAI)) {
        spread = kFreeSpread;
        break;
      }
    }
  }
  // A draw between 0 and 1 is centred on the spot: with a spread of 0.4, a draw of 0.75 moves it
  // by 0.3 - 0.2 = 0.1. Height is left alone.
  at.x += Random() * spread - spread / 2.0f;
  at.z += Random() * spread - spread / 2.0f;
  return at;
}

Vector3 DropPositionSearch::Find(const EntityAI* dropper, const EntityAI& item, const Vector3& origin,
                                 const Vector3& direction, float distance) const {
  const float radius = ItemRadius(item);
  // With a dropper the line starts one unit above the origin, and the end point and scattered spot
  // keep that height.
  const Vector3 start = dropper != nullptr ? origin + drop_position::kUp : origin;
  const Vector3 end = start + direction * distance;
  const bool blocked = lines_.FirstCrossed(start, end, kLineRadius, dropper, &item).has_value();
  const Vector3 scattered = Scatter(dropper, end, direction, radius, blocked);
  // A weapon stays at the origin. Scatter has already run by now, so a weapon uses up two random
  // draws like any other item.
  if (item.IsKindOf(NetworkObjectKind::Weapon)) return origin;
  // The first line only reached the unscattered end, so the path to the scattered spot needs its
  // own check.
  const auto wall = lines_.FirstCrossed(start, scattered, kLineRadius, dropper, &item);
  if (!wall.has_value()) return scattered - direction * radius;
  const Vector3 toWall = wall->point - start;
  const float length = toWall.Size();
  // Also true for a length that is not a number, and it keeps the division below from dividing by
  // zero.
  if (!(length > 0.0f)) return origin;
  // Stops one item radius short of the crossing: with a wall 2 away and a radius of 0.5, the item
  // goes 1.5 / 2 = 0.75 of the way.
  return start + toWall * ((length - radius) / length);
}

Vector3 FindDropPosition(const EntityAI* dropper, const EntityAI& item, const Vector3& origin,
                         const Vector3& direction, float distance) {
  return DropPositionSearch(CurrentDropLineQuery()).Find(dropper, item, origin, direction, distance);
}
