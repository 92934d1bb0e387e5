#pragma once
// Items brought to rest on what lies below them: the terrain, a roadway
// face or another object's geometry. The resting height is the highest
// under the corners of the item's box and its centre; the item may be laid
// down, turned upside down, turned by 90 degrees or given a yaw, then its
// box is lowered onto the surface and it is tilted to the slope unless its
// model or type keeps it upright.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "game/inventory/inventory_item_type.h"

class EntityAI;
class Object;

// The placement flags.
inline constexpr uint32_t kPlaceLaidDown = 1;    // "rotateDropped"
inline constexpr uint32_t kPlaceInverted = 2;    // "rotateInvert", with kPlaceLaidDown
inline constexpr uint32_t kPlaceTurned = 4;      // "rotateZ"
inline constexpr uint32_t kPlaceWithYaw = 8;     // the economy's yaw

// The box an entity rests on: its item type's box, else its model's.
ItemBox RestingBox(const EntityAI& entity);

// The highest surface under the box's four bottom corners and the
// position itself, objects other than the entity and `ignored` included;
// the slopes are those under the position.
float SurfaceHeightUnderBox(const EntityAI& entity, const Object* ignored, const Vector3& position, bool roadsOnly,
                            float& slopeX, float& slopeZ);

// The turns of the flags, the lowering onto the surface point and the tilt
// to the slope. A yaw in degrees above 0 turns by yaw - 180 degrees; 0 or
// less by a random angle.
void ApplyPlacementRules(const EntityAI& entity, uint32_t flags, Matrix4& transform, const Vector3& surfacePoint,
                         float slopeX, float slopeZ, float yawDegrees, const ItemBox& box);

// The height under the box at the transform's position, then the rules
// with the type's flags.
void PlaceOnSurfaceWithRules(const EntityAI& entity, const Object* ignored, Matrix4& transform, bool roadsOnly);

// An item's placement: with its type's placement "ForceSlopeOnTerrain"
// it takes the surface's height and slope under it, keeping its direction;
// otherwise the rules above.
void PlaceItemOnSurface(const EntityAI& item, Matrix4& transform, bool roadsOnly);
