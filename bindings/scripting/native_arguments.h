#pragma once
// The argument and result cells the game object's natives read and write
// most: world objects, vectors and script containers.

#include "core/math/vector3.h"
#include "objects/object.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_types.h"

namespace game {

// The world object argument n is, else null.
inline Object* ArgObject(void** arguments, int n) {
  return dynamic_cast<Object*>(zrn::native_args::Object(arguments, n));
}

inline Vector3 ArgVector(void** arguments, int n) {
  const float* const xyz = zrn::native_args::Floats(arguments, n);
  return xyz != nullptr ? Vector3(xyz[0], xyz[1], xyz[2]) : Vector3(0, 0, 0);
}

// Into the caller's vector variable of argument n.
inline void WriteArgVector(void** arguments, int n, const Vector3& value) {
  float* const xyz = zrn::native_args::Floats(arguments, n);
  if (xyz == nullptr) return;
  xyz[0] = value.x;
  xyz[1] = value.y;
  xyz[2] = value.z;
}

inline void ResultVector3(zrn::Variable* result, const Vector3& value) {
  const float xyz[3] = {value.x, value.y, value.z};
  zrn::native_args::ResultVector(result, xyz);
}

// The script array or set argument n is; null for none or another object.
inline zrn::BaseScriptedArray* ArgContainer(void** arguments, int n) {
  zrn::Instance* const container = zrn::native_args::Object(arguments, n);
  if (container == nullptr || container->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return nullptr;
  return static_cast<zrn::BaseScriptedArray*>(container);
}

inline void AppendObject(zrn::BaseScriptedArray& container, Object* object) {
  zrn::Instance* instance = object;
  container.Insert(&instance);
}

}  // namespace game
