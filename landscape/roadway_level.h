#pragma once
// An object's roadway level as the ground queries read it: the level when
// loaded, the object's frame to carry points into model space and back, and
// the walk over the level's faces by section.

#include <cmath>
#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"
#include "textures/material_queries.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

// Which sections of the level a walk visits.
enum class RoadwaySections { kAll, kWaterOnly, kNoWater };

// The land-cell flag of cells holding objects with a roadway level.
inline constexpr uint16_t kRoadwayCellFlag = 0x4000;

// The level flag of a roadway whose faces lie on the terrain.
inline constexpr uint32_t kTerrainFollowingRoadway = 0x100;

// Whether ground of the texture is water.
inline bool IsWaterSurface(const Texture* texture) {
  const SurfaceInfo* info = texture != nullptr ? texture->Surface() : nullptr;
  return info != nullptr && info->isWater;
}

// One face of a walk: where its record starts, its index in face order,
// its section and its plane's normal.
struct RoadwayFaceView {
  int32_t offset = 0;
  int32_t faceIndex = 0;
  int32_t section = 0;
  Vector3 normal;
};

class RoadwayLevel {
 public:
  // The object's current placement.
  explicit RoadwayLevel(const Object& object) : RoadwayLevel(object, object.GetVisualState()) {}
  RoadwayLevel(const Object& object, const FrameBase& frame) : object_(object), frame_(frame) {
    model_ = object.GetShape();
    if (model_ == nullptr || model_->roadwayLevel < 0) return;
    const Shape* level = model_->LevelShape(model_->roadwayLevel);
    if (level != nullptr && level->HasData() && level->Faces() != nullptr) level_ = level;
  }

  // Whether the object has a model with a loaded roadway level.
  bool Usable() const { return level_ != nullptr; }
  const LODShape& Model() const { return *model_; }
  const Shape& Level() const { return *level_; }
  const FaceData* Faces() const { return level_->Faces(); }
  const AutoArray<Vector3>& Positions() const { return level_->Data()->positions; }
  bool TerrainFollowing() const { return (level_->special & kTerrainFollowingRoadway) != 0; }

  // Whether the point lies within the model's bounding radius of the
  // object's position, seen from above.
  bool WithinRadius(const Vector3& p) const {
    const Vector3& at = frame_.Position();
    const float dx = p.x - at.x;
    const float dz = p.z - at.z;
    const float radius = model_->boundingSphere;
    return dx * dx + dz * dz <= radius * radius;
  }
  bool InBoxXZ(const Vector3& local) const {
    const Vector3& minimum = level_->BoxMinimum();
    const Vector3& maximum = level_->BoxMaximum();
    return local.x >= minimum.x && local.x <= maximum.x && local.z >= minimum.z && local.z <= maximum.z;
  }
  bool HasWaterSection() const {
    const PolygonStore::Sections& sections = level_->Sections();
    for (int32_t s = 0; s < sections.Size(); ++s) {
      if (IsWaterSurface(sections[s].texture.Get())) return true;
    }
    return false;
  }

  const Matrix4& Transform() const { return frame_.Transform(); }
  const Matrix4& Inverse() const {
    if (!inverseMade_) {
      inverse_ = frame_.GetInvTransform();
      inverseMade_ = true;
    }
    return inverse_;
  }
  Vector3 ToModel(const Vector3& p) const { return Inverse().TransformPoint(p); }
  Vector3 ToWorld(const Vector3& p) const { return Transform().TransformPoint(p); }
  // The world's up direction in model space, of unit length.
  Vector3 ModelUp() const {
    Vector3 up = Inverse().TransformDirection(Vector3(0.0f, 1.0f, 0.0f));
    const float length = std::sqrt(up.SquaredSize());
    if (length > 0.0f) up = up * (1.0f / length);
    return up;
  }
  // World slopes of slopes in the object's frame: the normal (-sx, 1, -sz)
  // turned by the object's orientation.
  void SlopesToWorld(float& slopeX, float& slopeZ) const {
    const Vector3 normal = Transform().TransformDirection(Vector3(-slopeX, 1.0f, -slopeZ));
    slopeX = 0.0f;
    slopeZ = 0.0f;
    if (std::fabs(normal.y) > 0.01f) {
      slopeX = -normal.x / normal.y;
      slopeZ = -normal.z / normal.y;
    }
  }

  const Texture* SectionSurface(int32_t section) const { return level_->Sections()[section].texture.Get(); }

  // Calls visit(RoadwayFaceView) for every face of the sections chosen.
  template <class Visit>
  void ForEachFace(RoadwaySections which, Visit&& visit) const {
    const FaceData& data = *level_->Faces();
    const PolygonStore::Sections& sections = level_->Sections();
    int32_t faceIndex = 0;
    for (int32_t s = 0; s < sections.Size(); ++s) {
      const ShapeSection& section = sections[s];
      bool skip = false;
      if (which != RoadwaySections::kAll) {
        const bool water = FaceSurfaceInfo(section.material.Get(), section.texture.Get()).isWater;
        skip = which == RoadwaySections::kWaterOnly ? !water : water;
      }
      for (int32_t offset = section.begin < 0 ? 0 : section.begin; offset < section.end && data.HasFaceAt(offset);
           offset = data.NextFace(offset), ++faceIndex) {
        if (skip) continue;
        RoadwayFaceView face;
        face.offset = offset;
        face.faceIndex = faceIndex;
        face.section = s;
        face.normal = PlaneNormal(faceIndex, offset);
        visit(face);
      }
    }
  }

  Vector3 PlaneNormal(int32_t faceIndex, int32_t offset) const {
    if (faceIndex < level_->facePlanes.Size()) return level_->facePlanes[faceIndex].normal;
    return CalculateFacePlane(*level_->Faces(), offset, Positions()).normal;
  }

  const Object& GetObject() const { return object_; }

 private:
  const Object& object_;
  const FrameBase& frame_;
  LODShape* model_ = nullptr;
  const Shape* level_ = nullptr;
  mutable Matrix4 inverse_;
  mutable bool inverseMade_ = false;
};
