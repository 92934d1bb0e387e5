/*
 * Turns a model's levels into geometry parts and gathers them into one object. LoadParts picks the
 * level, then calls the shape builders, which return null for input they cannot use so that the
 * part is left out. Each shape is centred on its own origin or kept in model space, with the
 * part's transform holding the offset. A part's shape is a raw pointer that passes to the geometry
 * through AddPart, and FinishCompound must come after the last part, since it builds from the
 * parts present.
 */
#include "src/physics/model_geometry_loader.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/physics_material.h"
#include "src/physics/surface_physics_material.h"

namespace zrn {
namespace {

// The fallback limit is exclusive and the roadway limit inclusive: a side of exactly 100 rules out
// a fallback box but not a roadway mesh.
constexpr float kLargestFallback = 100.0f;
constexpr float kLargestRoadway = 100.0f;
constexpr int32_t kRoadwayLayers = 128;
constexpr int32_t kTreeAboveTriangles = 20;

// The surface's material, else the default one; one reference.
Ref<PhysicsMaterial> SurfaceMaterial(BulletManager& manager, const Texture* texture, const TexMaterial* surface) {
  if (PhysicsMaterial* const found = SurfacePhysicsMaterial(texture, surface)) return AdoptRef(found);
  return AdoptRef(manager.GetDefaultMaterial());
}

// Null counts as no contact. Components whose material fails this test get no shape.
bool HasContact(const PhysicsMaterial* material) {
  return material != nullptr && material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo);
}

PhysicsTransform PlacedAt(const Vector3& position) {
  PhysicsTransform transform;
  transform.rows[3] = position;
  return transform;
}

// The two levels in the order asked for.
void LevelOrder(const PhysicsModelSource& model, bool geometryFirst, int32_t (&levels)[2]) {
  levels[0] = geometryFirst ? model.PhysicsGeometryLevel() : model.PhysicsFireGeometryLevel();
  levels[1] = geometryFirst ? model.PhysicsFireGeometryLevel() : model.PhysicsGeometryLevel();
}

// A level that exists but has no components is passed over like a missing one, so the second
// choice gets its turn; -1 sends LoadParts to the fallback box.
int32_t ChosenLevel(const PhysicsModelSource& model, const int32_t (&levels)[2]) {
  for (const int32_t level : levels) {
    if (level >= 0 && model.PhysicsComponentCount(level) > 0) return level;
  }
  return -1;
}

// The fallback box part, or false for a model too large or flat.
bool FallbackPart(BulletManager& manager, const PhysicsModelSource& model, int32_t secondLevel,
                  int32_t layerMask, GeometryPart& part) {
  Vector3 minimum;
  Vector3 maximum;
  model.PhysicsBoundingBox(minimum, maximum);
  const Vector3 extent(maximum.x - minimum.x, maximum.y - minimum.y, maximum.z - minimum.z);
  // A NaN fails both comparisons and is turned down along with zero, negative and oversized sides.
  const auto usable = [](float value) { return value > 0.0f && value < kLargestFallback; };
  if (!usable(extent.x) || !usable(extent.y) || !usable(extent.z)) return false;
  part.kind = GeometryPart::kFallbackBox;
  part.name = manager.Name();
  // The box is centred on the reference point of the level asked for last, or on the origin when
  // the model lacks that level. The box's own centre is not used.
  part.transform = PlacedAt(secondLevel >= 0 ? model.PhysicsReferencePoint(secondLevel) : Vector3());
  part.material = AdoptRef(manager.GetDefaultMaterial());
  part.collisionGroup = layerMask;
  // Bullet boxes take half extents: a model measuring 2 by 4 by 1 gives (1, 2, 0.5).
  part.shape = CreateFallbackBoxShape(Vector3(extent.x * 0.5f, extent.y * 0.5f, extent.z * 0.5f));
  return part.shape != nullptr;
}

// The bone that carries most of the component's points, -1 for none.
int32_t DominantBone(const PhysicsModelSource& model, int32_t level, const PhysicsModelSource::Component& component) {
  // A plain list in order of first appearance; with the strict comparison below, a tie goes to the
  // bone met first.
  std::vector<std::pair<int32_t, float>> totals;
  for (const int32_t point : component.points) {
    const PhysicsModelSource::SkinWeights weights = model.PhysicsSkinWeights(level, point);
    for (int32_t i = 0; i < std::min(weights.count, 4); ++i) {
      const int32_t bone = weights.bones[i];
      const float weight = static_cast<float>(weights.weights[i]) / 255.0f;
      auto found = std::find_if(totals.begin(), totals.end(), [bone](const auto& entry) { return entry.first == bone; });
      if (found == totals.end()) {
        totals.emplace_back(bone, weight);
      } else {
        found->second += weight;
      }
    }
  }
  int32_t best = -1;
  float bestWeight = 0.0f;
  for (const auto& [bone, weight] : totals) {
    if (weight > bestWeight) {
      best = bone;
      bestWeight = weight;
    }
  }
  // Bone 255 is returned as -1, the same as no bone; the runner-up is not tried.
  return best == 255 ? -1 : best;
}

// Every part in the order the loaders add them, with its bone.
struct LoadedPart {
  GeometryPart part;
  int32_t bone = -1;
};

// The fallback box or the roadway mesh comes before the components. This order fixes the part
// indices, and part 0 gives the compound its material slot.
std::vector<LoadedPart> LoadParts(BulletManager& manager, const PhysicsModelSource& model, bool geometryFirst,
                                  int32_t layerMask, bool bones) {
  std::vector<LoadedPart> parts;
  int32_t levels[2];
  LevelOrder(model, geometryFirst, levels);
  const int32_t level = ChosenLevel(model, levels);
  if (level < 0) {
    LoadedPart fallback;
    if (FallbackPart(manager, model, levels[1], layerMask, fallback.part)) parts.push_back(std::move(fallback));
  }
  const int32_t roadway = model.PhysicsRoadwayLevel();
  // The roadway is added whether or not a component level was found, so it can stand beside the
  // fallback box.
  if (roadway >= 0 && model.PhysicsPolygonCount(roadway) > 0) {
    LoadedPart mesh;
    if (CreateLevelMeshShape(manager, model, roadway, mesh.part) != nullptr) parts.push_back(std::move(mesh));
  }
  if (level >= 0) {
    const int32_t count = model.PhysicsComponentCount(level);
    PhysicsModelSource::Component component;
    for (int32_t i = 0; i < count; ++i) {
      // Reset on each turn so that points or a name from the previous component cannot carry over.
      component = PhysicsModelSource::Component{};
      model.PhysicsComponent(level, i, component);
      LoadedPart loaded;
      if (CreateComponentShape(manager, model, level, component, loaded.part) == nullptr) continue;
      // Only components take the caller's layers; the mesh keeps the group set by its builder.
      loaded.part.collisionGroup = layerMask;
      if (bones) loaded.bone = DominantBone(model, level, component);
      parts.push_back(std::move(loaded));
    }
  }
  return parts;
}

template <class Geometry>
void FinishCompound(Geometry& geometry, int32_t layerMask) {
  const GeometryPart* const first = geometry.Part(0);
  // One part with an identity transform can be used directly. Two or more parts, or a single
  // displaced one, need a compound to hold the placement.
  if (geometry.PartCount() >= 2 || (first != nullptr && !IsIdentity(first->transform))) {
    geometry.BuildCompound(layerMask);
  }
}

}  // namespace

