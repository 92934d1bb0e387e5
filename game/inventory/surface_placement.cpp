/*
 * Measures the height and slope below an item and rewrites its transform so that it lies there.
 * PlaceItemOnSurface picks one of two paths: a direct one that samples a single point, or the rule
 * path through PlaceOnSurfaceWithRules. The rule path measures first with SurfaceHeightUnderBox,
 * turns the type's settings into flags and hands both to ApplyPlacementRules. There the turns come
 * before the lowering, because the lowest corner depends on them, and the tilt comes last. Results
 * leave through the transform and the slope references.
 */
#include "game/inventory/surface_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"

namespace surface_placement {
namespace {

// Models flagged to keep their height over the surface stay upright.
constexpr uint32_t kUprightModelFlags = 0x100 | 0x800;
// How far above and below the probed surface objects are looked for.
constexpr float kProbeAbove = 0.5f;
constexpr float kProbeBelow = 3.0f;

// The static_cast holds only because IsAIType was asked first; a missing type or one of another
// kind gives null, which callers must test.
const EntityAIType* AITypeOf(const EntityAI& entity) {
  const EntityType* const type = entity.GetEntityType();
  return type != nullptr && type->IsAIType() ? static_cast<const EntityAIType*>(type) : nullptr;
}

// Any one of three sources is enough: the model's flags, its "placement" property (compared
// without regard to case) or the type's placement.
bool KeepsUpright(const EntityAI& entity, const LODShape& model) {
  if ((model.special & kUprightModelFlags) != 0) return true;
  const RString placement = model.GeometryProperty("placement");
  if (StrICmp(placement.CStr(), "slope") == 0 || StrICmp(placement.CStr(), "vertical") == 0) return true;
  const EntityType* const type = entity.GetEntityType();
  return type != nullptr && type->Placement() == TypePlacement::Vertical;
}

// The entity in the type's container slot, when it has one.
const EntityAI* ContainedEntity(const EntityAI& entity) {
  const EntityAIType* const type = AITypeOf(entity);
  if (type == nullptr || type->Inventory().containerSlot.IsEmpty()) return nullptr;
  // The type names its slot by text, so it is resolved to a number first; a negative number means
  // the name is unknown and counts as no content.
  const int32_t slot = CurrentInventorySlots().FindSlot(type->Inventory().containerSlot.CStr());
  return slot >= 0 ? entity.FindAttachment(slot) : nullptr;
}

// The axis must be 'x', 'y' or 'z'; any other letter would leave the matrix as its constructor
// made it.
Matrix3 Rotation(char axis, float angle) {
  Matrix3 rotation;
  if (axis == 'x') rotation.SetRotationX(angle);
  if (axis == 'y') rotation.SetRotationY(angle);
  if (axis == 'z') rotation.SetRotationZ(angle);
  return rotation;
}

// A yaw of 270 gives 90 degrees (pi / 2) and 180 gives no turn at all. For 0 or less, a random
// draw of 0.25 gives (90 pi - 180 pi) / 180, which is -pi / 2.
float YawRadians(float yawDegrees) {
  constexpr float kPi = std::numbers::pi_v<float>;
  if (yawDegrees > 0.0f) return (yawDegrees - 180.0f) * kPi / 180.0f;
  return (RandomFloat() * 360.0f * kPi - 180.0f * kPi) / 180.0f;
}

}  // namespace
}  // namespace surface_placement

ItemBox RestingBox(const EntityAI& entity) {
  // The cast yields null for a null type too, so an entity without a type falls through to its
  // model.
  if (const auto* const type = dynamic_cast<const InventoryItemType*>(entity.GetEntityType())) {
    return type->BoundingBox();
  }
  const LODShape* const model = entity.GetShape();
  if (model == nullptr) return {};
  return {model->minMax[0], model->minMax[1]};
}

float SurfaceHeightUnderBox(const EntityAI& entity, const Object* ignored, const Vector3& position, bool roadsOnly,
                            float& slopeX, float& slopeZ) {
  const ItemBox box = RestingBox(entity);
  // The position has to stay last: each probe writes the same slope references, and the final one
  // decides which slope the caller gets.
  const Vector3 probes[5] = {
      {position.x + box.minimum.x, position.y, position.z + box.minimum.z},
      {position.x + box.maximum.x, position.y, position.z + box.minimum.z},
      {position.x + box.maximum.x, position.y, position.z + box.maximum.z},
      {position.x + box.minimum.x, position.y, position.z + box.maximum.z},
      position,
  };
  ObjectLandscape& landscape = CurrentObjectLandscape();
  // Starts below every real height so that the first probe replaces it, even on ground with a
  // negative height.
  float highest = -std::numeric_limits<float>::max();
  for (const Vector3& probe : probes) {
    float height = landscape.RoadSurfaceYBelow(probe, &slopeX, &slopeZ, !roadsOnly, &entity);
    Vector3 hit;
    // With a surface at 10 the line runs from 10.5 down to 7. A hit at 10.3 raises the height,
    // while one at 9 changes nothing because the higher value is kept.
    if (landscape.FirstObjectHitOnLine(Vector3(probe.x, height + surface_placement::kProbeAbove, probe.z),
                                       Vector3(probe.x, height - surface_placement::kProbeBelow, probe.z), &entity,
                                       ignored, hit)) {
      height = std::max(height, hit.y);
    }
    highest = std::max(highest, height);
  }
  return highest;
}

