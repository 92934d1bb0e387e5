// The current world's camera slots, and the render-texture widget an entity
// shows as its screen.

#include <cstring>
#include <numbers>

#include "core/math/matrix3.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/base_world/visual_object.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"

namespace zrn {
namespace {

// The current world when it has camera slot index.
BaseWorld* CameraWorld(int32_t index) {
  BaseWorld* const world = CurrentWorld();
  // Null stands both for no current world and for a slot the world lacks, so callers need only one
  // test before they use the index.
  return world != nullptr && world->HasCamera(index) ? world : nullptr;
}

// Builds the transform from an origin and from angles given as yaw, pitch and roll. Nothing is
// changed when the slot does not exist.
void SetCamera(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  const int32_t index = args.Int(0);
  BaseWorld* const world = CameraWorld(index);
  if (world == nullptr) return;
  const float* const origin = args.Vector(1);
  const float* const angles = args.Vector(2);
  Matrix4 transform;
  // Scripts give degrees and the matrix takes radians: angles of 90, 0, 0 go in as about 1.571, 0,
  // 0.
  transform.orientation.SetFromYawPitchRoll(
      angles[0] * kDegreesToRadians, angles[1] * kDegreesToRadians, angles[2] * kDegreesToRadians);
  transform.position = {origin[0], origin[1], origin[2]};
  world->SetCameraTransform(index, transform);
}

void SetCameraEx(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  const int32_t index = args.Int(0);
  BaseWorld* const world = CameraWorld(index);
  const NativeArguments::ArrayArgument rows = args.Array(1);
  // The storage test must come before declared is read. The copy below always takes a whole
  // Matrix4, so an array with fewer than four vectors would be read past its end; 3 vectors hold 9
  // floats where 12 are needed.
  if (world == nullptr || rows.storage == nullptr || rows.declared->Kind() != kKindVector ||
      rows.count < 4) {
    return;
  }
  Matrix4 transform;
  std::memcpy(&transform, rows.storage, sizeof transform);
  world->SetCameraTransform(index, transform);
}

void GetCamera(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  const int32_t index = args.Int(0);
  const BaseWorld* const world = CameraWorld(index);
  const NativeArguments::ArrayArgument rows = args.WritableArray(1);
  if (world == nullptr || rows.storage == nullptr || rows.declared->Kind() != kKindVector) return;
  const Matrix4 transform = world->CameraTransform(index);
  // The script's array may be shorter than a transform, or longer. With 2 vectors it gets the
  // first 2 rows, 2 * 3 = 6 floats; with 6 vectors it gets 4 rows and the last 2 vectors keep
  // their values.
  const uint32_t count = rows.count < 4 ? rows.count : 4;
  std::memcpy(rows.storage, &transform, count * 3 * sizeof(float));
}

// The setter is a template argument, so each instantiation is a plain function that fits the
// native signature and one body serves the field of view and both planes.
template <void (BaseWorld::*Set)(int32_t, float)>
void SetCameraValue(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  const int32_t index = args.Int(0);
  if (BaseWorld* const world = CameraWorld(index)) (world->*Set)(index, args.Float(1));
  // The script gets its index back whether or not the slot exists.
  SetResultInt(result, index);
}

void SetCameraType(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  const int32_t index = args.Int(0);
  if (BaseWorld* const world = CameraWorld(index)) world->SetCameraType(index, args.Int(1));
}

// Only a render-texture widget becomes the entity's screen; any other
// widget clears it.
void SetGUIWidget(void** arguments, Variable*) {
  const NativeArguments args(arguments);
  Entity* const entity = EntityArg(args, 0);
  CheckEntityAlive(entity);
  VisualObject* const visual = entity != nullptr ? entity->GetVisualObject() : nullptr;
  if (visual == nullptr) return;
  Instance* widget = args.InstanceAt(2);
  const Class* const cls = widget != nullptr ? widget->GetClass() : nullptr;
  // A null widget takes the same path as one of the wrong class, so a script clears the screen by
  // passing null.
  if (cls == nullptr || !cls->IsInheritedByName("RTTextureWidget")) widget = nullptr;
  visual->SetScreenWidget(widget);
}

}  // namespace

void BindCameraNatives(ScriptContext& context) {
  context.RegisterInternal("SetCamera", &SetCamera);
  context.RegisterInternal("SetCameraEx", &SetCameraEx);
  context.RegisterInternal("GetCamera", &GetCamera);
  context.RegisterInternal("SetCameraVerticalFOV",
                           &SetCameraValue<&BaseWorld::SetCameraVerticalFov>);
  context.RegisterInternal("SetCameraFarPlane", &SetCameraValue<&BaseWorld::SetCameraFarPlane>);
  context.RegisterInternal("SetCameraNearPlane", &SetCameraValue<&BaseWorld::SetCameraNearPlane>);
  context.RegisterInternal("SetCameraType", &SetCameraType);
  context.RegisterInternal("SetGUIWidget", &SetGUIWidget);
}

}  // namespace zrn