btCollisionShape* CreateFallbackBoxShape(const Vector3& halfExtents) {
  // Non-finite sizes are refused here too, since this builder can be called without FallbackPart's
  // checks.
  if (!std::isfinite(halfExtents.x) || !std::isfinite(halfExtents.y) || !std::isfinite(halfExtents.z)) return nullptr;
  return new btBoxShape(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
}

btCollisionShape* CreateComponentShape(BulletManager& manager, const PhysicsModelSource& model, int32_t level,
                                       const PhysicsModelSource::Component& component, GeometryPart& part) {
  Ref<PhysicsMaterial> material = SurfaceMaterial(manager, nullptr, component.surface);
  if (!HasContact(material.Get())) return nullptr;
  std::unique_ptr<btCollisionShape> shape;
  Vector3 centre;
  if (component.isBox) {
    // Corners (1, 0, 2) and (3, 4, 3) give half extents (1, 2, 0.5) and the centre (2, 2, 2.5).
    const Vector3 half((component.maximum.x - component.minimum.x) * 0.5f,
                       (component.maximum.y - component.minimum.y) * 0.5f,
                       (component.maximum.z - component.minimum.z) * 0.5f);
    if (!std::isfinite(half.x) || !std::isfinite(half.y) || !std::isfinite(half.z)) return nullptr;
    shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    centre = Vector3(component.minimum.x + half.x, component.minimum.y + half.y, component.minimum.z + half.z);
    part.kind = GeometryPart::kBox;
  } else {
    const int32_t pointCount = model.PhysicsPointCount(level);
    std::vector<float> points;
    points.reserve(component.points.size() * 3);
    btVector3 low(FLT_MAX, FLT_MAX, FLT_MAX);
    btVector3 high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const int32_t index : component.points) {
      // Bad indices and non-finite points are left out one by one; the component fails only if no
      // point remains.
      if (index < 0 || index >= pointCount) continue;
      const Vector3 p = model.PhysicsPoint(level, index);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      points.insert(points.end(), {p.x, p.y, p.z});
      low.setMin(btVector3(p.x, p.y, p.z));
      high.setMax(btVector3(p.x, p.y, p.z));
    }
    if (points.empty()) return nullptr;
    // The hull is moved to the middle of its bounds, and the part's transform carries it back.
    // Without the subtraction the offset would count twice.
    const btVector3 middle = (low + high) * 0.5f;
    for (size_t i = 0; i < points.size(); i += 3) {
      points[i] -= middle.x();
      points[i + 1] -= middle.y();
      points[i + 2] -= middle.z();
    }
    // The stride is in bytes. Bullet copies the points into the shape, so the local vector may go
    // away afterwards.
    shape = std::make_unique<btConvexHullShape>(points.data(), static_cast<int>(points.size() / 3),
                                                3 * sizeof(float));
    centre = Vector3(middle.x(), middle.y(), middle.z());
    part.kind = GeometryPart::kConvexHull;
  }
  // The shape carries its material as a slot number in the user index, so the slot must come from
  // the same manager that later reads it.
  shape->setUserIndex(manager.MaterialSlot(*material));
  part.transform = PlacedAt(centre);
  part.name = component.name != nullptr ? component.name : "";
  part.material = material;
  // Ownership leaves the smart pointer only after everything else has been filled in; the returned
  // pointer is the same shape, not a second one to delete.
  part.shape = shape.release();
  return part.shape;
}

