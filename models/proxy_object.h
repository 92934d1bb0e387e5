#pragma once
// One proxy of a model level: a named spot where another model is placed,
// with its transform, the number after the last "." of its selection's name
// and the skeleton bone of its first point.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ProxyObject : public RefCount {
 public:
  ProxyObject();
  // Shares the name and copies the rest; the copy starts without references.
  ProxyObject(const ProxyObject& other) = default;
  ProxyObject& operator=(const ProxyObject& other) = default;

  bool SameDefinition(const ProxyObject& other) const;

  // The proxied model's path.
  RString name;
  Matrix4 transform;
  Matrix4 invTransform;
  // -1 when the selection's name has no number.
  int32_t id = -1;
  // Index of the proxy's named selection in the level.
  int32_t selection = -1;
  // -1 unless the model sets it.
  int32_t section = -1;
  // -1 when the first point has no bone.
  int32_t bone = -1;
};
