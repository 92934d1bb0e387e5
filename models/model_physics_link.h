#pragma once
// What the models ask of the physics layer: making a model's physics
// geometry, the physics library's collision shapes of a level's components,
// of a whole model's box and of a roadway mesh, the physics material of a
// surface and the default material. The physics layer installs its makers at
// start-up; until then the stand-in makes nothing and reports its first use
// of each.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "models/collision_shape.h"
#include "src/physics/object_geometry.h"

class ConvexComponent;
class LODShape;
class Shape;
class TexMaterial;
class Texture;

// The arrays of a roadway triangle mesh. The mesh shape takes them and keeps
// them for its own lifetime.
struct LevelMeshArrays {
  // A run of triangles sharing a surface: one a section, in section order.
  struct Part {
    int32_t triangleCount = 0;
    Ref<PhysicsMaterialRecord> material;
  };
  // Three vertex indices a triangle (6 bytes).
  AutoArray<uint16_t> indices;
  // Three floats a vertex (12 bytes).
  AutoArray<float> positions;
  AutoArray<Part> parts;
  // The box of the positions, given to the mesh as its bounds.
  Vector3 boundsMinimum;
  Vector3 boundsMaximum;
  // Small meshes are tested triangle by triangle.
  bool buildHierarchy = false;
  // The mesh's user pointer: the model.
  const void* owner = nullptr;
};

class ModelPhysicsLink {
 public:
  virtual ~ModelPhysicsLink() = default;
  // Null when no geometry is made.
  virtual Ref<zrn::BulletObjectGeometry> MakeModelGeometry(LODShape& model, bool option, float value,
                                                           const Vector3& centerOfMass) {
    return nullptr;
  }
  // The material named "material/default".
  virtual Ref<PhysicsMaterialRecord> DefaultMaterial();
  // The physics material of a face: the surface material's, else the
  // texture's surface's (FacePhysicsMaterial); the default one where that
  // gives none.
  virtual Ref<PhysicsMaterialRecord> SurfaceMaterial(const Texture* texture,
                                                     const TexMaterial* material);
  // An axis box component: a box of half its extents placed at its box
  // centre; any other: the convex hull of its points taken about the centre
  // of their box, placed there. Null when no shape is made.
  virtual CollisionShapePtr CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                                 Matrix4& placement);
  // A box of the half extents at the origin; null when none is made.
  virtual CollisionShapePtr CreateFallbackBoxShape(const Vector3& halfExtents);
  // A triangle mesh over the arrays (quantized bounds compression; its
  // hierarchy only when asked); null when none is made.
  virtual CollisionShapePtr CreateLevelMeshShape(LevelMeshArrays arrays);
};

ModelPhysicsLink& GetModelPhysicsLink();
ModelPhysicsLink* InstallModelPhysicsLink(ModelPhysicsLink* link);