BulletTriangleMeshShape* CreateLevelMeshShape(BulletManager& manager, const PhysicsModelSource& model,
                                              int32_t level, GeometryPart& part) {
  const int32_t sections = model.PhysicsSectionCount(level);
  const int32_t pointCount = model.PhysicsPointCount(level);
  const int32_t polygonCount = model.PhysicsPolygonCount(level);
  // Corner indices are 16 bits wide, so at most 0x10000 points can be addressed.
  if (sections <= 0 || pointCount <= 0 || pointCount > 0x10000) return nullptr;
  std::vector<uint16_t> corners;
  int64_t triangles = 0;
  for (int32_t p = 0; p < polygonCount; ++p) {
    model.PhysicsPolygon(level, p, corners);
    // A polygon of n corners makes n - 2 triangles, so a quad counts 2; fewer than three corners
    // make none.
    if (corners.size() >= 3) triangles += static_cast<int64_t>(corners.size()) - 2;
  }
  // The index count, three per triangle, has to fit the 32-bit constructor argument.
  if (triangles <= 0 || triangles * 3 > 0x7FFFFFFF) return nullptr;
  auto mesh = std::make_unique<BulletTriangleMeshShape>(pointCount, static_cast<int32_t>(3 * triangles));
  std::vector<float>& vertices = mesh->Vertices();
  for (int32_t i = 0; i < pointCount; ++i) {
    const Vector3 p = model.PhysicsPoint(level, i);
    vertices[static_cast<size_t>(i) * 3] = p.x;
    vertices[static_cast<size_t>(i) * 3 + 1] = p.y;
    vertices[static_cast<size_t>(i) * 3 + 2] = p.z;
  }
  btVector3 low;
  btVector3 high;
  mesh->ComputeBox(low, high);
  const btVector3 extent = high - low;
  // Written as a negated test so that a NaN extent is refused as well.
  if (!(extent.x() <= kLargestRoadway && extent.y() <= kLargestRoadway && extent.z() <= kLargestRoadway)) {
    return nullptr;
  }
  // Triangle fans of each section's polygons; indices past the points
  // leave the triangle out.
  std::vector<uint16_t>& indices = mesh->Indices();
  size_t written = 0;
  Ref<PhysicsMaterial> last;
  for (int32_t s = 0; s < sections; ++s) {
    const PhysicsModelSource::Section section = model.PhysicsSection(level, s);
    for (int32_t p = std::max(section.firstPolygon, 0); p < std::min(section.endPolygon, polygonCount); ++p) {
      model.PhysicsPolygon(level, p, corners);
      // For a quad 0 1 2 3 this writes 0 1 2 and 0 2 3. The size check matters because sections
      // may overlap and so ask for more triangles than were counted above.
      for (size_t c = 2; c < corners.size() && written + 3 <= indices.size(); ++c) {
        if (corners[0] >= pointCount || corners[c - 1] >= pointCount || corners[c] >= pointCount) continue;
        indices[written++] = corners[0];
        indices[written++] = corners[c - 1];
        indices[written++] = corners[c];
      }
    }
    last = SurfaceMaterial(manager, section.texture, section.surface);
    // The range receives the running total of triangles, not the section's own count: sections of
    // 4 and 1 triangles pass 4 and then 5.
    mesh->AddRange(last.Get(), static_cast<int32_t>(written / 3));
  }
  // Cuts off the room reserved for triangles that were left out, before the mesh is finished.
  indices.resize(written);
  if (indices.empty()) return nullptr;
  mesh->Finish(low, high, mesh->TriangleCount() > kTreeAboveTriangles);
  // The mesh as a whole has one slot, that of its last section; the ranges hold the material of
  // each section.
  if (last) mesh->setUserIndex(manager.MaterialSlot(*last));
  part.kind = GeometryPart::kTriangleMesh;
  part.transform = PhysicsTransform{};
  part.collisionGroup = kRoadwayLayers;
  part.material = last;
  part.shape = mesh.get();
  return mesh.release();
}

