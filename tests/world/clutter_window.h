#pragma once
// A clutter cache whose window is the one terrain cell (0, 0), holding one
// instance that bends, for the walks that bend it.

#include "core/ref_count.h"
#include "landscape/clutter_cache.h"
#include "landscape/ground_clutter.h"
#include "models/lod_shape.h"

namespace vorn::test {

class OneInstanceWindow {
 public:
  explicit OneInstanceWindow(GroundClutterCache& cache, const Vector3& at, float instanceRadius = 0.3f)
      : cache_(cache) {
    type_.shape = new LODShape;
    type_.clutter = new GroundClutter(type_.shape.Get());
    type_.bendStart = 0.0f;
    cache_.MoveWindow(GridRect{0, 0, 1, 1}, 1, [&](int x, int z) {
      Ref<GroundClutterCacheItem> item(new GroundClutterCacheItem(x, z));
      item->types.push_back(&type_);
      GroundClutterInfo info;
      info.position = at;
      info.radius = instanceRadius;
      item->instances.push_back({info});
      item->SetBounds();
      return item;
    });
  }
  ~OneInstanceWindow() { cache_.Flush(); }
  OneInstanceWindow(const OneInstanceWindow&) = delete;
  OneInstanceWindow& operator=(const OneInstanceWindow&) = delete;

  GroundClutterInfo& Instance() { return cache_.WindowItem(0, 0)->instances[0][0]; }

 private:
  GroundClutterCache& cache_;
  GroundClutterType type_;
};

}  // namespace vorn::test
