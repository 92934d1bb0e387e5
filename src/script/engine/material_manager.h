#pragma once
// The material system as the natives see it: materials loaded by name and
// their parameters. Until the material layer installs its manager no
// material loads.

#include <cstdint>

namespace zrn {

// The kinds of material parameters.
enum class MaterialParamKind : int32_t { kFloat = 1, kFloat4 = 4, kColor = 7, kInt = 8 };

class Material {
 public:
  virtual ~Material() = default;
  // The index and kind of the parameter of that name in the material's
  // class; false when the class has none.
  virtual bool FindParam(const char* name, int32_t& index, MaterialParamKind& kind) const = 0;
  virtual void SetParamFloat(int32_t index, float value) = 0;
  virtual void SetParamVector(int32_t index, const float value[4]) = 0;
  virtual void SetParamInt(int32_t index, int32_t value) = 0;
  // Back to the class default.
  virtual void ResetParam(int32_t index) = 0;
};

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
