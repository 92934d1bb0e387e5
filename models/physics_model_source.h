#pragma once
// What the physics layer reads of a model to build its collision geometry:
// the model's name and box, its geometry, fire geometry and roadway levels,
// their points, polygons, sections, skin weights and convex components, and
// two slots where the model keeps the physics and fire geometry made from
// it. The interface belongs to the physics layer, which lies below the
// models; it moves there when that layer exists.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"

class ConvexComponents;
class ModelPhysicsGeometry;
class Texture;
class TexMaterial;

class PhysicsModelSource {
 public:
  // A run of polygons sharing a surface.
  struct Section {
    int32_t firstPolygon = 0;
    int32_t endPolygon = 0;
    Texture* texture = nullptr;
    TexMaterial* material = nullptr;
  };
  // Up to four (bone, weight) byte pairs of a point; weight 255 is 1.0, bone
  // 255 none.
  struct SkinWeights {
    int32_t count = 0;
    uint8_t bones[4] = {255, 255, 255, 255};
    uint8_t weights[4] = {};
  };

  virtual ~PhysicsModelSource() = default;

  virtual const char* PhysicsModelName() const = 0;
  virtual void PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const = 0;
  // The levels at 1e13, 7e15 and 3e15; -1 when absent.
  virtual int32_t PhysicsGeometryLevel() const = 0;
  virtual int32_t PhysicsFireGeometryLevel() const = 0;
  virtual int32_t PhysicsRoadwayLevel() const = 0;
  // The components of a level; null when it has none.
  virtual const ConvexComponents* PhysicsComponents(int32_t level) const = 0;
  // Points, polygons and sections of a loaded level; 0 for any other.
  virtual int32_t PhysicsPointCount(int32_t level) const = 0;
  virtual Vector3 PhysicsPoint(int32_t level, int32_t point) const = 0;
  virtual int32_t PhysicsPolygonCount(int32_t level) const = 0;
  // The polygon's vertex indices, in winding order.
  virtual void PhysicsPolygon(int32_t level, int32_t polygon, AutoArray<uint16_t>& vertices) const = 0;
  virtual int32_t PhysicsSectionCount(int32_t level) const = 0;
  virtual Section PhysicsSection(int32_t level, int32_t section) const = 0;
  virtual SkinWeights PhysicsSkinWeights(int32_t level, int32_t point) const = 0;
  // Where a level's fallback box is placed: the centre of its box.
  virtual Vector3 PhysicsReferencePoint(int32_t level) const = 0;
  // The slots of the geometry made for the model and for its fire geometry.
  virtual Ref<ModelPhysicsGeometry> CachedPhysicsGeometry() const = 0;
  virtual void SetCachedPhysicsGeometry(Ref<ModelPhysicsGeometry> geometry) = 0;
  virtual Ref<ModelPhysicsGeometry> CachedFireGeometry() const = 0;
  virtual void SetCachedFireGeometry(Ref<ModelPhysicsGeometry> geometry) = 0;
};
