// The methods of "Shape": the five creators, bound as static methods that
// are never created when the scripts do not declare them, and the setters
// of a shape. A shape the current collection no longer holds is refused:
// it may be gone, so it is only compared, never read.

#include <cmath>
#include <cstring>
#include <span>

#include "src/render/debug_shapes.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

constexpr int32_t kShapeBox = 1;
constexpr int32_t kShapeLine = 2;
constexpr int32_t kShapeSphere = 9;
constexpr int32_t kShapeCylinder = 10;
constexpr int32_t kShapeDiamond = 11;
constexpr int32_t kShapePyramid = 12;

Vector3 PointOf(const float* xyz) {
  return {xyz[0], xyz[1], xyz[2]};
}

// Hands a new shape to the script: its class is the class the creator's
// result is declared as. The script keeps the creator's reference unless
// the shape lives one frame, when the collection's reference is the only
// one left.
void ReturnShape(Variable* result, Shape* shape) {
  if (shape != nullptr && result != nullptr) {
    VarType* const type = VarType::GetTypeInfo(*result);
    if (type != nullptr && type->Kind() == kKindClass) shape->SetClass(static_cast<Class*>(type));
  }
  if (shape != nullptr && (shape->Flags() & kShapeCollectionHeld) != 0) shape->Release();
  SetResultPointer(result, shape);
}

Shape* CreateByType(int32_t type, uint32_t color, uint32_t flags, const Vector3& a,
                    const Vector3& b) {
  const Vector3 middle = (a + b) * 0.5f;
  switch (type) {
    case kShapeBox:
      return Shape::CreateBBox(a, b, color, flags);
    case kShapeLine:
      return Shape::CreateLine(a, b, color, flags);
    case kShapeSphere:
      return Shape::CreateSphere(middle, 0.5f * (b - a).Size(), color, flags);
    case kShapeCylinder:
      return Shape::CreateCylinder(middle, 0.5f * std::fabs(b.x - a.x), 0.5f * std::fabs(b.z - a.z),
                                   color, flags);
    case kShapeDiamond:
      return Shape::CreateDiamond(a, b, color, flags);
    case kShapePyramid:
      return Shape::CreatePyramid(a, b, color, flags);
    default:
      return nullptr;
  }
}

void Create(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ReturnShape(result, CreateByType(args.Int(0), static_cast<uint32_t>(args.Int(1)),
                                   static_cast<uint32_t>(args.Int(2)), PointOf(args.Vector(3)),
                                   PointOf(args.Vector(4))));
}

void CreateCylinder(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ReturnShape(result, Shape::CreateCylinder(PointOf(args.Vector(2)), args.Float(3), args.Float(4),
                                            static_cast<uint32_t>(args.Int(0)),
                                            static_cast<uint32_t>(args.Int(1))));
}

void CreateSphere(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ReturnShape(result, Shape::CreateSphere(PointOf(args.Vector(2)), args.Float(3),
                                          static_cast<uint32_t>(args.Int(0)),
                                          static_cast<uint32_t>(args.Int(1))));
}

// The points the script passes: never more than the array holds, whatever
// count it gives; empty when the argument is no array of vectors.
std::span<const Vector3> PointsOf(const NativeArguments::ArrayArgument& points, int32_t count) {
  if (points.storage == nullptr || points.declared->Kind() != kKindVector || count <= 0) return {};
  const size_t used = std::min(static_cast<size_t>(count), static_cast<size_t>(points.count));
  return {reinterpret_cast<const Vector3*>(points.storage), used};
}

void CreateLines(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const std::span<const Vector3> points = PointsOf(args.Array(2), args.Int(3));
  ReturnShape(result, points.empty()
                          ? nullptr
                          : Shape::CreateLines(points, static_cast<uint32_t>(args.Int(0)),
                                               static_cast<uint32_t>(args.Int(1))));
}

// The count is the triangles'; those the array does not hold whole are
// left out.
void CreateTris(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const NativeArguments::ArrayArgument array = args.Array(2);
  const int32_t held = array.storage != nullptr ? static_cast<int32_t>(array.count / 3) : 0;
  const int32_t triangles = std::min(args.Int(3), held);
  const std::span<const Vector3> points = PointsOf(array, 3 * triangles);
  ReturnShape(result, points.empty()
                          ? nullptr
                          : Shape::CreateTris(points, triangles, static_cast<uint32_t>(args.Int(0)),
                                              static_cast<uint32_t>(args.Int(1))));
}

// The shape behind a method's receiver, when the current collection still
// holds it.
Shape* LiveShape(Instance* self) {
  ShapeCollection* const shapes = CurrentShapeCollection();
  auto* const shape = static_cast<Shape*>(self);
  return shapes != nullptr && shapes->Holds(shape) ? shape : nullptr;
}

// Takes the shape out of its collection and drops the script's reference;
// a one-frame shape's only reference was the collection's.
void Destroy(Instance* self, void**, Variable*) {
  Shape* const shape = LiveShape(self);
  if (shape == nullptr) return;
  const bool scriptHeld = (shape->Flags() & kShapeCollectionHeld) == 0;
  if (shape->Collection()->Remove(*shape) && scriptHeld) shape->Release();
}

void SetColor(Instance* self, void** arguments, Variable*) {
  if (Shape* const shape = LiveShape(self))
    shape->SetColor(static_cast<uint32_t>(NativeArguments(arguments).Int(0)));
}

void SetMatrix(Instance* self, void** arguments, Variable* result) {
  SetResultInt(result, 0);
  Shape* const shape = LiveShape(self);
  const NativeArguments::ArrayArgument rows = NativeArguments(arguments).Array(0);
  if (shape == nullptr || rows.storage == nullptr || rows.declared->Kind() != kKindVector ||
      rows.count < 4) {
    return;
  }
  Matrix4 transform;
  std::memcpy(&transform, rows.storage, sizeof transform);
  SetResultInt(result, shape->SetMatrix(transform) ? 1 : 0);
}

void SetFlags(Instance* self, void** arguments, Variable* result) {
  Shape* const shape = LiveShape(self);
  if (shape == nullptr) {
    SetResultInt(result, 0);
    return;
  }
  shape->SetFlags(static_cast<uint32_t>(NativeArguments(arguments).Int(0)));
  SetResultInt(result, static_cast<int32_t>(shape->Flags()));
}

}  // namespace

void BindShapeMethods(ScriptContext& context, Class& shapeClass) {
  context.RegisterInternalMethod(shapeClass, "Create", StaticInternalMethod(&Create), false);
  context.RegisterInternalMethod(shapeClass, "CreateCylinder",
                                 StaticInternalMethod(&CreateCylinder), false);
  context.RegisterInternalMethod(shapeClass, "CreateSphere", StaticInternalMethod(&CreateSphere),
                                 false);
  context.RegisterInternalMethod(shapeClass, "CreateLines", StaticInternalMethod(&CreateLines),
                                 false);
  context.RegisterInternalMethod(shapeClass, "CreateTris", StaticInternalMethod(&CreateTris),
                                 false);
  context.RegisterInternalMethod(shapeClass, "Destroy", &Destroy);
  context.RegisterInternalMethod(shapeClass, "SetColor", &SetColor);
  context.RegisterInternalMethod(shapeClass, "SetMatrix", &SetMatrix);
  context.RegisterInternalMethod(shapeClass, "SetFlags", &SetFlags);
}

}  // namespace zrn
