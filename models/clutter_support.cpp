/*
 * Walks the material bank to resolve clutter names, and does the memory accounting and blending
 * for clutter cache items. Both resolve functions wrap a callback walk whose visit calls Resolve
 * on each live material. The bank and the landscape are reached only through their interfaces, and
 * nothing is kept between calls.
 */
#include "models/clutter_support.h"

#include "textures/tex_material.h"

namespace clutter_support {

void Resolve(TexMaterial& material, const clutter_link::MaterialBankView& bank,
             clutter_link::ClutterIndexResolver& landscape) {
  // Loading comes before the surface is asked for. A material without a surface is passed over.
  if (material.LoadState() < TexMaterial::kLoaded) material.Load();
  if (SurfaceInfo* const surface = bank.SurfaceOf(material)) landscape.ResolveClutterIndices(*surface);
}

}  // namespace clutter_support

namespace clutter_link {

uint64_t GroundClutterCacheItem::MemoryUsed() const {
  uint64_t bytes = sizeof(*this);
  // Reserved places count, not used ones: 4 slots reserved, with two arrays reserving 100 and 50
  // instances, add 4 array headers and 150 instance records.
  bytes += static_cast<uint64_t>(instanceArrays.MaxSize()) * sizeof(AutoArray<ClutterInstance>);
  for (const AutoArray<ClutterInstance>& instances : instanceArrays) {
    bytes += static_cast<uint64_t>(instances.MaxSize()) * sizeof(ClutterInstance);
  }
  return bytes;
}

}  // namespace clutter_link

void AddToIdleList(FramedIdleList<clutter_link::GroundClutterCacheItem>& list,
                   clutter_link::GroundClutterCacheItem& item) {
  // Measured once on entry; the list keeps this figure, so arrays that grow while the item is
  // parked are not reflected in it.
  const uint64_t estimate = item.MemoryUsed();
  list.Enter(item, estimate);
  item.AddRef();
}

Vector3& BilinearBlend(Vector3& out, const Vector3& c00, const Vector3& c01, const Vector3& c10, const Vector3& c11,
                       float u, float v) {
  // The weights sum to 1: u = 0.25 and v = 0.5 give 0.375, 0.375, 0.125 and 0.125. Each component
  // is computed from the same component of the corners, so out may be one of the corners.
  const float w00 = (1.0f - u) * (1.0f - v);
  const float w01 = (1.0f - u) * v;
  const float w10 = u * (1.0f - v);
  const float w11 = u * v;
  out.x = w00 * c00.x + w01 * c01.x + w10 * c10.x + w11 * c11.x;
  out.y = w00 * c00.y + w01 * c01.y + w10 * c10.y + w11 * c11.y;
  out.z = w00 * c00.z + w01 * c01.z + w10 * c10.z + w11 * c11.z;
  return out;
}

bool ForEachInMap(const clutter_link::MaterialBankView& bank, const MaterialVisit& visit) {
  // A count of -1 simply skips the loop.
  const int32_t buckets = bank.BucketCount();
  for (int32_t bucket = 0; bucket < buckets; ++bucket) {
    const int32_t links = bank.LinkCount(bucket);
    for (int32_t link = 0; link < links; ++link) {
      if (visit(bank.LinkTarget(bucket, link), &bank)) return true;
    }
  }
  return false;
}

bool ForEachMaterial(const clutter_link::MaterialBankView& bank, const MaterialVisit& visit) {
  if (ForEachInMap(bank, visit)) return true;
  // The next material is looked up after the visit, so a visit must leave the current one valid
  // and in its place in the list.
  for (TexMaterial* material = bank.FirstIdle(); material != nullptr; material = bank.NextIdle(*material)) {
    if (visit(material, nullptr)) return true;
  }
  return false;
}

bool ResolveSurfaceClutterInMap(const clutter_link::MaterialBankView& bank,
                                clutter_link::ClutterIndexResolver& landscape) {
  ForEachInMap(bank, [&](TexMaterial* material, const clutter_link::MaterialBankView*) {
    if (material != nullptr) clutter_support::Resolve(*material, bank, landscape);
    // Returning false keeps the walk going to the end, so one material cannot cut short the rest.
    return false;
  });
  return false;
}

bool ResolveSurfaceClutter(const clutter_link::MaterialBankView& bank, clutter_link::ClutterIndexResolver& landscape) {
  ForEachMaterial(bank, [&](TexMaterial* material, const clutter_link::MaterialBankView*) {
    if (material != nullptr) clutter_support::Resolve(*material, bank, landscape);
    return false;
  });
  return false;
}