void ApplyPlacementRules(const EntityAI& entity, uint32_t flags, Matrix4& transform, const Vector3& surfacePoint,
                         float slopeX, float slopeZ, float yawDegrees, const ItemBox& box) {
  using namespace surface_placement;
  const EntityAI* const contained = ContainedEntity(entity);
  // A container holding its content stays standing.
  if ((flags & kPlaceLaidDown) != 0 && contained == nullptr) {
    Matrix3 laid;
    laid.SetDirectionAndUp((flags & kPlaceInverted) != 0 ? Vector3(0, 1, 0) : Vector3(0, -1, 0), Vector3(0, 0, 1));
    // Multiplying on the right turns the item about its own axes, before the orientation it
    // already had; the turns below work the same way.
    transform.orientation = transform.orientation * laid;
  }
  if ((flags & kPlaceTurned) != 0) {
    transform.orientation = transform.orientation * Rotation('y', std::numbers::pi_v<float> / 2.0f);
  }
  if ((flags & kPlaceWithYaw) != 0) {
    // Picks the item's own axis that the turns have left vertical. Laying down brings z upright,
    // and the quarter turn about y then puts x in its place; without laying down, y stays
    // vertical.
    const char axis = (flags & kPlaceLaidDown) == 0 ? 'y' : (flags & kPlaceTurned) != 0 ? 'x' : 'z';
    transform.orientation = transform.orientation * Rotation(axis, YawRadians(yawDegrees));
  }
  // The lower of the box's two corners comes to rest on the surface; a
  // container's content widens its box.
  ItemBox resting = box;
  if (contained != nullptr) {
    const ItemBox content = RestingBox(*contained);
    // The corners are added: a container minimum of -0.1 and a content minimum of -0.05 give -0.15
    // on that axis.
    resting.minimum = resting.minimum + content.minimum;
    resting.maximum = resting.maximum + content.maximum;
  }
  // Both corners are transformed because a turn can make the box's maximum the lower one. With the
  // lowest corner at 4.9 and the surface at 4.8, the position drops by 0.1.
  const float lowest =
      std::min(transform.TransformPoint(resting.minimum).y, transform.TransformPoint(resting.maximum).y);
  transform.position.y -= lowest - surfacePoint.y;
  const LODShape* const model = entity.GetShape();
  if (model == nullptr || KeepsUpright(entity, *model)) return;
  // Tilted to the slope about its own place: the orientation turns, the
  // position stays where the rest put it.
  Matrix3 tilt;
  // A surface rising by slopeX and slopeZ has the normal (-slopeX, 1, -slopeZ). A slopeX of 0.5
  // gives an up vector of (-0.5, 1, 0), leaning downhill. The tilt is multiplied on the left, so
  // it acts in world axes after the item's own turns.
  tilt.SetDirectionAndUp(Vector3(0, 0, 1), Vector3(-slopeX, 1.0f, -slopeZ));
  transform.orientation = tilt * transform.orientation;
}

void PlaceOnSurfaceWithRules(const EntityAI& entity, const Object* ignored, Matrix4& transform, bool roadsOnly) {
  // Without a model the transform is left exactly as it came.
  if (entity.GetShape() == nullptr) return;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const float height = SurfaceHeightUnderBox(entity, ignored, transform.position, roadsOnly, slopeX, slopeZ);
  uint32_t flags = 0;
  if (const EntityAIType* const type = surface_placement::AITypeOf(entity)) {
    const EntityAITypeInventory& inventory = type->Inventory();
    if (inventory.rotateDropped) flags |= kPlaceLaidDown;
    if (inventory.rotateInvert) flags |= kPlaceInverted;
    if (inventory.rotateZ) flags |= kPlaceTurned;
  }
  // The yaw of 0 does not ask for a random turn here, because kPlaceWithYaw is never among these
  // flags.
  ApplyPlacementRules(entity, flags, transform, Vector3(transform.position.x, height, transform.position.z), slopeX,
                      slopeZ, 0.0f, RestingBox(entity));
}

void PlaceItemOnSurface(const EntityAI& item, Matrix4& transform, bool roadsOnly) {
  const EntityType* const type = item.GetEntityType();
  if (type == nullptr || type->Placement() != TypePlacement::ForceSlopeOnTerrain) {
    PlaceOnSurfaceWithRules(item, nullptr, transform, roadsOnly);
    return;
  }
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  // The search starts half a unit higher, so a surface slightly above the item's position can
  // still be found.
  const Vector3 above(transform.position.x, transform.position.y + surface_placement::kProbeAbove,
                      transform.position.z);
  // The position itself takes the surface height; on this path neither the item's box nor the
  // geometry line test plays a part.
  transform.position.y = CurrentObjectLandscape().RoadSurfaceYBelow(above, &slopeX, &slopeZ, !roadsOnly, &item);
  transform.orientation.SetUpAndDirection(Vector3(-slopeX, 1.0f, -slopeZ), transform.orientation.Direction());
}
