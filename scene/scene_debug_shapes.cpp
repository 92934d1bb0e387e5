#include "scene/scene_debug_shapes.h"

#include <cfloat>
#include <string>
#include <typeinfo>

#include "scene/scene.h"
#include "src/render/debug_shapes.h"

namespace scene_debug_shapes {
namespace {

// A kept shape: a shape outside any collection, turned onto its axis.
class KeptShape final : public zrn::DebugShape {
 public:
  KeptShape(zrn::Shape* shape, const Matrix4& turn) : shape_(shape), turn_(turn) {}
  ~KeptShape() override {
    if (shape_ != nullptr) shape_->Release();
  }
  KeptShape(const KeptShape&) = delete;
  KeptShape& operator=(const KeptShape&) = delete;
  const zrn::Shape* Shape() const { return shape_; }
  const Matrix4& Turn() const { return turn_; }

 private:
  zrn::Shape* shape_;
  Matrix4 turn_;
};

Matrix4 Unturned() {
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

// The made shape lives one frame: the collection's reference is its only one.
void Drop(zrn::Shape* shape) {
  if (shape != nullptr) shape->Release();
}

uint32_t OneFrame(uint32_t flags) {
  return (flags | zrn::kShapeOnce) & ~zrn::kShapeOutside;
}

std::shared_ptr<zrn::DebugShape> Keep(zrn::Shape* shape, const Matrix4& turn) {
  if (shape == nullptr) return nullptr;
  return std::make_shared<KeptShape>(shape, turn);
}

// Kept shapes never live one frame and belong to no collection.
uint32_t Kept(uint32_t flags) {
  return (flags & ~zrn::kShapeOnce) | zrn::kShapeOutside;
}

// Texts of the debug drawing are independent of each other, white, and
// drawn as far as the view reaches.
constexpr int32_t kIndependentText = 536870911;

}  // namespace
}  // namespace scene_debug_shapes

using namespace scene_debug_shapes;

void SceneDebugShapes::Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) {
  Drop(zrn::Shape::CreateLine(from, to, argb, OneFrame(flags)));
}

void SceneDebugShapes::Box(const Vector3& minimum, const Vector3& maximum, uint32_t argb,
                           uint32_t flags) {
  Drop(zrn::Shape::CreateBBox(minimum, maximum, argb, OneFrame(flags)));
}

void SceneDebugShapes::PlacedBox(const Vector3& minimum, const Vector3& maximum,
                                 const Matrix4& placement, uint32_t argb, uint32_t flags) {
  zrn::Shape* const shape = zrn::Shape::CreateBBox(minimum, maximum, argb, OneFrame(flags));
  if (shape != nullptr && (shape->Flags() & zrn::kShapePlaceholder) == 0)
    shape->SetMatrix(placement);
  Drop(shape);
}

void SceneDebugShapes::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32_t argb,
                                uint32_t flags) {
  const Vector3 corners[3] = {a, b, c};
  Drop(zrn::Shape::CreateTris(corners, 1, argb, OneFrame(flags)));
}

SceneDebugShapes& TheSceneDebugShapes() {
  static SceneDebugShapes sink;
  return sink;
}

void SceneDebugShapes::Text(const Vector3& location, std::string_view text) {
  if (Scene* const scene = GScene())
    scene->AddDiagText(std::string(text), location, kIndependentText, 1.0f, Color(1, 1, 1, 1),
                       FLT_MAX);
}

std::shared_ptr<zrn::DebugShape> SceneDebugShapes::MakeSphere(float radius, uint32_t argb,
                                                              uint32_t flags) {
  return Keep(zrn::Shape::CreateSphere(Vector3{}, radius, argb, Kept(flags)), Unturned());
}

std::shared_ptr<zrn::DebugShape> SceneDebugShapes::MakeCylinder(float radius, float height,
                                                                int axis, uint32_t argb,
                                                                uint32_t flags) {
  // The shape's axis is z; x and y are turned onto it.
  Matrix4 turn = Unturned();
  if (axis == 0) turn.SetRotationY(1.5707964f);
  if (axis == 1) turn.SetRotationX(1.5707964f);
  return Keep(zrn::Shape::CreateCylinder(Vector3{}, radius, 0.5f * height, argb, Kept(flags)),
              turn);
}

std::shared_ptr<zrn::DebugShape> SceneDebugShapes::MakeMesh(std::vector<Vector3> corners,
                                                            uint32_t argb, uint32_t flags) {
  const auto triangles = static_cast<int32_t>(corners.size() / 3);
  return Keep(zrn::Shape::CreateTris(corners, triangles, argb, Kept(flags)), Unturned());
}

void SceneDebugShapes::DrawInstance(const std::shared_ptr<zrn::DebugShape>& shape,
                                    const Matrix4& placement, uint32_t flags) {
  // Only this sink's own kept shapes are instanced (one made through another
  // sink draws nothing); the type is compared, not cast for.
  if (shape == nullptr || typeid(*shape) != typeid(KeptShape)) return;
  const auto* const kept = static_cast<const KeptShape*>(shape.get());
  if (kept->Shape() == nullptr) return;
  zrn::Shape* const instance = zrn::Shape::Clone(*kept->Shape(), OneFrame(flags));
  if (instance != nullptr && (instance->Flags() & zrn::kShapePlaceholder) == 0)
    instance->SetMatrix(Matrix34Multiply(placement, kept->Turn()));
  Drop(instance);
}
