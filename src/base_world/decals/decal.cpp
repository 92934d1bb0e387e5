/*
 * Puts decal records into their starting state, both when they are built and each time a pooled
 * one is used again. A derived Init runs its base's Init first and then resets state of its own.
 * Group, parent and links are simply nulled, so a record must already be out of its group when it
 * comes here.
 */
#include "src/base_world/decals/decal.h"

#include <cfloat>

#include "src/base_world/decals/decal_materials.h"

namespace zrn {

void Decal::Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) {
  flags = newFlags;
  group = nullptr;
  parent = nullptr;
  lifetime = kDefaultLifetime;
  fadeTime = 2.0f;
  // The new use is taken before the old one is given back, so setting a record up again with the
  // same material never leaves that material without this decal's use in between.
  if (newMaterial != nullptr) TheDecalMaterials().AddUse(*newMaterial);
  if (material != nullptr) TheDecalMaterials().ReleaseUse(*material);
  material = newMaterial;
  owner = newOwner;
  radius = 0;
  centre = {};
  fade = 1.0f;
  next = nullptr;
  prev = nullptr;
  filedAt = 0;
}

void Decal::MarkDeleted() {
  // Only a flag changes here; the record stays allocated and linked until it is released.
  Decal& marked = parent != nullptr ? *parent : *this;
  marked.flags |= DecalFlags::kDeleted;
}

StaticDecal::StaticDecal(DecalKind kind, uint32_t vertexRoom, uint32_t indexRoom)
    : Decal(kind), vertexCapacity_(vertexRoom), indexCapacity_(indexRoom) {
  vertices.reserve(vertexRoom);
  indices.reserve(indexRoom);
}

void StaticDecal::Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) {
  Decal::Init(newMaterial, newOwner, newFlags);
  for (int32_t& handle : renderHandles) handle = -1;
  renderFlags = 0;
  // Clearing keeps the allocation, so the room reserved at construction serves every later use.
  vertices.clear();
  indices.clear();
  for (Vector3& axis : tangentFrame) axis = {};
}

DynamicDecal::DynamicDecal(uint32_t vertexRoom)
    : Decal(DecalKind::kDynamic), vertexCapacity_(vertexRoom) {
  vertices.reserve(vertexRoom);
}

void DynamicDecal::Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) {
  Decal::Init(newMaterial, newOwner, newFlags);
  vertices.clear();
}

LandMarkDecal::LandMarkDecal() : StaticDecal(DecalKind::kLandMark, kPoints, kPoints) {
  SetBoxEmpty();
}

void LandMarkDecal::Init(Material* newMaterial, Entity* newOwner, uint32_t newFlags) {
  StaticDecal::Init(newMaterial, newOwner, newFlags);
  // Old points stay in the array; the count alone says how many are valid.
  pointCount = 0;
  SetBoxEmpty();
  lastPoint = {};
  direction = {};
  trailValue = 0;
  trailStep = 0;
  extending = false;
}

void LandMarkDecal::SetBoxEmpty() {
  // With the limits inverted, the first point taken in by min and max sets both ends.
  for (int axis = 0; axis < 3; ++axis) {
    box.mins[axis] = FLT_MAX;
    box.maxs[axis] = -FLT_MAX;
  }
}

}  // namespace zrn
