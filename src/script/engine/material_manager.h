#pragma once
// The material system as the natives see it: materials loaded by name and
// their parameters. Until the material layer installs its manager no
// material loads.

#include <cstdint>

namespace zrn {

class Material;

class MaterialManager {
 public:
  // The class flag decal materials load with.
  static constexpr uint32_t kDecalClassFlag = 128;

  virtual ~MaterialManager() = default;
  // A counted material, or null when it does not load.
  virtual Material* Load(const char* name, uint32_t classFlags) = 0;
  virtual void Release(Material* material) = 0;
  // Whether material is live; a destroyed one is not.
  virtual bool IsLive(const Material* material) const = 0;
};

MaterialManager* GetMaterialManager();
void SetMaterialManager(MaterialManager* manager);

}  // namespace zrn
