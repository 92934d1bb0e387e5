// A level drawn without a vertex buffer goes through the software vertex
// path. Without an installed scene view there is no camera to draw for, and
// nothing is drawn.

#include "models/clip_vertex_table.h"
#include "models/face_array.h"
#include "models/scene_view.h"
#include "models/shape.h"
#include "models/shape_draw.h"

void Shape::DrawSoftware(const ShapeDrawCall& call, const Matrix4& inverse) const {
  const SceneView* const installed = InstalledSceneView();
  SceneViewValues view;
  if (installed == nullptr || !installed->Values(view)) return;
  const Matrix4 modelToCamera = view.scaledInvTransform * call.transform;
  ClipVertexTable table;
  table.Init(nullptr, *this, modelToCamera, view);
  FaceArray::OfLevel(*this).DrawSoftware(call, *this, table, view, installed);
}
