#pragma once
// Where a crew proxy of a model level places a person: the proxy's frame
// moved by the proxy model's negated bounding centre (none without a
// model) and turned half about up (the crew faces the other way), the
// proxy's number and the skeleton bone it follows.

#include <cstdint>

#include "core/math/matrix4.h"

class LODShape;
class ProxyObject;

struct ManProxy {
  Matrix4 transform = kIdentityMatrix4;
  int32_t proxyId = -1;
  // -1 when the proxy follows no bone.
  int32_t bone = -1;
  bool IsPlaced() const { return proxyId >= 0; }
  static ManProxy FromProxy(const ProxyObject& proxy, const LODShape* proxyModel);
};
