#pragma once
// The Scene's side of the World's walk over the visible object-grid cells:
// the camera's frustum and distance tests, and every object the walk keeps
// entered into the active view's draw list (level 127: its shadow only).

#include <span>

#include "world/draw_cell_walk.h"

class Scene;

class SceneCellDrawing final : public DrawWalkScene {
 public:
  explicit SceneCellDrawing(Scene& scene) : scene_(scene) {}

  Matrix4 CameraFrame() override;
  float WidestFieldOfView() override;
  CellView CellInView(const Vector3& centre, float radius) override;
  bool CellWithinDistance(const Vector3& centre, float radius) override;
  bool ObjectWithinDistance(const Object& object, float distance) override;
  int ObjectLevel(Object& object, float distance) override;
  void AddObject(Object& object, int level) override;
  int InsideLevel(Entity& inside, int32_t cameraType) override;
  void AddInsideObject(Entity& inside, const Matrix4& transform, int level) override;
  bool IsOutside(const Vector3& min, const Vector3& max, uint32_t flags) const override;

 private:
  Scene& scene_;
};
