#pragma once
// A material as the world and the scripts see it: its parameters by name,
// set by index. The world's post-process slots and the material natives
// both work on it; the material system loads it.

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

}  // namespace zrn
