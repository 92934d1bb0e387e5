#pragma once
// What decals need of the material system: a use held for each decal, the
// draw distance decals fade out over, the sort byte of a bound material and
// the load of a material that is not loaded yet. Until the material system
// installs its own, the stand-in counts nothing, loads nothing and gives a
// draw distance of 0 (nothing would be drawn), and says so once in the
// report log.

#include <cstdint>

namespace zrn {

class Material;

class DecalMaterials {
 public:
  virtual ~DecalMaterials() = default;
  virtual void AddUse(Material& material);
  virtual void ReleaseUse(Material& material);
  // In world units; decals fade over its last 64.
  virtual float DrawDistance(const Material& material) const;
  virtual uint8_t SortByte(const Material& material) const;
  // Whether the material's definition is loaded.
  virtual bool IsLoaded(const Material& material) const;
  // Loads it by its resource name; false when that fails.
  virtual bool Load(Material& material);
};

// Null restores the stand-in; the one installed before is returned.
DecalMaterials* InstallDecalMaterials(DecalMaterials* materials);
DecalMaterials& TheDecalMaterials();

}  // namespace zrn
