/*
 * Answers the walk's questions about the camera and passes the objects it keeps on to the Scene's
 * draw list. Cells are sorted by frustum and view distance, objects by range and by whether their
 * model has a level at all. No state is kept here beyond a reference to the Scene, which must
 * outlive this object.
 */
#include "scene/scene_cell_drawing.h"

#include <algorithm>
#include <cmath>

#include "entities/entity.h"
#include "landscape/landscape.h"
#include "objects/object.h"
#include "scene/scene.h"
#include "world/game_globals.h"

Matrix4 SceneCellDrawing::CameraFrame() {
  return scene_.GetCamera().Transform();
}

float SceneCellDrawing::WidestFieldOfView() {
  return std::max(scene_.GetCamera().Left(), scene_.GetCamera().Top());
}

CellView SceneCellDrawing::CellInView(const Vector3& centre, float radius) {
  const Camera& camera = scene_.GetCamera();
  if (camera.ClipFlags(centre, radius) == 0) return CellView::kInside;
  // Tested second, because the sphere grown by the shadow reach would also accept a cell that is
  // itself in view.
  if (camera.ClipFlags(centre, radius + Scene::ShadowReach()) == 0) return CellView::kShadowOnly;
  return CellView::kOutside;
}

bool SceneCellDrawing::CellWithinDistance(const Vector3& centre, float radius) {
  // The radius keeps a cell whose near edge is still in range: view distance 1000 and radius 50
  // accept centres up to 1050 away.
  const float reach = TheGameGlobals().visibility.currentViewDistance + radius;
  return (centre - scene_.GetCamera().Position()).SquaredSize() <= reach * reach;
}

bool SceneCellDrawing::ObjectWithinDistance(const Object& object, float) {
  return scene_.IsInObjectRange(object, object.GetVisualState().Position());
}

// The level is left to the complexity budget; an object without levels is
// not drawn.
int SceneCellDrawing::ObjectLevel(Object& object, float) {
  const LODShape* const model = object.GetShape();
  return model != nullptr && model->ResolutionLevelCount() > 0 ? 0 : -1;
}

void SceneCellDrawing::AddObject(Object& object, int level) {
  const int8_t asked = level == kShadowOnlyLevel ? SortObject::kNoLevel : int8_t{-1};
  scene_.AddObjectToDraw(object, asked, 63, true);
}

int SceneCellDrawing::InsideLevel(Entity& inside, int32_t) {
  return ObjectLevel(inside, 0.0f);
}

void SceneCellDrawing::AddInsideObject(Entity& inside, const Matrix4& transform, int level) {
  if (level < 0) return;
  scene_.AddObjectToDrawAt(inside, -1, 63, DrawPlacement{transform, true}, true);
}

bool SceneCellDrawing::IsOutside(const Vector3& min, const Vector3& max, uint32_t flags) const {
  return scene_.GetCamera().ClipFlagsBox(CameraBox{min, max}, flags) != 0;
}
