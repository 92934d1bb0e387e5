#include "static_objects/forest_plain.h"

#include <cmath>
#include <string>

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
  // A sheared forest moves as a whole: its model needs no vertex animation.
  if (shape != nullptr && kind_ != kBent) shape->animationType = 0;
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
