// Decals on a mesh: the projector clipped against the triangles of the
// finest loaded level, a static decal for each rigid part and a dynamic one
// (its triangles kept whole, following the bones) for each skinned part,
// filed in the instance's list of the part.

#include <algorithm>
#include <vector>

#include "resources/meshes/mesh_instance.h"
#include "resources/meshes/mesh_object.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_projector.h"
#include "src/base_world/entity.h"
#include "src/base_world/landscape.h"

namespace zrn {
namespace mesh_decals {

// Materials that take no decals: 0x10, 0x20 and 0x40000.
constexpr uint32_t kMaterialNoDecals = 0x40030;
// Compared with a cross product that is not normalised, so very small triangles are dropped too:
// legs of 0.005 give a length of 0.000025, too little to pass even when squarely facing a
// projector whose direction has length 1.
constexpr float kFacingAway = -0.0001f;

// Boxes that only touch count as overlapping.
bool Overlaps(const Aabb& box, const Bounds& bounds) {
  for (int axis = 0; axis < 3; ++axis)
    if (box.max[axis] < bounds.mins[axis] || box.min[axis] > bounds.maxs[axis]) return false;
  return true;
}

// Whether the three points lie beyond one face of the box.
bool OutsideOneSide(const Vector3 (&corner)[3], const Bounds& box) {
  // A quick refusal, not an exact test: a triangle that passes a corner of the box diagonally can
  // miss it and still be handed on.
  for (int axis = 0; axis < 3; ++axis) {
    if (corner[0][axis] < box.mins[axis] && corner[1][axis] < box.mins[axis] && corner[2][axis] < box.mins[axis])
      return true;
    if (corner[0][axis] > box.maxs[axis] && corner[1][axis] > box.maxs[axis] && corner[2][axis] > box.maxs[axis])
      return true;
  }
  return false;
}

}  // namespace mesh_decals

// Answers the first decal made, with those of later parts attached as its children, or null when
// no part took one. Each part goes through the same steps: refusal by material and size, access to
// its positions, posing if skinned, choice of triangles, and filing in the instance's list of that
// part.
Decal* MeshObject::CreateDecal(DecalProjector& projector, Entity& /*entity*/, MeshObjectInstance& instance) {
  BaseWorld* const landscape = GetLandscape();
  const uint32_t levelIndex = FirstLoadedLevel();
  MeshLOD* const level = Level(levelIndex);
  if (landscape == nullptr || level == nullptr || !level->loaded) return nullptr;
  const Bounds box = GetProjectorBounds(projector);
  const MeshObjectAnimatedInstance* const animated =
      instance.IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo)
          ? static_cast<const MeshObjectAnimatedInstance*>(&instance)
          : nullptr;
  // Without component data the span is empty, so every part is refused by its material slot.
  const auto materials = instance.ComponentData() != nullptr
                             ? instance.ComponentData()->Materials()
                             : std::span<const CountedRef<MaterialHandle>>();

