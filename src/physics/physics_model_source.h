#pragma once
// What collision geometry reads of a model: its name and box, its
// "geometry", "geometryFire" and "roadway" levels, their points, polygons,
// sections, skin weights, reference points and convex components, and the
// two slots where the model keeps the geometry made from it. The models lie
// above the physics and implement this.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"

class Texture;
class TexMaterial;

namespace zrn {

class BulletObjectGeometry;
class FireGeometry;

class PhysicsModelSource {
 public:
  // A run of polygons sharing a surface.
  struct Section {
    int32_t firstPolygon = 0;
    int32_t endPolygon = 0;
    const Texture* texture = nullptr;
    const TexMaterial* surface = nullptr;
  };
  // Up to four (bone, weight) byte pairs of a point; weight 255 is 1.0,
  // bone 255 none.
  struct SkinWeights {
    int32_t count = 0;
    uint8_t bones[4] = {255, 255, 255, 255};
    uint8_t weights[4] = {};
  };
  struct Component {
    const char* name = "";
    Vector3 minimum;
    Vector3 maximum;
    bool isBox = false;
    // Null for the default surface.
    const TexMaterial* surface = nullptr;
    // Indices into the level's points.
    std::vector<int32_t> points;
  };

  virtual ~PhysicsModelSource() = default;

  virtual const char* PhysicsModelName() const = 0;
  virtual void PhysicsBoundingBox(Vector3& minimum, Vector3& maximum) const = 0;
  // The levels at 1e13, 7e15 and 3e15; -1 when absent.
  virtual int32_t PhysicsGeometryLevel() const = 0;
  virtual int32_t PhysicsFireGeometryLevel() const = 0;
  virtual int32_t PhysicsRoadwayLevel() const = 0;
  // The number of convex components of a level; -1 when it has no list.
  virtual int32_t PhysicsComponentCount(int32_t level) const = 0;
  virtual void PhysicsComponent(int32_t level, int32_t index, Component& component) const = 0;
  virtual int32_t PhysicsPointCount(int32_t level) const = 0;
  virtual Vector3 PhysicsPoint(int32_t level, int32_t point) const = 0;
  virtual int32_t PhysicsPolygonCount(int32_t level) const = 0;
  // The polygon's vertex indices, in winding order.
  virtual void PhysicsPolygon(int32_t level, int32_t polygon, std::vector<uint16_t>& vertices) const = 0;
  virtual int32_t PhysicsSectionCount(int32_t level) const = 0;
  virtual Section PhysicsSection(int32_t level, int32_t section) const = 0;
  virtual SkinWeights PhysicsSkinWeights(int32_t level, int32_t point) const = 0;
  // Where a level's fallback box is placed.
  virtual Vector3 PhysicsReferencePoint(int32_t level) const = 0;
  // The geometry made for the model and for its fire geometry.
  virtual Ref<BulletObjectGeometry> CachedPhysicsGeometry() const = 0;
  virtual void SetCachedPhysicsGeometry(Ref<BulletObjectGeometry> geometry) = 0;
  virtual Ref<FireGeometry> CachedFireGeometry() const = 0;
  virtual void SetCachedFireGeometry(Ref<FireGeometry> geometry) = 0;
};

}  // namespace zrn
