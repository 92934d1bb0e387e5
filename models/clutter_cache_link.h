#pragma once
// What the ground-clutter support routines (clutter_support.h) need of the
// neighbours they serve, which live above the models: a cache item with
// its instance arrays as an idle list parks it, the landscape's resolution
// of a surface's clutter names, and the material bank's name map and idle
// list as the two material walks read them. The clutter is drawn only by a
// client; the dedicated server never fills these.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/containers/framed_idle_list.h"
#include "core/links/link_bidir_frame_store.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"

class SurfaceInfo;
class TexMaterial;

namespace clutter_link {

// One generated clutter instance.
struct ClutterInstance {
  Vector3 position;
  Vector3 terrainVector;
  float scale = 1.0f;
  uint32_t colour = 0;
  float bendX = 0.0f;
  float bendZ = 0.0f;
  float bendTime = 0.0f;
};

// A cache item of one terrain cell: one array of instances per clutter
// type it holds.
class GroundClutterCacheItem : public RefCount, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  // The bytes the item holds: itself, a header per reserved slot of
  // instanceArrays and a record per reserved place of each used array.
  uint64_t MemoryUsed() const;

  AutoArray<AutoArray<ClutterInstance>> instanceArrays;
};

// The landscape's table of clutter types, which gives a surface's clutter
// names their indices.
class ClutterIndexResolver {
 public:
  virtual ~ClutterIndexResolver() = default;
  virtual void ResolveClutterIndices(SurfaceInfo& surface) = 0;
};

// The material bank as the walks read it: a name map of buckets of links
// (no bucket table while it is empty; a link reads null once its material
// is gone) and an idle list of materials nothing uses, walked from the
// newest age list's head on.
class MaterialBankView {
 public:
  virtual ~MaterialBankView() = default;
  // -1 while the map has no bucket table.
  virtual int32_t BucketCount() const = 0;
  virtual int32_t LinkCount(int32_t bucket) const = 0;
  virtual TexMaterial* LinkTarget(int32_t bucket, int32_t link) const = 0;
  virtual TexMaterial* FirstIdle() const = 0;
  virtual TexMaterial* NextIdle(const TexMaterial& material) const = 0;
  // The material's surface; null for none.
  virtual SurfaceInfo* SurfaceOf(TexMaterial& material) const = 0;
};

}  // namespace clutter_link