  std::vector<SkinnedPosition> skinned;
  std::vector<SkinPaletteEntry> palette;
  // One buffer serves all parts; its counts go back to 0 before each.
  const auto build = std::make_unique<DecalBuildBuffer>();
  Decal* first = nullptr;
  for (uint32_t i = 0; i < level->parts.size(); ++i) {
    const MeshPart& part = level->parts[i];
    // Lists made for a level of other parts (before a reload) take no more.
    if (instance.HasDecalLists() && i >= instance.DecalListCount()) continue;
    if (part.materialSlot < 0 || static_cast<size_t>(part.materialSlot) >= materials.size()) continue;
    const MaterialHandle* const material = materials[static_cast<size_t>(part.materialSlot)].Get();
    if (material == nullptr || (material->Flags() & (mesh_decals::kMaterialNoDecals | kMaterialMissing)) != 0)
      continue;
    const bool skin = !part.boneList.empty();
    // Only a rigid part is tested by its box, since the bones can carry a skinned part's vertices
    // out of it.
    if (!skin && (!mesh_decals::Overlaps(part.box, box) || part.triangleCount > kMaxRigidDecalTriangles)) continue;
    if (skin && (part.triangleCount > kMaxSkinnedDecalTriangles || part.vertexRecordCount > kMaxSkinnedDecalRecords))
      continue;
    const uint16_t* const indices = GetPositionIndices(levelIndex, i, 0, true);
    const MeshPosition* const positions = GetPositions(levelIndex, i, 0, true);
    if (indices == nullptr || positions == nullptr) {
      // Each array that was granted holds its own access on the level and must give it back, also
      // when the other was refused.
      if (indices != nullptr) EndArrayAccess(levelIndex);
      if (positions != nullptr) EndArrayAccess(levelIndex);
      continue;
    }
    // A skinned part follows the animated instance's bones; an instance
    // without bones lays it where its positions lie.
    const bool posed = skin && animated != nullptr && part.skinned == 1;
    if (posed) {
      // Sized once, at the first posed part, for the largest one from there on: skinned parts of
      // 300 and 500 vertices give 501 entries, used by both.
      if (skinned.empty()) {
        uint32_t largest = 0;
        for (uint32_t later = i; later < level->parts.size(); ++later) {
          const MeshPart& next = level->parts[later];
          if (!next.boneList.empty() && next.triangleCount <= kMaxSkinnedDecalTriangles)
            largest = std::max<uint32_t>(largest, next.vertexCount);
        }
        skinned.resize(largest + 1);
        palette.resize(kMaxSkinPalette);
      }
      BuildSkinPalette(levelIndex, i, animated->Matrices(), animated->BoneCount(), palette.data());
      GetSkinnedMesh(levelIndex, i, palette.data(), skinned.data());
    }
    const auto at = [&](uint16_t index) {
      if (posed) return Vector3{skinned[index].x, skinned[index].y, skinned[index].z};
      return Vector3{positions[index].x, positions[index].y, positions[index].z};
    };
    build->vertexCount = 0;
    build->indexCount = 0;
    for (uint32_t t = 0; t < part.triangleCount; ++t) {
      const uint16_t* const triangle = indices + 3 * t;
      const Vector3 corner[3] = {at(triangle[0]), at(triangle[1]), at(triangle[2])};
      // A triangle is kept when its normal points against the projector's direction; one seen
      // edge-on gives 0 and is dropped.
      if ((corner[1] - corner[0]).Cross(corner[2] - corner[0]).Dot(projector.direction) > mesh_decals::kFacingAway)
        continue;
      if (mesh_decals::OutsideOneSide(corner, box)) continue;
      // Whole triangles keep their mesh indices, by which a dynamic decal can follow the bones;
      // clipping would make new corners that have none.
      if (skin)
        AddTouchingTriangle(*build, projector, corner, triangle, 3);
      else
        AddClippedPolygon(*build, projector, corner, 3);
    }
    Decal* const made = skin ? static_cast<Decal*>(MakeDynamicDecal(*build, projector))
                             : static_cast<Decal*>(MakeStaticDecal(*build, projector));
    EndArrayAccess(levelIndex);
    EndArrayAccess(levelIndex);
    if (made == nullptr) continue;
    // Reached only once a decal exists, so an instance that never takes one gets no lists here.
    // Later calls change nothing.
    instance.MakeDecalLists(static_cast<uint32_t>(level->parts.size()));
    if (first == nullptr)
      first = made;
    else
      AddChildDecal(*first, *made);
    if (DecalGroup* const list = instance.DecalList(i))
      FileDecal(*made, *landscape, *list, skin ? kDynamicDecalLimit : kStaticDecalLimit);
  }
  return first;
}

Decal* MeshObjectInstance::CreateDecal(DecalProjector& projector, Entity& owner) {
  MeshObject* const mesh = Mesh();
  return mesh != nullptr ? mesh->CreateDecal(projector, owner, *this) : nullptr;
}

}  // namespace zrn
