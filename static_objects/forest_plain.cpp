#include "static_objects/forest_plain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"

namespace forest_plain {

std::string LowerCased(const char* text) {
  std::string lower = text != nullptr ? text : "";
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The terrain under a bent forest: the plane of the triangle of the land
// square under the object that a point falls in (the same square's
// triangles for points beyond it), and the object's frame the points are
// taken through.
class TerrainConform {
 public:
  TerrainConform(const LandSquare& square, const Matrix4& frame, const Matrix4& inverse, float centreHeight)
      : square_(square), frame_(frame), inverse_(inverse), centreHeight_(centreHeight),
        upright_(frame.orientation.Direction().z >= 0.99f) {}

  // The model point moved so that it keeps its height above the model's
  // origin point, measured from the terrain under it.
  Vector3 Apply(const Vector3& point) const {
    if (upright_) {
      // An unturned object: the model's axes are taken as the world's.
      const float h = Height(frame_.position.x + point.x, frame_.position.z + point.z);
      return {point.x, h + point.y + centreHeight_ - frame_.position.y, point.z};
    }
    Vector3 world = frame_.TransformPoint(point);
    world.y = Height(world.x, world.z) + point.y + centreHeight_;
    return inverse_.TransformPoint(world);
  }

 private:
  float Height(float x, float z) const {
    const float u = (x - static_cast<float>(square_.x) * square_.size) / square_.size;
    const float v = (z - static_cast<float>(square_.z) * square_.size) / square_.size;
    const LandSquare& s = square_;
    if (u > 1.0f - v) return s.h01 + s.h10 - s.h11 - u * (s.h01 - s.h11) - v * (s.h10 - s.h11);
    return s.h00 + u * (s.h10 - s.h00) + v * (s.h01 - s.h00);
  }

  const LandSquare& square_;
  const Matrix4& frame_;
  const Matrix4& inverse_;
  float centreHeight_;
  bool upright_;
};

}  // namespace forest_plain

int32_t ForestKindOfModel(const char* modelName) {
  const std::string name = forest_plain::LowerCased(modelName);
  if (name.find("_t1.p3d") != std::string::npos) return ForestPlain::kUpperTriangle;
  if (name.find("_t2.p3d") != std::string::npos) return ForestPlain::kLowerTriangle;
  if (name.find("_1.p3d") != std::string::npos || name.find("_2.p3d") != std::string::npos) {
    return ForestPlain::kTriangleUnder;
  }
  return ForestPlain::kBent;
}

ForestPlain::ForestPlain(LODShape* shape, const CreationRecord& record)
    : Object(shape, record, true), kind_(shape != nullptr ? ForestKindOfModel(shape->name.CStr()) : kBent) {
  if (shape == nullptr) return;
  // The bending is each object's own, in its animation context: the shared
  // model's vertices never move, so its drawing buffers are static.
  shape->vertexBufferKind = 3;
  // A sheared forest moves as a whole: its model needs no vertex animation.
  if (kind_ != kBent) shape->animationType = 0;
}

bool ForestPlain::IsAnimated(int32_t level, bool) const {
  const LODShape* const model = GetShape();
  return kind_ == kBent && model != nullptr && model->LevelShape(level) != nullptr;
}

void ForestPlain::Animate(AnimationContext& context, int32_t level, bool, Object*) {
  if (kind_ != kBent) return;
  const LODShape* const model = GetShape();
  const Shape* const shape = model != nullptr ? model->LevelShape(level) : nullptr;
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  if (data == nullptr) return;
  const ObjectVisualState& state = GetVisualState();
  const Matrix4& frame = state.Transform();
  LandSquare square;
  if (!CurrentObjectLandscape().LandSquareAt(frame.position.x, frame.position.z, square) || !(square.size > 0.0f)) {
    return;
  }
  const Matrix4 inverse = state.GetInvTransform();
  const forest_plain::TerrainConform conform(square, frame, inverse, model->boundingCenter.y);
  context.CopyVertices(*shape);
  for (int32_t i = 0; i < data->positions.Size() && i < context.positions.Size(); ++i) {
    context.positions[i] = conform.Apply(data->positions[i]);
  }
  context.InvalidatePlanes(*shape);

  // The level's box follows its eight corners.
  Vector3 minimum(1e10f, 1e10f, 1e10f);
  Vector3 maximum(-1e10f, -1e10f, -1e10f);
  const Vector3& low = shape->BoxMinimum();
  const Vector3& high = shape->BoxMaximum();
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 point((corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
                        (corner & 4) != 0 ? high.z : low.z);
    const Vector3 moved = conform.Apply(point);
    minimum = Vector3(std::min(minimum.x, moved.x), std::min(minimum.y, moved.y), std::min(minimum.z, moved.z));
    maximum = Vector3(std::max(maximum.x, moved.x), std::max(maximum.y, moved.y), std::max(maximum.z, moved.z));
  }
  const Vector3 centre = (minimum + maximum) * 0.5f;
  context.SetBounds(minimum, maximum, centre, minimum.Distance(centre));
}

Vector3 ForestPlain::AnimatePoint(int32_t level, int32_t point) const {
  if (kind_ != kBent) return Object::AnimatePoint(level, point);
  const LODShape* const model = GetShape();
  const Shape* const shape = model != nullptr ? model->LevelShape(level) : nullptr;
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  if (data == nullptr || point < 0 || point >= data->positions.Size()) return {};
  return data->positions[point];
}

void ForestPlain::SetTransform(const Matrix4& transform) {
  Matrix4 skewed = transform;
  SkewToTerrain(CurrentObjectLandscape(), skewed);
  Object::SetTransform(skewed);
}

bool ForestPlain::SkewToTerrain(const ObjectLandscape& landscape, Matrix4& frame) {
  if (kind_ == kBent) return false;
  LandSquare square;
  if (!landscape.LandSquareAt(frame.position.x, frame.position.z, square)) return false;
  const float grid = square.size;
  const float x0 = static_cast<float>(square.x) * grid;
  const float z0 = static_cast<float>(square.z) * grid;
  if (kind_ == kTriangleUnder) {
    const float fx = frame.position.x - x0;
    const float fz = frame.position.z - z0;
    kind_ = grid - fz >= fx ? kLowerTriangle : kUpperTriangle;
  }
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  if (kind_ == kLowerTriangle) {
    slopeX = (square.h10 - square.h00) / grid;
    slopeZ = (square.h01 - square.h00) / grid;
  } else {
    slopeX = (square.h11 - square.h01) / grid;
    slopeZ = (square.h11 - square.h10) / grid;
  }
  Matrix3 shear = kIdentityMatrix3;
  shear(1, 0) = slopeX;
  shear(1, 2) = slopeZ;
  frame.orientation = shear * frame.orientation;
  // The model's origin point, the negated bounding centre, lies on the
  // triangle's plane: through (x0, z0, h00) for the lower one, through
  // (x0 + grid, z0 + grid, h11) for the upper one.
  const LODShape* const shape = GetShape();
  const Vector3 centre = shape != nullptr ? shape->boundingCenter : Vector3();
  const Vector3 origin = frame.orientation * (-centre);
  const float px = frame.position.x + origin.x;
  const float pz = frame.position.z + origin.z;
  const float plane = kind_ == kUpperTriangle
                          ? square.h11 - slopeX * (x0 + grid - px) - slopeZ * (z0 + grid - pz)
                          : square.h00 + slopeX * (px - x0) + slopeZ * (pz - z0);
  frame.position.y = plane - origin.y;
  return true;
}
