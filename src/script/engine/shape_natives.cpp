// The methods of "Shape": the five creators, bound as static methods that
// are never created when the scripts do not declare them, and the setters
// of a shape. A shape the renderer has deleted is refused.

#include <cmath>
#include <cstring>

#include "src/script/engine/debug_shapes.h"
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
// Shapes of one frame: the script gets no reference.
constexpr int32_t kShapeOnce = 32;

// Hands a new shape to the script: its class is the class the creator's
// result is declared as, and it carries the script's reference unless it
// lives one frame.
void ReturnShape(Variable* result, Shape* shape, int32_t flags) {
  if (shape != nullptr && result != nullptr) {
    VarType* const type = VarType::GetTypeInfo(*result);
    if (type != nullptr && type->Kind() == kKindClass) shape->SetClass(static_cast<Class*>(type));
    if ((flags & kShapeOnce) == 0) shape->AddRef();
  }
  SetResultPointer(result, shape);
}

void Create(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ShapeFactory* const factory = GetShapeFactory();
  const int32_t color = args.Int(1);
  const int32_t flags = args.Int(2);
  const float* const a = args.Vector(3);
  const float* const b = args.Vector(4);
  Shape* shape = nullptr;
  if (factory != nullptr) {
    const float middle[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
    switch (args.Int(0)) {
      case kShapeBox:
        shape = factory->CreateBBox(color, flags, a, b);
        break;
      case kShapeLine:
        shape = factory->CreateLine(color, flags, a, b);
        break;
      case kShapeSphere: {
        const float dx = b[0] - a[0];
        const float dy = b[1] - a[1];
        const float dz = b[2] - a[2];
        shape = factory->CreateSphere(color, flags, middle,
                                      0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
        break;
      }
      case kShapeCylinder:
        shape = factory->CreateCylinder(color, flags, middle, 0.5f * std::fabs(b[0] - a[0]),
                                        0.5f * std::fabs(b[2] - a[2]));
        break;
      case kShapeDiamond:
        shape = factory->CreateDiamond(color, flags, a, b);
        break;
      case kShapePyramid:
        shape = factory->CreatePyramid(color, flags, a, b);
        break;
      default:
        break;
    }
  }
  ReturnShape(result, shape, flags);
}

void CreateCylinder(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ShapeFactory* const factory = GetShapeFactory();
  const int32_t flags = args.Int(1);
  ReturnShape(result,
              factory != nullptr ? factory->CreateCylinder(args.Int(0), flags, args.Vector(2),
                                                           args.Float(3), args.Float(4))
                                 : nullptr,
              flags);
}

void CreateSphere(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ShapeFactory* const factory = GetShapeFactory();
  const int32_t flags = args.Int(1);
  ReturnShape(result,
              factory != nullptr
                  ? factory->CreateSphere(args.Int(0), flags, args.Vector(2), args.Float(3))
                  : nullptr,
              flags);
}

// The points of a line strip or triangle list: never more than the array
// passed holds, whatever count the script gives.
template <Shape* (ShapeFactory::*Make)(int32_t, int32_t, const float*, int32_t)>
void CreateFromPoints(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  ShapeFactory* const factory = GetShapeFactory();
  const int32_t flags = args.Int(1);
  const NativeArguments::ArrayArgument points = args.Array(2);
  int32_t count = args.Int(3);
  Shape* shape = nullptr;
  if (factory != nullptr && points.storage != nullptr && points.declared->Kind() == kKindVector &&
      count > 0) {
    const auto held = static_cast<int32_t>(points.count);
    if (count > held) count = held;
    shape =
        (factory->*Make)(args.Int(0), flags, reinterpret_cast<const float*>(points.storage), count);
  }
  ReturnShape(result, shape, flags);
}

// The shape behind a method's receiver, when the renderer still has it.
Shape* LiveShape(Instance* self) {
  auto* const shape = dynamic_cast<Shape*>(self);
  ShapeFactory* const factory = GetShapeFactory();
  return factory != nullptr && factory->IsLive(shape) ? shape : nullptr;
}

void Destroy(Instance* self, void**, Variable*) {
  if (Shape* const shape = LiveShape(self)) GetShapeFactory()->Delete(shape);
}

void SetColor(Instance* self, void** arguments, Variable*) {
  if (Shape* const shape = LiveShape(self)) shape->SetColor(NativeArguments(arguments).Int(0));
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
  SetResultInt(result, shape->SetTransform(transform) ? 1 : 0);
}

void SetFlags(Instance* self, void** arguments, Variable* result) {
  Shape* const shape = LiveShape(self);
  if (shape == nullptr) {
    SetResultInt(result, 0);
    return;
  }
  shape->AddFlags(static_cast<uint32_t>(NativeArguments(arguments).Int(0)));
  SetResultInt(result, static_cast<int32_t>(shape->Flags()));
}

}  // namespace

void BindShapeMethods(ScriptContext& context, Class& shapeClass) {
  context.RegisterInternalMethod(shapeClass, "Create", StaticInternalMethod(&Create), false);
  context.RegisterInternalMethod(shapeClass, "CreateCylinder",
                                 StaticInternalMethod(&CreateCylinder), false);
  context.RegisterInternalMethod(shapeClass, "CreateSphere", StaticInternalMethod(&CreateSphere),
                                 false);
  context.RegisterInternalMethod(
      shapeClass, "CreateLines",
      StaticInternalMethod(&CreateFromPoints<&ShapeFactory::CreateLines>), false);
  context.RegisterInternalMethod(shapeClass, "CreateTris",
                                 StaticInternalMethod(&CreateFromPoints<&ShapeFactory::CreateTris>),
                                 false);
  context.RegisterInternalMethod(shapeClass, "Destroy", &Destroy);
  context.RegisterInternalMethod(shapeClass, "SetColor", &SetColor);
  context.RegisterInternalMethod(shapeClass, "SetMatrix", &SetMatrix);
  context.RegisterInternalMethod(shapeClass, "SetFlags", &SetFlags);
}

}  // namespace zrn
