// The visible shapes of lights: a reflector's cone and a lamp's halo, each
// a temporary ObjectLight in the draw list for the frame only, and the
// drawing interface the lights reach them through when the frame's flare
// lights are prepared.

#include <algorithm>
#include <cmath>

#include "models/lod_shape.h"
#include "scene/object_light.h"
#include "scene/scene.h"

namespace scene_light_shapes_detail {
namespace {

constexpr float kConeOffset = 0.2f;
constexpr Vector3 kWorldUp{0.0f, 1.0f, 0.0f};

// No engine here shows the scene in infrared.
bool InfraredVision() {
  return false;
}

// rint(v x 255) clamped to a byte, back to 0..1.
float ByteQuantised(float value) {
  return std::clamp(std::rint(value * 255.0f), 0.0f, 255.0f) / 255.0f;
}

Vector3 ReferencePoint(const LODShape& model) {
  return model.boundingCenter;
}

// Each axis of the orientation at length k.
Matrix3 AxesAtLength(const Matrix3& orientation, float k) {
  Matrix3 result = orientation;
  for (int column = 0; column < 3; ++column)
    result.SetColumn(column, orientation.Column(column).Normalized() * k);
  return result;
}

}  // namespace
}  // namespace scene_light_shapes_detail

void Scene::AddLightCone(LODShape* model, const Vector3& position, const Vector3& direction,
                         const Color& colour, const Vector3& scale) {
  using namespace scene_light_shapes_detail;
  if (model == nullptr) return;
  const Ref<ObjectLight> cone(new ObjectLight(model, CreationRecord{-1, 0}));
  cone->SetColor(Color(colour.r, colour.g, colour.b, NightFactor()));
  Matrix3 along;
  along.SetDirectionAndUp(direction, kWorldUp);
  Matrix4 transform;
  transform.position = position + along * (ReferencePoint(*model) * kConeOffset);
  Matrix3 scaling;
  scaling.SetScale(scale.x, scale.y, scale.z);
  transform.orientation = along * scaling;
  cone->SetFrameTransformGeneral(transform);
  AddDrawObject(*cone);
}

void Scene::AddLightHalo(LODShape* model, const Color& colour, const Matrix4& frame, float scale,
                         bool faceCamera) {
  using namespace scene_light_shapes_detail;
  if (model == nullptr || InfraredVision()) return;
  const Ref<ObjectLight> halo(new ObjectLight(model, CreationRecord{-1, 0}));
  halo->SetColor(Color(ByteQuantised(colour.r), ByteQuantised(colour.g), ByteQuantised(colour.b),
                       ByteQuantised(NightFactor())));
  Matrix4 transform = frame;
  const Vector3 centre = frame.TransformPoint(ReferencePoint(*model) * scale);
  const Vector3 view = centre - camera_.Position();
  if (faceCamera && view.SquaredSize() > 0.0f)
    transform.orientation.SetDirectionAndUp(view, kWorldUp);
  transform.position = centre;
  transform.orientation = AxesAtLength(transform.orientation, scale);
  halo->SetFrameTransformDetect(transform);
  AddDrawObject(*halo);
}

Vector3 Scene::LightShapeDrawing::CameraPosition() const {
  return scene_.camera_.Position();
}

void Scene::LightShapeDrawing::DrawFlare(const LODShape* shape, const Matrix4& frame,
                                         const Color& color, float size) {
  scene_.AddLightHalo(const_cast<LODShape*>(shape), color, frame, size, true);
}

void Scene::LightShapeDrawing::DrawCone(const LODShape* shape, const Vector3& position,
                                        const Vector3& direction, const Color& color,
                                        const Vector3& params) {
  scene_.AddLightCone(const_cast<LODShape*>(shape), position, direction, color, params);
}