Ref<BulletObjectGeometry> LoadModelGeometry(BulletManager& manager, const PhysicsModelSource& model,
                                            bool geometryFirst, int32_t layerMask, const Vector3& centre) {
  // A cached geometry is returned as it is: the level order, layers and centre of this call have
  // no effect on it.
  if (Ref<BulletObjectGeometry> cached = model.CachedPhysicsGeometry()) return cached;
  std::vector<LoadedPart> parts = LoadParts(manager, model, geometryFirst, layerMask, false);
  if (parts.empty()) return nullptr;
  Ref<BulletObjectGeometry> geometry = AdoptRef(new BulletObjectGeometry(manager, model.PhysicsModelName(), centre));
  for (LoadedPart& loaded : parts) geometry->AddPart(std::move(loaded.part));
  FinishCompound(*geometry, layerMask);
  return geometry;
}

Ref<FireGeometry> LoadFireGeometry(BulletManager& manager, const PhysicsModelSource& model, bool geometryFirst,
                                   int32_t layerMask, const Vector3& centre) {
  if (Ref<FireGeometry> cached = model.CachedFireGeometry()) return cached;
  std::vector<LoadedPart> parts = LoadParts(manager, model, geometryFirst, layerMask, true);
  if (parts.empty()) return nullptr;
  Ref<FireGeometry> geometry = AdoptRef(new FireGeometry(manager, model.PhysicsModelName(), centre));
  // Same order as the plain geometry, with each part's bone passed along for grouping.
  for (LoadedPart& loaded : parts) geometry->AddPart(std::move(loaded.part), loaded.bone);
  FinishCompound(*geometry, layerMask);
  return geometry;
}

}  // namespace zrn
