#pragma once
// Where a crew proxy of a model level places a person: the proxy's frame
// turned half about up (the crew faces the other way), and its number.

#include <cstdint>

#include "core/math/matrix4.h"

class ProxyObject;

struct ManProxy {
  Matrix4 transform = kIdentityMatrix4;
  int32_t proxyId = -1;
  bool IsPlaced() const { return proxyId >= 0; }
  static ManProxy FromProxy(const ProxyObject& proxy);
};
