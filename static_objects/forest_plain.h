#pragma once
// Forest blocks and single trees of the map whose model must follow the
// terrain. The model's file name says how: one ending in "_t1.p3d" is
// sheared onto the upper triangle of its land square, "_t2.p3d" onto the
// lower one, "_1.p3d" and "_2.p3d" onto the triangle under the object
// (chosen at the first placement and kept); any other forest is bent onto
// the terrain vertex by vertex whenever a level is animated for it (each
// vertex keeps its height above the model's origin point, measured from
// the terrain under it).

#include <cstdint>

#include "objects/object.h"

class ObjectLandscape;

class ForestPlain final : public Object {
 public:
  enum Kind : int32_t { kBent = 0, kUpperTriangle = 1, kLowerTriangle = 2, kTriangleUnder = 3 };

  ForestPlain(LODShape* shape, const CreationRecord& record);

  int32_t ForestKind() const { return kind_; }
  // Sheared forests take the transform skewed to the terrain of the
  // installed landscape.
  void SetTransform(const Matrix4& transform) override;
  // Shears the frame onto the chosen triangle of the land square under it,
  // its model's origin point on the triangle's plane; false for a bent
  // forest, the frame unchanged.
  bool SkewToTerrain(const ObjectLandscape& landscape, Matrix4& frame);

  bool KeepsOwnPlacement() const override { return true; }
  // The placement of ordinary objects is not theirs: the skew is.
  void FitToSurface(ObjectLandscape&) override {}
  bool PlaceTransformOnSurface(ObjectLandscape&, Matrix4&) override { return false; }
  float ViewDensity(int32_t) const override { return -0.024079457f; }

  // A bent forest animates every level it has: its vertices follow the
  // plane of the land square under the object, and the level's box with
  // them.
  bool IsAnimated(int32_t level, bool shadowPass) const override;
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  int32_t GetLevelAnimationKind(int32_t level) const override { return kind_ == kBent ? 2 : 0; }
  // A bent forest's point as the level stores it.
  Vector3 AnimatePoint(int32_t level, int32_t point) const override;
  size_t MemorySize() const override { return sizeof(ForestPlain); }

 private:
  int32_t kind_ = kBent;
};

// The kind a forest model's file name gives.
int32_t ForestKindOfModel(const char* modelName);
