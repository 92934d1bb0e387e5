#pragma once
// A listener told when a model or one of its levels comes or goes. The
// models call it; the animation holder is one.

#include <cstdint>

#include "core/ref_count.h"

class LODShape;
class ProxyObject;

class LODShapeLoadHandler {
 public:
  virtual void ShapeLoaded(LODShape* model) {}
  virtual void ShapeUnloaded(LODShape* model) {}
  virtual void LevelLoaded(LODShape* model, int32_t level) = 0;
  virtual void LevelUnloaded(LODShape* model, int32_t level) = 0;
  // Whether what the level's proxies need is ready.
  virtual bool PreloadLevel(LODShape* model, int32_t level, const Ref<ProxyObject>* proxies, int32_t proxyCount,
                            bool flag) {
    return true;
  }
  virtual ~LODShapeLoadHandler() = default;
};
