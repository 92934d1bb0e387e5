/*
 * Finds what a viewer looks at and how far away it is. AimDistance normalizes the direction and
 * first asks FindAimTarget, which runs the listed entities through one query; when none scores
 * above 0, it looks for ground, water and objects along the line. A score is importance times an
 * angle and a facing factor, divided by the distance plus a bias, and 0 stands for a skipped
 * candidate. Part of the importance comes from a replaceable process-wide source.
 */
#include "world/aim_target.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entities/entity.h"
#include "entities/entity_type.h"
#include "models/lod_shape.h"
#include "objects/object_type.h"
#include "world/entity_lists.h"

namespace aim_target {

// A candidate whose bounds lie farther than this from the ray is not looked
// at.
constexpr float kRayReach = 1.3f;
constexpr float kTypelessRadius = 0.1f;
constexpr float kLeastAngleFactor = 0.05f;
// The facing factor of an entity turned away from the viewer.
constexpr float kFacingAway = 0.001f;
constexpr float kSmallestDistanceWeight = 0.00001f;
constexpr float kLargestDistanceBias = 100000.0f;
// The terrain is looked for no farther than this.
constexpr float kFarthestGround = 100.0f;

const AimImportanceSource& StandIn() {
  static const AimImportanceSource source;
  return source;
}
// Not owned: an installed source has to stay alive until another one, or null, replaces it.
const AimImportanceSource* installed = nullptr;

float TypeRadius(const Entity& entity) {
  const ObjectType* const type = entity.GetType();
  const LODShape* const shape = type != nullptr ? type->GetShape() : nullptr;
  return shape != nullptr ? shape->boundingSphere : kTypelessRadius;
}

}  // namespace aim_target

const AimImportanceSource& TheAimImportanceSource() {
  return aim_target::installed != nullptr ? *aim_target::installed : aim_target::StandIn();
}

const AimImportanceSource* InstallAimImportanceSource(const AimImportanceSource* source) {
  return std::exchange(aim_target::installed, source);
}

float AimImportance(const Entity& entity, const EntityType* manType) {
  if (!entity.IsEntityAI()) return 2.0f;
  const AimImportanceSource& source = TheAimImportanceSource();
  const bool man = manType != nullptr && TypeDerivesFrom(entity.GetType(), manType);
  const float nameBonus = entity.GetVarName().IsEmpty() ? 0.0f : 5.0f;
  // A named man with audible 0.5, movement 1 and an own importance of 3 gets 6 + 2.5 + 1 + 5 =
  // 14.5; the name's 5 replaces the smaller 3 and is not added to it.
  return (man ? 6.0f : 4.0f) + 5.0f * source.Audible(entity) + source.VisibleMovement(entity) +
         std::max(source.CharacterImportance(entity), nameBonus);
}

// The weight becomes a bias added to the distance. Weight 1 gives 0, so the score falls as 1 / r;
// weight 0.1 gives 9, so going from 1 m to 11 m merely halves it (1/10 to 1/20); with 100,000 the
// distance hardly counts.
AimTargetQuery::AimTargetQuery(const Vector3& origin, const Vector3& direction, const Entity* ignored, float maxAngle,
                               float distanceWeight, float facingWeight, float minDistance, const EntityType* manType)
    : origin_(origin),
      direction_(direction),
      ignored_(ignored),
      maxAngle_(maxAngle),
      distanceBias_(distanceWeight > aim_target::kSmallestDistanceWeight ? 1.0f / distanceWeight - 1.0f
                                                                          : aim_target::kLargestDistanceBias),
      facingWeight_(facingWeight),
      minDistance_(minDistance),
      manType_(manType) {}

float AimTargetQuery::DistanceToRay(const Vector3& point) const {
  // end - origin is the direction itself.
  const float length2 = direction_.SquaredSize();
  const float t = length2 > 0.0f ? std::max((point - origin_).Dot(direction_) / length2, 0.0f) : 0.0f;
  return (origin_ + direction_ * t - point).Size();
}

