// The software vertex path of a level drawn without a vertex buffer. The
// server's engine has no software drawing, and without an installed scene
// view there is no camera to draw for: nothing is drawn then.

#include "models/scene_view.h"
#include "models/shape.h"
#include "models/shape_draw.h"

void Shape::DrawSoftware(const ShapeDrawCall& call, const Matrix4& inverse) const {
  SceneViewValues view;
  const SceneView* const installed = InstalledSceneView();
  if (installed == nullptr || !installed->Values(view)) return;
}
