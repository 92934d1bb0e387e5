/*
 * Builds Bullet collision shapes from model data, leaving most of the work to the physics layer's
 * builders. A convex component goes through an adapter that presents its level as a whole model, a
 * level mesh is copied from flat arrays into a triangle mesh shape, and a model's complete
 * geometry is built on first request and then kept on the model. Without a Bullet manager these
 * return null; the fallback box does not need one.
 */
#include "models/bullet_shape_makers.h"

#include <cstring>

#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/model_geometry_loader.h"
#include "src/physics/object_geometry.h"

namespace {

// The cast gives null both when there is no physics manager and when the current one is not
// Bullet's, so callers need a single check.
zrn::BulletManager* TheBulletManager() { return dynamic_cast<zrn::BulletManager*>(zrn::GetPhysicsManager()); }

// One level seen by the physics builders as level 0 of a model: its points
// and box. A component's shape is asked for with its level alone (the
// component does not know its model), so the builders see that level.
class LevelPhysicsSource final : public zrn::PhysicsModelSource {
 public:
  explicit LevelPhysicsSource(const Shape& level) : level_(level) {}

  const char* PhysicsModelName() const override { return ""; }
  void PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const override {
    minimum = level_.BoxMinimum();
    maximum = level_.BoxMaximum();
  }
  int32_t PhysicsGeometryLevel() const override { return 0; }
  int32_t PhysicsFireGeometryLevel() const override { return -1; }
  int32_t PhysicsRoadwayLevel() const override { return -1; }
  int32_t PhysicsComponentCount(int32_t) const override { return -1; }
  void PhysicsComponent(int32_t, int32_t, Component&) const override {}
  // Points exist for level 0 only, and only while the level's vertex data is loaded; otherwise the
  // count is 0 and PhysicsPoint answers with a zero vector for any index.
  int32_t PhysicsPointCount(int32_t level) const override {
    return level == 0 && level_.HasData() ? level_.Data()->positions.Size() : 0;
  }
  Vector3 PhysicsPoint(int32_t level, int32_t point) const override {
    return point >= 0 && point < PhysicsPointCount(level) ? level_.Data()->positions[point] : Vector3();
  }
  int32_t PhysicsPolygonCount(int32_t) const override { return 0; }
  void PhysicsPolygon(int32_t, int32_t, std::vector<uint16_t>& vertices) const override { vertices.clear(); }
  int32_t PhysicsSectionCount(int32_t) const override { return 0; }
  Section PhysicsSection(int32_t, int32_t) const override { return {}; }
  SkinWeights PhysicsSkinWeights(int32_t, int32_t) const override { return {}; }
  Vector3 PhysicsReferencePoint(int32_t) const override {
    return (level_.BoxMinimum() + level_.BoxMaximum()) * 0.5f;
  }
  // The adapter lives for one call and caches nothing: the getters return null and the setters
  // drop what they are given.
  Ref<zrn::BulletObjectGeometry> CachedPhysicsGeometry() const override { return nullptr; }
  void SetCachedPhysicsGeometry(Ref<zrn::BulletObjectGeometry>) override {}
  Ref<zrn::FireGeometry> CachedFireGeometry() const override { return nullptr; }
  void SetCachedFireGeometry(Ref<zrn::FireGeometry>) override {}

 private:
  const Shape& level_;
};

}  // namespace

CollisionShapePtr BulletShapeMakers::CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                                          Matrix4& placement) {
  zrn::BulletManager* const manager = TheBulletManager();
  if (manager == nullptr) return nullptr;
  zrn::PhysicsModelSource::Component record;
  DescribePhysicsComponent(component, record);
  const LevelPhysicsSource source(level);
  zrn::GeometryPart part;
  CollisionShapePtr shape(zrn::CreateComponentShape(*manager, source, 0, record, part));
  // Only the translation, row 3 of the part's transform, is written. The rest of the caller's
  // matrix stays as passed in, and without a shape the matrix is not touched at all.
  if (shape) placement.SetTranslation(part.transform.rows[3]);
  return shape;
}

CollisionShapePtr BulletShapeMakers::CreateFallbackBoxShape(const Vector3& halfExtents) {
  return CollisionShapePtr(zrn::CreateFallbackBoxShape(halfExtents));
}

CollisionShapePtr BulletShapeMakers::CreateLevelMeshShape(LevelMeshArrays arrays) {
  zrn::BulletManager* const manager = TheBulletManager();
  if (manager == nullptr || arrays.indices.Empty()) return nullptr;
  // Positions are a flat run of floats, three to a vertex: 24 floats make 8 vertices. The mesh is
  // sized first because the copies below write straight into its arrays.
  auto mesh = std::make_unique<zrn::BulletTriangleMeshShape>(arrays.positions.Size() / 3, arrays.indices.Size());
  std::memcpy(mesh->Vertices().data(), arrays.positions.Data(), sizeof(float) * arrays.positions.Size());
  std::memcpy(mesh->Indices().data(), arrays.indices.Data(), sizeof(uint16_t) * arrays.indices.Size());
  // The physics layer's own material of the default surface for each run.
  int32_t end = 0;
  // AddRange takes the end of a run, not its length, so the counts are summed: parts of 4 and 6
  // triangles end at 4 and 10. The parts must therefore come in the order of their triangles in
  // the index array.
  for (const LevelMeshArrays::Part& part : arrays.parts) {
    end += part.triangleCount;
    const Ref<zrn::PhysicsMaterial> material = zrn::AdoptRef(manager->GetDefaultMaterial());
    mesh->AddRange(material.Get(), end);
  }
  const btVector3 minimum(arrays.boundsMinimum.x, arrays.boundsMinimum.y, arrays.boundsMinimum.z);
  const btVector3 maximum(arrays.boundsMaximum.x, arrays.boundsMaximum.y, arrays.boundsMaximum.z);
  mesh->Finish(minimum, maximum, arrays.buildHierarchy);
  // Bullet stores this as a plain pointer and does not own it, so the shape does not keep its
  // owner alive.
  mesh->setUserPointer(const_cast<void*>(arrays.owner));
  return CollisionShapePtr(mesh.release());
}

zrn::ObjectGeometry* BulletModelGeometry(zrn::VisualModel& model, int32_t layerMask) {
  auto* const shape = dynamic_cast<LODShape*>(&model);
  zrn::BulletManager* const manager = TheBulletManager();
  if (shape == nullptr || manager == nullptr) return nullptr;
  // The layer mask and centre of mass matter only when the geometry is built; later calls return
  // the kept one whatever mask they pass. The returned pointer is borrowed from the model's cache,
  // so a caller that outlives the cached entry needs a reference of its own.
  if (!shape->CachedPhysicsGeometry()) {
    shape->SetCachedPhysicsGeometry(zrn::LoadModelGeometry(*manager, *shape, true, layerMask, shape->centerOfMass));
  }
  return shape->CachedPhysicsGeometry().Get();
}