float AimTargetQuery::ScoreOf(const Entity& entity) const {
  using namespace aim_target;
  if (&entity == ignored_) return 0.0f;
  // A zero direction looks nowhere.
  if (!(direction_.SquaredSize() > 0.0f)) return 0.0f;
  const Vector3 point = entity.GetVisualState().Position();
  const Vector3 offset = point - origin_;
  const float r = offset.Size();
  // Written as a negation so that a NaN distance, which fails every ordered comparison, is refused
  // as well; the cosine test below does the same.
  if (!(r >= minDistance_)) return 0.0f;
  const float c = r > 0.0f ? offset.Dot(direction_) / (r * direction_.Size()) : 1.0f;
  if (!(c >= 0.0f)) return 0.0f;
  // The bounding radius is taken off first, so an entity of radius 3 m passes with its centre up
  // to 4.3 m from the ray.
  if (DistanceToRay(point) - TypeRadius(entity) > kRayReach) return 0.0f;
  // Rounding can lift the cosine slightly above 1, where acos would give NaN.
  const float angle = c > 1.0f ? 0.0f : std::acos(c);
  const bool facesViewer = entity.GetVisualState().Transform().orientation.Direction().Dot(direction_) <= 0.0f;
  // With a facing weight of 0.5 an entity turned away keeps 0.5005 of its score; with 0 the facing
  // makes no difference.
  const float facing = 1.0f - facingWeight_ + facingWeight_ * (facesViewer ? 1.0f : kFacingAway);
  // Falls linearly with the angle: at 0.25 of a maximum of 0.5 radians it is 0.5. The floor of
  // 0.05 means that the maximum angle lowers a score but excludes nobody.
  const float angleFactor = maxAngle_ > 0.0f ? std::max(1.0f - angle / maxAngle_, kLeastAngleFactor) : kLeastAngleFactor;
  const float score = AimImportance(entity, manType_) * angleFactor / (r + distanceBias_) * facing;
  // At distance 0 with a bias of 0 the division gives infinity, which would beat all other
  // candidates; it counts as skipped instead.
  return std::isfinite(score) ? score : 0.0f;
}

void AimTargetQuery::Score(const Entity& entity) {
  const float score = ScoreOf(entity);
  // Strictly greater, so the earlier of two equal candidates stays and a score of 0 is not kept.
  if (score > bestScore_) {
    bestScore_ = score;
    best_ = &entity;
  }
}

const Entity* FindAimTarget(const EntitiesDistributed& vehicles, const AimSurroundings& surroundings,
                            const Entity* ignored, const Vector3& origin, const Vector3& direction,
                            float distanceWeight, float facingWeight, float minDistance, const EntityType* manType) {
  AimTargetQuery query(origin, direction, ignored, surroundings.MaxAngle(), distanceWeight, facingWeight, minDistance,
                       manType);
  for (int list = 0; list < EntitiesDistributed::kLists; ++list) {
    const EntityList& entities = vehicles[list];
    for (int i = 0; i < entities.Size(); ++i) {
      if (const Entity* const entity = entities[i]) query.Score(*entity);
    }
  }
  return query.Best();
}

float AimDistance(const EntitiesDistributed& vehicles, const AimSurroundings& surroundings, float rayRadius,
                  const Entity* ignored, const Vector3& origin, const Vector3& direction, float distanceWeight,
                  float facingWeight, float minDistance, const EntityType* manType) {
  const Vector3 unit = direction.Normalized();
  if (const Entity* const target = FindAimTarget(vehicles, surroundings, ignored, origin, unit, distanceWeight,
                                                 facingWeight, minDistance, manType)) {
    return (target->GetVisualState().Position() - origin).Size();
  }
  const float reach = std::min(surroundings.ViewDistance(), aim_target::kFarthestGround);
  const float ground = surroundings.GroundOrWaterDistance(origin, unit, minDistance, reach);
  if (ground < minDistance) return minDistance;
  float nearest = ground;
  bool tooNear = false;
  // One object nearer than the minimum settles the answer, so the search stops there. Distances go
  // to the object's position, not to the point where the line meets it.
  surroundings.ForEachObjectOnLine(origin, origin + unit * reach, rayRadius, ignored, [&](const Object& object) {
    const float distance = (object.GetVisualState().Position() - origin).Size();
    if (distance < minDistance) {
      tooNear = true;
      return false;
    }
    nearest = std::min(nearest, distance);
    return true;
  });
  return tooNear ? minDistance : nearest;
}
